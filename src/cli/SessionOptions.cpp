/*
 * Holds what the commands share for setting up a session: parsing the common options, preparing
 * the session from them, and wording errors. ParseSessionOptions fills a SessionOptions and the
 * positional arguments, and PrepareSession then applies the options to a new Session; runReplay
 * and runResave fill the options themselves and call only the second step. Both steps return a
 * status, but with different meanings: -1 from parsing means go on, while preparing reports
 * success as 0.
 */
#include "cli/SessionOptions.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/Error.h"
#include "core/scripting/ScriptHandler.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/Terminal.h"

namespace kestrune::cli {

namespace {

// The whole text must be a number: "80a" stops early and is refused, and empty text or a leading
// "+" is an error to from_chars. A minus sign is accepted, so callers check the range.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Returns -1 when the command should go on; any other value is its exit status, 0 after help and 2
// for bad usage. Options and positional arguments may be mixed, and a repeated option overrides
// the earlier one.
int ParseSessionOptions(const Args& args, const char* help, SessionOptions& options,
                        std::vector<std::string>& positional) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The usual end of the options: a TEXT may begin with "-" ("-5 coins", say).
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              args.end());
            break;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(help, stdout);
            return 0;
        }
        if (arg == "--session" || arg == "--size" || arg == "--encoding") {
            if (i + 1 == args.size()) {
                return fail(arg + " needs a value", 2);
            }
            const std::string& value = args[++i];
            if (arg == "--session") {
                options.sessionFile = value;
                continue;
            }
            if (arg == "--encoding") {
                options.encoding = ParseEncodingOption(value);
                if (!options.encoding) {
                    return 2;
                }
                continue;
            }
            const std::size_t x = value.find('x');
            // "80x25" splits into 80 and 25. Without an "x" the whole value is read as columns and
            // rows stay unset, so "80" is refused below; "80x25x3" is too, since "25x3" is not a
            // number.
            const auto columns = ParseInt(std::string_view(value).substr(0, x));
            const auto rows = x == std::string::npos
                                  ? std::nullopt
                                  : ParseInt(std::string_view(value).substr(x + 1));
            if (!columns || !rows || *columns < 31 || *columns > 512 || *rows < 2 || *rows > 8192) {
                return fail("--size must be COLSxROWS from 31x2 to 512x8192, not '" + value + "'",
                            2);
            }
            options.columns = *columns;
            options.rows = *rows;
            continue;
        }
        // A lone "-" is positional. "-5" is refused here unless "--" came before it.
        if (arg.size() > 1 && arg.front() == '-' && arg != "-") {
            return fail("unknown option '" + arg + "'", 2);
        }
        positional.push_back(arg);
    }
    return -1;
}

std::optional<text::Encoding> ParseEncodingOption(const std::string& value) {
    const std::optional<text::Encoding> encoding = text::ParseEncoding(value);
    if (!encoding) {
        // The status from fail is dropped, as this function can only return an encoding or
        // nothing; its callers return 2 themselves when they get nothing.
        fail("--encoding takes auto, utf-8, windows-1252, iso-8859-1 or cp437, not '" + value + "'",
             2);
    }
    return encoding;
}

// The order matters: the terminal is recreated first, then the script host, encoding and file name
// are set, and the file is loaded last because its modules run during the load and meet the
// session as it is then.
int PrepareSession(Session& session, const SessionOptions& options) {
    session.RecreateTerminal(options.columns, options.rows);
    // Before the file is read: its modules load, and run, as the reader finishes.
    InstallHeadlessScriptHost(session);
    // Needed here as well as after the load, because without a session file the function returns
    // just below.
    if (options.encoding) {
        session.Encoding = *options.encoding;
    }
    if (options.sessionFile.empty()) {
        return 0;
    }
    // The file name comes first: modules stored with %SessionPath% load while the file is read.
    // It is a full path, as the desktop program's, so that a relative --session still has a
    // folder for %SessionPath%.
    std::error_code ec;
    // The error_code form reports failure in ec instead of throwing outside the try block; the
    // name is then used as typed.
    const std::filesystem::path full = std::filesystem::absolute(options.sessionFile, ec);
    session.FileName = ec ? options.sessionFile : full.string();
    try {
        LoadSessionFile(options.sessionFile, session);
        if (options.encoding) {
            session.Encoding = *options.encoding;  // the command line wins over the file
        }
    } catch (const Error& e) {
        return fail(options.sessionFile + ": " + DescribeError(e.number, e.description));
    } catch (const std::exception& e) {
        return fail(options.sessionFile + ": " + e.what());
    }
    return 0;
}

std::optional<std::int32_t> ParsePort(std::string_view text) {
    const auto port = ParseInt(text);
    // Refuses "0", "65536" and "80a" alike; callers get a port from 1 to 65535 or nothing.
    if (!port || *port < 1 || *port > 65535) {
        return std::nullopt;
    }
    return *port;
}

std::string DescribeError(std::int32_t number, const std::string& description) {
    char hex[16];
    // The cast gives %X the unsigned value it expects, so a negative number prints as its 32-bit
    // pattern: -1 becomes FFFFFFFF and 91 becomes 0000005B.
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(number));
    std::string text = std::string("error ") + hex + ": ";
    for (std::size_t i = 0; i < description.size(); ++i) {
        // Keeps the message on one line. A CR before LF is skipped and the LF becomes the space,
        // so a CR LF pair gives one space, not two; a lone CR or LF also gives one.
        if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n') {
            continue;
        }
        text += description[i] == '\n' || description[i] == '\r' ? ' ' : description[i];
    }
    return text;
}

}  // namespace kestrune::cli
