#pragma once

#include <string>
#include <string_view>

// The path tokens of stored file names: "%AppPath%" is the program's folder, "%SessionPath%" the
// session file's folder. Both are matched without regard to letter case, as are the folders.
namespace kestrune::pathtokens {

inline constexpr std::string_view kAppPath = "%AppPath%";
inline constexpr std::string_view kSessionPath = "%SessionPath%";

// Replaces every token by its folder (application first). Backslashes become "/" unless a file of
// the literal name exists, so that names stored on Windows ("%SessionPath%\x.krs") open here.
std::string ExpandPath(std::string_view stored, std::string_view appFolder,
                       std::string_view sessionFolder);
// Replaces the folders by their tokens, the longer folder first, so that a session folder inside
// the application folder is not cut in two. An empty folder is never searched for.
std::string CollapsePath(std::string_view fileName, std::string_view appFolder,
                         std::string_view sessionFolder);

// The text before the last "/" or "\"; empty when there is none.
std::string FolderOf(std::string_view fileName);
// The folder of the running program, without a trailing separator.
std::string ExecutableFolder();

}  // namespace kestrune::pathtokens
