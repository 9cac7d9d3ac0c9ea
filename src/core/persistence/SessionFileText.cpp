#include "core/persistence/SessionFileText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/Error.h"
#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"

namespace kestrune::sessionfile {

namespace {

bool IsTidyChar(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == '@';
}

std::string_view TrimTidy(std::string_view text) {
    while (!text.empty() && IsTidyChar(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTidyChar(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::string TidyText(std::string_view text) {
    const std::string_view tidy = TrimTidy(text);
    if (tidy.find('\n') == std::string_view::npos) {
        return std::string(tidy);
    }
    std::string result;
    result.reserve(tidy.size() + 16);
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = tidy.find('\n', start);
        const std::string_view piece =
            tidy.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        result += TrimTidy(piece);
        result += "\r\n";
        if (lf == std::string_view::npos) {
            break;
        }
        start = lf + 1;
    }
    return result;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<double> ReadDecimal(std::string_view text) {
    const std::string_view t = TrimSpaces(text);
    if (t.empty()) {
        return std::nullopt;
    }
    // from_chars accepts neither a leading "+" nor "inf"/"nan" spelled out in full here; both
    // are checked so only plain decimal notation passes.
    std::string_view digits = t;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::general);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> ReadWholeNumber(std::string_view text, std::int64_t min,
                                            std::int64_t max) {
    const std::optional<double> value = ReadDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    // nearbyint rounds halves to even under the default rounding mode, as the classic CLng does.
    const double rounded = std::nearbyint(*value);
    if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::uint32_t> ReadHex(std::string_view text) {
    const std::string_view t = TrimSpaces(text);
    if (t.empty() || t.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return value;
}

std::string SixHexDigits(std::uint32_t color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(color & 0xFFFFFFu));
    return buffer;
}

std::string FormatMeasure(double value) {
    // Fixed notation always: the shortest form would write 1e-04 or 1e+30, which a reader of
    // plain decimals (the classic Val of the file's first users) takes for other numbers. The
    // longest shortest-round-trip fixed form of a double, the smallest subnormal, is 326 bytes.
    char buffer[400];
    if (value == 0) {
        value = 0;  // -0 is written as 0
    }
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

std::string FormatKey(std::int32_t keyCode) {
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) {
        return std::string(1, static_cast<char>(keyCode));
    }
    // Appended piece by piece: GCC 12 at -O3 takes "[" + std::string&& for an overlapping copy
    // (a false -Wrestrict that fails the optimised build).
    std::string text = "[";
    text += std::to_string(keyCode);
    text += ']';
    return text;
}

std::optional<std::int32_t> ReadKey(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.size() < 2) {
        return static_cast<unsigned char>(text.front());
    }
    std::string number;
    for (const char c : text) {
        if (c != '[' && c != ']') {
            number += c;
        }
    }
    const auto value = ReadWholeNumber(number, -32768, 32767);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

std::string ParsedText(std::string_view utf8) {
    // A character reference to a surrogate or past U+10FFFF leaves bytes that are no UTF-8.
    return text::ValidUtf8(utf8);
}

std::string Describe(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) {
        return error->description;
    }
    return e.what();
}

}  // namespace kestrune::sessionfile
