#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {
class Terminal;
}

namespace kestrune::cli {

// The sections `replay --dump` can print, in the order the user lists them.
enum class DumpSection { Screen, Attrs, Style, Text, Sent, Cursor, Echo };

// Parses a comma-separated list such as "screen,attrs". On an unknown name returns nullopt and
// stores the name in `bad`.
std::optional<std::vector<DumpSection>> ParseDumpList(std::string_view list, std::string& bad);

// Bytes 0x20-0x7E as themselves except "\" as "\\"; LF, CR, TAB as \n \r \t; every other byte as
// \xHH (lower-case hex).
std::string EscapeBytes(std::string_view bytes);

// What a replay gathered besides the terminal itself: the plain text the terminal returned and
// every byte string sent, in order.
struct ReplayRecord {
    std::string text;
    std::vector<std::string> sent;
};

// Prints each section as "== NAME" followed by its lines.
void WriteDump(std::ostream& out, const Terminal& terminal, const ReplayRecord& record,
               const std::vector<DumpSection>& sections);

}  // namespace kestrune::cli
