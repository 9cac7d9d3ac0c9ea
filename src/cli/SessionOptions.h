#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/Encoding.h"
#include "cli/Commands.h"

namespace kestrune {
class Session;
}

namespace kestrune::cli {

// The options the session-driving subcommands share.
struct SessionOptions {
    std::string sessionFile;  // --session
    int columns = 80;         // --size
    int rows = 25;
    std::optional<text::Encoding> encoding;  // --encoding: overrides the session file's
};

// The value of --encoding, or nullopt after printing the usage error.
std::optional<text::Encoding> ParseEncodingOption(const std::string& value);

// Reads --session, --size, --encoding and --help; the rest, and everything after "--", goes to
// `positional`. Returns -1 to go on, or the exit status (0 after printing the help, 2 after a usage
// error).
int ParseSessionOptions(const Args& args, const char* help, SessionOptions& options,
                        std::vector<std::string>& positional);

// Gives a fresh session its terminal size and loads the session file, as the desktop program opens
// one (modules included). Returns 0, or 1 after printing the load error.
int PrepareSession(Session& session, const SessionOptions& options);

std::optional<std::int32_t> ParsePort(std::string_view text);

// "error 80040065: DESCRIPTION" with the description's line breaks folded into spaces.
std::string DescribeError(std::int32_t number, const std::string& description);

}  // namespace kestrune::cli
