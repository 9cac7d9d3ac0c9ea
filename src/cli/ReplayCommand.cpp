#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include <unistd.h>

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

// A chunk file read a part at a time into one buffer, which stays in the cache, instead of
// whole into fresh memory the size of the file ('-' is standard input).
class ChunkReader {
public:
    static constexpr std::size_t kPart = 256 * 1024;

    explicit ChunkReader(const std::string& name)
        : file_(name == "-" ? stdin : std::fopen(name.c_str(), "rb")),
          buffer_(std::make_unique_for_overwrite<char[]>(kPart)) {}
    ~ChunkReader() {
        if (file_ != nullptr && file_ != stdin) {
            std::fclose(file_);
        }
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    bool Opened() const { return file_ != nullptr; }
    // The next part; empty at the end of the file and after a read error.
    std::string_view Next() {
        if (file_ == nullptr) {
            return {};
        }
        return {buffer_.get(), std::fread(buffer_.get(), 1, kPart, file_)};
    }
    bool Failed() const { return file_ == nullptr || std::ferror(file_) != 0; }

private:
    std::FILE* file_;
    std::unique_ptr<char[]> buffer_;
};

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

    // Every file must be there to read before anything is replayed, so a missing one fails
    // before a script of the session file runs. (Asked without opening it: a named pipe would
    // wait for its writer, and lose what it wrote once closed.)
    for (const auto& name : chunkNames) {
        if (name != "-" && ::access(name.c_str(), R_OK) != 0) {
            return fail("cannot read '" + name + "'");
        }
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
    // The returned text is gathered only for its own section: for a large replay it is as
    // large as the input.
    const bool wantsText =
        std::find(sections.begin(), sections.end(), DumpSection::Text) != sections.end();
    for (const auto& name : chunkNames) {
        ChunkReader reader(name);
        if (!reader.Opened()) {
            return fail("cannot read '" + name + "'");
        }
        session.ReceiveDataInParts([&reader] { return reader.Next(); },
                                   wantsText ? &record.text : nullptr);
        if (reader.Failed()) {
            return fail("cannot read '" + name + "'");
        }
    }
    WriteDump(std::cout, session.Terminal(), record, sections);
    std::cout.flush();
    return std::cout ? 0 : fail("cannot write the output");
}

}  // namespace kestrune::cli
