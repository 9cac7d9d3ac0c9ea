/*
 * Repairs, folds and compares UTF-8 by looping over one table-driven step, DecodeUtf8Step. Each
 * step takes at least one byte and never passes the end, so those loops stop exactly on it.
 * Counting and finding offsets decode nothing and only tell continuation bytes from the others, so
 * their results are character counts only for valid text, which ValidUtf8 produces.
 */
#include "base/text/Utf8Text.h"

#include <utf8proc.h>

#include "base/text/Utf.h"

namespace kestrune::text {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0u) == 0x80u;
}

}  // namespace

Utf8Step DecodeUtf8Step(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
        return {lead, 1, false};
    }
    const Utf8Lead rule = kUtf8Leads[lead];
    const std::uint8_t length = rule.length;
    if (length == 0) {
        return {0xFFFD, 1, false};
    }
    // The lead's own bits: five of a two-byte lead, four of a three-byte one, three of a four.
    char32_t value = lead & (0x7Fu >> length);
    std::uint8_t taken = 1;
    for (; taken < length; ++taken) {
        if (p + taken >= end) {
            return {0xFFFD, taken, true};
        }
        const unsigned char b = p[taken];
        // The table's range for the second byte already shuts out overlong forms, surrogates and
        // values past U+10FFFF, so the finished value needs no check. The offending byte is not
        // taken: E2 82 41 gives one U+FFFD of length 2, then 'A'.
        if (taken == 1 ? (b < rule.secondLow || b > rule.secondHigh) : !IsContinuation(b)) {
            return {0xFFFD, taken, false};
        }
        value = (value << 6) | (b & 0x3Fu);
    }
    return {value, length, false};
}

std::string ValidUtf8(std::string_view bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    const auto* p = begin;
    // Nearly always the text is valid: find the first fault before copying anything.
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Utf8Step step = DecodeUtf8Step(p, end);
        // A genuine U+FFFD in the text is EF BF BD and no fault. A malformed start led by EF takes
        // at most two bytes, so length and lead together tell them apart.
        if (step.codePoint == 0xFFFD && (step.length != 3 || p[0] != 0xEF)) {
            break;
        }
        p += step.length;
    }
    if (p == end) {
        return std::string(bytes);
    }
    std::string out(bytes.substr(0, static_cast<std::size_t>(p - begin)));
    while (p < end) {
        const Utf8Step step = DecodeUtf8Step(p, end);
        AppendUtf8(out, step.codePoint);
        p += step.length;
    }
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return n;
}

std::size_t Utf8Offset(std::string_view utf8, std::size_t index) {
    std::size_t at = 0;
    for (; at < utf8.size(); ++at) {
        if (!IsContinuation(static_cast<unsigned char>(utf8[at]))) {
            if (index == 0) {
                // Tested before counting down, so index 0 gives the first character's own start:
                // in "aéb" index 2 gives byte 3, as é takes two.
                return at;
            }
            --index;
        }
    }
    return utf8.size();
}

char32_t FoldCase(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::u32string FoldCaseUtf32(std::string_view utf8) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const Utf8Step step = DecodeUtf8Step(p, end);
        out += FoldCase(step.codePoint);
        p += step.length;
    }
    return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pe = p + a.size();
    const auto* q = reinterpret_cast<const unsigned char*>(b.data());
    const auto* qe = q + b.size();
    while (p < pe && q < qe) {
        const Utf8Step x = DecodeUtf8Step(p, pe);
        const Utf8Step y = DecodeUtf8Step(q, qe);
        // Equal characters skip the folding, which is a table look-up beyond ASCII.
        if (x.codePoint != y.codePoint && FoldCase(x.codePoint) != FoldCase(y.codePoint)) {
            return false;
        }
        // The two sides move by their own lengths, as characters that fold alike may differ in
        // size: the Kelvin sign U+212A takes three bytes, 'k' one.
        p += x.length;
        q += y.length;
    }
    return p == pe && q == qe;
}

}  // namespace kestrune::text
