#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// A path as scripts and session files give it (UTF-8, "\" or "/" between folders) as a
// UTF-8 file name for this system. Backslashes become folder separators unless a file of the
// literal name exists, since "\" is a legal character in a Linux file name.
std::string LocalPath(std::string_view scriptPath);

// Whether a file name matches a wildcard name ("*" any run, "?" any one character), ignoring
// ASCII case as the classic file system does; "*.*" also matches names without an extension.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Splits a command line into the program and its arguments. Blanks and tabs separate arguments;
// a double quote opens or closes a quoted part in which blanks are kept; inside a quoted part
// two double quotes stand for one. Backslashes are ordinary characters (Windows paths).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace kestrune
