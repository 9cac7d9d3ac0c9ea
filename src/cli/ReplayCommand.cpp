#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "cli/Commands.h"
#include "cli/ReplayDump.h"
#include "cli/SessionOptions.h"
#include "core/session/Session.h"
#include "core/terminal/Terminal.h"

namespace kestrune::cli {

namespace {

constexpr const char* kHelp =
    "usage: kestrune-cli replay [--session FILE.xml] [--size COLSxROWS] [--encoding ENC]\n"
    "                           [--dump LIST] CHUNK...\n"
    "\n"
    "Hands each CHUNK file, whole, to a fresh session's incoming pipeline (substitutes,\n"
    "terminal, actions) as one received chunk, in order ('-' reads standard input as one\n"
    "chunk), then prints what was asked for.\n"
    "\n"
    "  --session FILE    load the session's rules and settings from a session file\n"
    "  --size COLSxROWS  terminal size, 31x2 to 512x8192 (default 80x25)\n"
    "  --encoding ENC    the bytes' encoding: auto, utf-8, windows-1252, iso-8859-1 or cp437\n"
    "                    (overrides the session file's; default auto)\n"
    "  --dump LIST       comma-separated sections, printed in the order given (default screen):\n"
    "                    screen  the live screen, one line per row, UTF-8\n"
    "                    attrs   each visible cell's attribute as two hex digits\n"
    "                    style   runs of equal style, FIRST-LAST:FG/BG/FLAGS (flags bfiukrs)\n"
    "                    text    the plain text the terminal returned, escaped, one line\n"
    "                    sent    every byte string sent (replies, commands), escaped, one a line\n"
    "                    cursor  ROW COL, 0-based\n"
    "                    echo    the local-echo state, true or false\n";

struct ScreenSize {
    std::int32_t columns = 80;
    std::int32_t rows = 25;
};

std::optional<std::int32_t> ParseNumber(std::string_view s) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<ScreenSize> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    const auto columns = ParseNumber(text.substr(0, x));
    const auto rows = ParseNumber(text.substr(x + 1));
    if (!columns || !rows || *columns < Terminal::kMinLastColumn + 1 ||
        *columns > Terminal::kMaxLastColumn + 1 || *rows < Terminal::kMinLastRow + 1 ||
        *rows > Terminal::kMaxLastRow + 1) {
        return std::nullopt;
    }
    return ScreenSize{*columns, *rows};
}

std::optional<std::string> ReadChunk(const std::string& name) {
    if (name == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        return all.str();
    }
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    // A file of known size in one read: taking it a character at a time cost more than the
    // whole replay of it. A pipe or a device has no size and is read as a stream.
    const std::streamoff size = in.tellg();
    if (size <= 0) {
        in.clear();
        std::ostringstream all;
        all << in.rdbuf();
        if (in.bad()) {
            return std::nullopt;
        }
        return all.str();
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(data.data(), size)) {
        return std::nullopt;
    }
    return data;
}

}  // namespace

int runReplay(const Args& args) {
    ScreenSize size;
    std::vector<DumpSection> sections = {DumpSection::Screen};
    std::vector<std::string> chunkNames;
    std::string sessionFile;
    std::optional<text::Encoding> encoding;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--size" || arg == "--dump" || arg == "--session" || arg == "--encoding") {
            if (i + 1 >= args.size()) {
                return fail(arg + " needs a value", 2);
            }
            const std::string& value = args[++i];
            if (arg == "--size") {
                const auto parsed = ParseSize(value);
                if (!parsed) {
                    return fail("--size takes COLSxROWS from 31x2 to 512x8192, not '" + value + "'",
                                2);
                }
                size = *parsed;
            } else if (arg == "--dump") {
                std::string bad;
                const auto parsed = ParseDumpList(value, bad);
                if (!parsed) {
                    return fail("unknown --dump section '" + bad + "'", 2);
                }
                sections = *parsed;
            } else if (arg == "--encoding") {
                encoding = ParseEncodingOption(value);
                if (!encoding) {
                    return 2;
                }
            } else {
                sessionFile = value;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option '" + arg + "'", 2);
        } else {
            chunkNames.push_back(arg);
        }
    }
    if (chunkNames.empty()) {
        return fail("no CHUNK file given (see kestrune-cli replay --help)", 2);
    }

    // Read everything first, so a missing file fails before anything is printed.
    std::vector<std::string> chunks;
    for (const auto& name : chunkNames) {
        auto data = ReadChunk(name);
        if (!data) {
            return fail("cannot read '" + name + "'");
        }
        chunks.push_back(std::move(*data));
    }

    // A fresh session, its terminal blank at the requested size with the cursor at the top left
    // and tab width 8, then loaded from the session file. Nothing is recorded until it counts as
    // connected.
    Session session;
    SessionOptions options;
    options.columns = size.columns;
    options.rows = size.rows;
    options.sessionFile = sessionFile;
    options.encoding = encoding;
    if (const int status = PrepareSession(session, options); status != 0) {
        return status;
    }
    ReplayRecord record;
    session.SetConnectedWithoutSocket(
        [&record](std::string_view bytes) { record.sent.emplace_back(bytes); });
    for (auto& chunk : chunks) {
        record.text += session.ReceiveData(std::move(chunk));
    }
    WriteDump(std::cout, session.Terminal(), record, sections);
    std::cout.flush();
    return std::cout ? 0 : fail("cannot write the output");
}

}  // namespace kestrune::cli
