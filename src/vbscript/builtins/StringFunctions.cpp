// String functions: Len, Left, Mid, InStr, Replace, Split, Join, Escape ... Positions are
// 1-based and counted in UTF-16 code units, as the original engine counts them. A Null string
// argument gives Null where VBScript does so, and 94 where it raises.

#include <algorithm>

#include "base/text/Windows1252.h"
#include "vbscript/builtins/LetterCase.h"
#include "vbscript/builtins/Library.h"

namespace kestrune::vbscript::lib {
namespace {

using std::size_t;

// A count or position argument: Null is 94, a negative count 5.
size_t countArg(const Args& args, size_t i) {
    std::int32_t n = longArg(args, i);
    if (n < 0)
        invalidCall();
    return static_cast<size_t>(n);
}

size_t positionArg(const Args& args, size_t i) {
    std::int32_t n = longArg(args, i);
    if (n < 1)
        invalidCall();
    return static_cast<size_t>(n);
}

// The character Chr gives for a Windows-1252 code 0..255.
char16_t charFromCode(std::int32_t code) {
    return static_cast<char16_t>(text::DecodeWindows1252(static_cast<unsigned char>(code)));
}

bool matchesFolded(std::u16string_view text, size_t at, std::u16string_view foldedNeedle) {
    for (size_t j = 0; j < foldedNeedle.size(); ++j) {
        if (lowerCase(text[at + j]) != foldedNeedle[j])
            return false;
    }
    return true;
}

// Position of `needle` in `text` at or after `from` (0-based), npos when absent. The text
// mode folds as it compares, so a script scanning a long text with repeated InStr calls pays
// for the distance it moves, not for the whole text each time.
size_t findText(std::u16string_view text, std::u16string_view needle, size_t from,
                CompareMode mode) {
    if (mode == CompareMode::Binary)
        return text.find(needle, from);
    std::u16string folded = lowerCase(needle);
    for (size_t i = from; i + folded.size() <= text.size(); ++i) {
        if (matchesFolded(text, i, folded))
            return i;
    }
    return std::u16string_view::npos;
}

// The last position at or before `from` where `needle` starts, npos when absent.
size_t findTextBackwards(std::u16string_view text, std::u16string_view needle, size_t from,
                         CompareMode mode) {
    if (mode == CompareMode::Binary)
        return text.rfind(needle, from);
    if (needle.size() > text.size())
        return std::u16string_view::npos;
    std::u16string folded = lowerCase(needle);
    for (size_t i = std::min(from, text.size() - needle.size()) + 1; i-- > 0;) {
        if (matchesFolded(text, i, folded))
            return i;
    }
    return std::u16string_view::npos;
}

Variant fnLen(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    std::u16string storage;
    return static_cast<std::int32_t>(textArg(args, 0, storage).size());
}

// The byte functions see a string as its UTF-16 bytes, low byte first, and may leave an odd
// count, which the string keeps as its last byte (StringData::oddByte).
std::string bytesArg(const Args& args, size_t i) {
    std::u16string storage;
    std::u16string_view units = textArg(args, i, storage);
    std::string bytes;
    bytes.reserve(units.size() * 2 + 1);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    if (int odd = args[i].oddByte(); odd >= 0)
        bytes.push_back(static_cast<char>(odd));
    return bytes;
}

Variant fromBytes(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    const int odd = bytes.size() % 2 ? static_cast<unsigned char>(bytes.back()) : -1;
    return Variant::byteString(std::move(units), odd);
}

Variant fnLenB(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    std::u16string storage;
    const size_t units = textArg(args, 0, storage).size();
    return static_cast<std::int32_t>(units * 2 + (args[0].oddByte() >= 0 ? 1 : 0));
}

Variant fnLeftB(Context&, Args& args) {
    size_t n = countArg(args, 1);
    if (isNullArg(args, 0))
        return Variant::null();
    const std::string bytes = bytesArg(args, 0);
    return fromBytes(std::string_view(bytes).substr(0, n));
}

Variant fnRightB(Context&, Args& args) {
    size_t n = countArg(args, 1);
    if (isNullArg(args, 0))
        return Variant::null();
    const std::string bytes = bytesArg(args, 0);
    return fromBytes(std::string_view(bytes).substr(bytes.size() - std::min(n, bytes.size())));
}

Variant fnMidB(Context&, Args& args) {
    size_t start = positionArg(args, 1);
    size_t length = args.has(2) ? countArg(args, 2) : std::string::npos;
    if (isNullArg(args, 0))
        return Variant::null();
    const std::string bytes = bytesArg(args, 0);
    if (start > bytes.size())
        return Variant(u"");
    return fromBytes(std::string_view(bytes).substr(start - 1, length));
}

// InStrB([start,] string1, string2[, compare]): a byte position; the bytes are compared as
// they are in either mode.
Variant fnInStrB(Context&, Args& args) {
    size_t first = args.size() >= 3 ? 1 : 0;
    size_t start = first == 1 ? positionArg(args, 0) : 1;
    if (args.size() == 4)
        compareArg(args, 3);
    if (isNullArg(args, first) || isNullArg(args, first + 1))
        return Variant::null();
    const std::string text = bytesArg(args, first);
    const std::string needle = bytesArg(args, first + 1);
    if (start > text.size())
        return std::int32_t{0};
    if (needle.empty())
        return static_cast<std::int32_t>(start);
    size_t at = text.find(needle, start - 1);
    return static_cast<std::int32_t>(at == std::string::npos ? 0 : at + 1);
}

Variant fnChrB(Context&, Args& args) {
    std::int32_t code = longArg(args, 0);
    if (code < 0 || code > 255)
        invalidCall();
    return Variant::byteString(std::u16string(), code);
}

Variant fnLeft(Context&, Args& args) {
    size_t n = countArg(args, 1);
    if (isNullArg(args, 0))
        return Variant::null();
    std::u16string storage;
    return Variant(textArg(args, 0, storage).substr(0, n));
}

Variant fnRight(Context&, Args& args) {
    size_t n = countArg(args, 1);
    if (isNullArg(args, 0))
        return Variant::null();
    std::u16string storage;
    std::u16string_view s = textArg(args, 0, storage);
    return Variant(s.substr(s.size() - std::min(n, s.size())));
}

Variant fnMid(Context&, Args& args) {
    // A Null length is 94 before the start is looked at, even a start that is no number.
    if (args.has(2))
        rejectNull(args, 2);
    size_t start = positionArg(args, 1);
    size_t length = args.has(2) ? countArg(args, 2) : std::u16string::npos;
    if (isNullArg(args, 0))
        return Variant::null();
    std::u16string storage;
    std::u16string_view s = textArg(args, 0, storage);
    if (start > s.size())
        return Variant(u"");
    return Variant(s.substr(start - 1, length));
}

// InStr([start,] string1, string2[, compare]): the leading start is there when three or more
// arguments are given.
Variant fnInStr(Context&, Args& args) {
    size_t first = args.size() >= 3 ? 1 : 0;
    size_t start = 1;
    if (first == 1) {
        start = positionArg(args, 0);
    }
    CompareMode mode = args.size() == 4 ? compareArg(args, 3) : CompareMode::Binary;
    if (isNullArg(args, first) || isNullArg(args, first + 1))
        return Variant::null();
    std::u16string textStorage, needleStorage;
    std::u16string_view text = textArg(args, first, textStorage);
    std::u16string_view needle = textArg(args, first + 1, needleStorage);
    if (start > text.size())
        return std::int32_t{0};
    if (needle.empty())
        return static_cast<std::int32_t>(start);
    size_t at = findText(text, needle, start - 1, mode);
    return static_cast<std::int32_t>(at == std::u16string::npos ? 0 : at + 1);
}

// InStrRev(string1, string2[, start[, compare]]): start -1 is the end of string1.
Variant fnInStrRev(Context&, Args& args) {
    std::int32_t start = longArgOr(args, 2, -1);
    if (start == 0 || start < -1)
        invalidCall();
    CompareMode mode = compareArg(args, 3);
    // Unlike InStr, InStrRev takes no Null text (94).
    rejectNull(args, 0);
    rejectNull(args, 1);
    std::u16string textStorage, needleStorage;
    std::u16string_view text = textArg(args, 0, textStorage);
    std::u16string_view needle = textArg(args, 1, needleStorage);
    size_t end = start == -1 ? text.size() : static_cast<size_t>(start);
    if (end > text.size())
        return std::int32_t{0};
    if (needle.empty())
        return static_cast<std::int32_t>(end);
    if (needle.size() > end)
        return std::int32_t{0};
    size_t at = findTextBackwards(text, needle, end - needle.size(), mode);
    return static_cast<std::int32_t>(at == std::u16string::npos ? 0 : at + 1);
}

// Replace(expression, find, replacewith[, start[, count[, compare]]]): the result begins at
// `start`; the text before it is dropped, as VBScript does. Unlike most string functions a
// Null argument is an error (94), not a Null result.
Variant fnReplace(Context&, Args& args) {
    size_t start = args.has(3) ? positionArg(args, 3) : 1;
    std::int32_t count = longArgOr(args, 4, -1);
    if (count < -1)
        invalidCall();
    CompareMode mode = compareArg(args, 5);
    std::u16string text = stringArg(args, 0);
    std::u16string find = stringArg(args, 1);
    std::u16string with = stringArg(args, 2);
    if (start > text.size())
        return Variant(u"");
    text.erase(0, start - 1);
    if (find.empty() || count == 0)
        return Variant(text);
    std::u16string folded = mode == CompareMode::Text ? lowerCase(text) : std::u16string();
    std::u16string foldedFind = mode == CompareMode::Text ? lowerCase(find) : std::u16string();
    const std::u16string& haystack = mode == CompareMode::Text ? folded : text;
    const std::u16string& needle = mode == CompareMode::Text ? foldedFind : find;
    std::u16string out;
    size_t pos = 0;
    for (std::int32_t done = 0; count == -1 || done < count; ++done) {
        size_t at = haystack.find(needle, pos);
        if (at == std::u16string::npos)
            break;
        out.append(text, pos, at - pos);
        out += with;
        pos = at + needle.size();
    }
    out.append(text, pos);
    return Variant(out);
}

std::u16string trimLeft(std::u16string s) {
    s.erase(0, std::min(s.find_first_not_of(u' '), s.size()));
    return s;
}

std::u16string trimRight(std::u16string s) {
    size_t last = s.find_last_not_of(u' ');
    s.erase(last == std::u16string::npos ? 0 : last + 1);
    return s;
}

Variant fnTrim(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(trimLeft(trimRight(stringArg(args, 0))));
}

Variant fnLTrim(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(trimLeft(stringArg(args, 0)));
}

Variant fnRTrim(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(trimRight(stringArg(args, 0)));
}

Variant fnUCase(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(upperCase(stringArg(args, 0)));
}

Variant fnLCase(Context&, Args& args) {
    if (isNullArg(args, 0))
        return Variant::null();
    return Variant(lowerCase(stringArg(args, 0)));
}

// Longest string Space and String build; beyond it VBScript runs out of string space.
constexpr std::int32_t kMaxBuiltString = 1 << 28;

size_t lengthArg(const Args& args, size_t i) {
    size_t n = countArg(args, i);
    if (n > static_cast<size_t>(kMaxBuiltString))
        raiseError(errors::kOutOfStringSpace);
    return n;
}

Variant fnSpace(Context&, Args& args) {
    return Variant(std::u16string(lengthArg(args, 0), u' '));
}

// String(number, character): a character code is taken modulo 256, a string by its first
// character.
Variant fnString(Context&, Args& args) {
    size_t n = lengthArg(args, 0);
    if (isNullArg(args, 1))
        return Variant::null();
    const Variant& ch = toValue(args[1]);
    char16_t c = 0;
    if (ch.isString()) {
        if (ch.asString().empty())
            invalidCall();
        c = ch.asString()[0];
    } else {
        std::int32_t code = longArg(args, 1);
        c = charFromCode(((code % 256) + 256) % 256);
    }
    return Variant(std::u16string(n, c));
}

Variant fnStrComp(Context&, Args& args) {
    CompareMode mode = compareArg(args, 2);
    if (isNullArg(args, 0) || isNullArg(args, 1))
        return Variant::null();
    std::u16string a, b;
    int r = compareStrings(textArg(args, 0, a), textArg(args, 1, b), mode);
    return static_cast<std::int16_t>(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

Variant fnStrReverse(Context&, Args& args) {
    std::u16string s = stringArg(args, 0);
    std::reverse(s.begin(), s.end());
    return Variant(s);
}

// The first character of a string argument; 5 when the string is empty.
char16_t firstChar(const Args& args) {
    std::u16string storage;
    std::u16string_view s = textArg(args, 0, storage);
    if (s.empty())
        invalidCall();
    return s[0];
}

// Asc: the Windows-1252 code of the first character (63 "?" when it has none).
Variant fnAsc(Context&, Args& args) {
    char16_t c = firstChar(args);
    return static_cast<std::int16_t>(text::EncodeWindows1252(c).value_or('?'));
}

// AscB: the first byte, which a string of one byte holds as its odd byte.
Variant fnAscB(Context&, Args& args) {
    if (!isNullArg(args, 0) && args[0].oddByte() >= 0 && args[0].asString().empty())
        return static_cast<std::uint8_t>(args[0].oddByte());
    return static_cast<std::uint8_t>(firstChar(args) & 0xFF);
}

Variant fnAscW(Context&, Args& args) {
    return static_cast<std::int16_t>(firstChar(args));
}

Variant fnChr(Context&, Args& args) {
    std::int32_t code = longArg(args, 0);
    if (code < 0 || code > 255)
        invalidCall();
    return Variant(std::u16string(1, charFromCode(code)));
}

Variant fnChrW(Context&, Args& args) {
    std::int32_t code = longArg(args, 0);
    if (code < -32768 || code > 65535)
        invalidCall();
    return Variant(std::u16string(1, static_cast<char16_t>(code < 0 ? code + 65536 : code)));
}

Variant fnJoin(Context&, Args& args) {
    rejectNull(args, 0);
    const ArrayData& array = arrayArg(args, 0);
    if (array.bounds.size() > 1)
        raiseError(errors::kSubscriptOutOfRange);
    std::u16string delimiter = args.has(1) ? stringArg(args, 1) : u" ";
    std::u16string out;
    for (size_t i = 0; i < array.items.size(); ++i) {
        if (i > 0)
            out += delimiter;
        out += toStringOrEmpty(array.items[i]);
    }
    return Variant(out);
}

// Split(expression[, delimiter[, count[, compare]]]): "" gives an empty array (UBound -1).
Variant fnSplit(Context&, Args& args) {
    std::u16string text = stringArg(args, 0);
    std::u16string delimiter = args.has(1) ? stringArg(args, 1) : u" ";
    std::int32_t count = longArgOr(args, 2, -1);
    if (count < -1)
        invalidCall();
    CompareMode mode = compareArg(args, 3);
    std::vector<Variant> parts;
    if (text.empty() || count == 0)
        return makeArray(std::move(parts));
    if (delimiter.empty()) {
        parts.emplace_back(text);
        return makeArray(std::move(parts));
    }
    size_t pos = 0;
    while (count == -1 || static_cast<std::int32_t>(parts.size()) < count - 1) {
        size_t at = findText(text, delimiter, pos, mode);
        if (at == std::u16string::npos)
            break;
        parts.emplace_back(text.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
    parts.emplace_back(text.substr(pos));
    return makeArray(std::move(parts));
}

// Filter(InputStrings, Value[, Include[, Compare]]).
Variant fnFilter(Context&, Args& args) {
    rejectNull(args, 0);
    rejectNull(args, 1);
    const ArrayData& array = arrayArg(args, 0);
    if (array.bounds.size() != 1)
        raiseError(errors::kTypeMismatch);
    std::u16string value = stringArg(args, 1);
    bool include = boolArgOr(args, 2, true);
    CompareMode mode = compareArg(args, 3);
    std::vector<Variant> kept;
    for (const Variant& item : array.items) {
        std::u16string s = toString(item);
        bool found = findText(s, value, 0, mode) != std::u16string::npos;
        if (found == include)
            kept.emplace_back(s);
    }
    return makeArray(std::move(kept));
}

// Escape leaves letters, digits and @*_+-./ alone, writes other characters below 256 as %XX
// and the rest as %uXXXX (the JScript escape() rules the engine shares).
bool keptByEscape(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           std::u16string_view(u"@*_+-./").find(c) != std::u16string_view::npos;
}

Variant fnEscape(Context&, Args& args) {
    rejectNull(args, 0);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    for (char16_t c : stringArg(args, 0)) {
        if (keptByEscape(c)) {
            out.push_back(c);
        } else if (c < 256) {
            out += {u'%', kHex[c >> 4], kHex[c & 15]};
        } else {
            out +=
                {u'%', u'u', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
        }
    }
    return Variant(out);
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The value of `digits` hex digits at `at`, or -1 when they are not all there.
int hexRun(std::u16string_view s, size_t at, size_t digits) {
    if (at + digits > s.size())
        return -1;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int h = hexValue(s[at + i]);
        if (h < 0)
            return -1;
        value = value * 16 + h;
    }
    return value;
}

// Unescape decodes %XX and %uXXXX; a "%" not followed by hex digits stays as it is.
Variant fnUnescape(Context&, Args& args) {
    rejectNull(args, 0);
    std::u16string s = stringArg(args, 0);
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        int value = -1;
        if (s[i] == u'%') {
            if (i + 1 < s.size() && s[i + 1] == u'u' && (value = hexRun(s, i + 2, 4)) >= 0) {
                i += 5;
            } else if ((value = hexRun(s, i + 1, 2)) >= 0) {
                i += 2;
            }
        }
        out.push_back(value >= 0 ? static_cast<char16_t>(value) : s[i]);
    }
    return Variant(out);
}

constexpr BuiltinFunction kStringFunctions[] = {
    {"Len", 1, 1, fnLen},         {"LenB", 1, 1, fnLenB},
    {"Left", 2, 2, fnLeft},       {"LeftB", 2, 2, fnLeftB},
    {"RightB", 2, 2, fnRightB},   {"MidB", 2, 3, fnMidB},
    {"InStrB", 2, 4, fnInStrB},   {"ChrB", 1, 1, fnChrB},
    {"Right", 2, 2, fnRight},     {"Mid", 2, 3, fnMid},
    {"InStr", 2, 4, fnInStr},     {"InStrRev", 2, 4, fnInStrRev},
    {"Replace", 3, 6, fnReplace}, {"Trim", 1, 1, fnTrim},
    {"LTrim", 1, 1, fnLTrim},     {"RTrim", 1, 1, fnRTrim},
    {"UCase", 1, 1, fnUCase},     {"LCase", 1, 1, fnLCase},
    {"Space", 1, 1, fnSpace},     {"String", 2, 2, fnString},
    {"StrComp", 2, 3, fnStrComp}, {"StrReverse", 1, 1, fnStrReverse},
    {"Asc", 1, 1, fnAsc},         {"AscB", 1, 1, fnAscB},
    {"AscW", 1, 1, fnAscW},       {"Chr", 1, 1, fnChr},
    {"ChrW", 1, 1, fnChrW},       {"Join", 1, 2, fnJoin},
    {"Split", 1, 4, fnSplit},     {"Filter", 2, 4, fnFilter},
    {"Escape", 1, 1, fnEscape},   {"Unescape", 1, 1, fnUnescape},
};

}  // namespace

std::span<const BuiltinFunction> stringFunctions() {
    return kStringFunctions;
}

}  // namespace kestrune::vbscript::lib
