#include "base/regex/DialectTranslator.h"

#include <algorithm>
#include <array>

#include "base/regex/RegexService.h"
#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"

namespace kestrune::regex::detail {

namespace {

constexpr std::size_t kMaxExactTexts = 16;
constexpr std::size_t kMaxExactLength = 64;

using Texts = std::vector<std::u32string>;

// What the analysis knows of one node: `exact` lists every text it can match (when they are few),
// `required` texts of which one occurs in every match (empty when nothing is known).
// `width` bounds the length of every match (nullopt: unbounded); `requiredOffset` bounds how far
// from the start of a match the literal of `required` begins (nullopt: unknown).
struct Info {
    std::optional<Texts> exact;
    Texts required;
    std::optional<std::size_t> width;
    std::optional<std::size_t> requiredOffset;
    bool lineFeed = true;  // a match may contain a line feed
};

using Size = std::optional<std::size_t>;

Size add(Size a, Size b) {
    if (!a || !b)
        return std::nullopt;
    return *a + *b;
}

Size larger(Size a, Size b) {
    if (!a || !b)
        return std::nullopt;
    return std::max(*a, *b);
}

// A zero-width node (an assertion or lookahead): it adds no text to the match.
Info zeroWidth() {
    return Info{Texts{U""}, {}, 0, std::nullopt, false};
}

// One character of unknown kind: ".", "\d", a class.
Info oneCharacter(bool lineFeed) {
    Info info;
    info.width = 1;
    info.lineFeed = lineFeed;
    return info;
}

struct Pick {
    Texts texts;
    Size offset;
};

bool usable(const Texts& texts) {
    return !texts.empty() && std::none_of(texts.begin(), texts.end(),
                                          [](const std::u32string& t) { return t.empty(); });
}

// A longer shortest literal filters better; fewer alternatives break the tie.
bool better(const Texts& a, const Texts& b) {
    if (!usable(a))
        return false;
    if (!usable(b))
        return true;
    auto shortest = [](const Texts& t) {
        std::size_t n = t.front().size();
        for (const auto& s : t)
            n = std::min(n, s.size());
        return n;
    };
    if (shortest(a) != shortest(b))
        return shortest(a) > shortest(b);
    return a.size() < b.size();
}

std::optional<Texts> concat(const std::optional<Texts>& a, const std::optional<Texts>& b) {
    if (!a || !b || a->size() * b->size() > kMaxExactTexts)
        return std::nullopt;
    Texts out;
    for (const auto& x : *a)
        for (const auto& y : *b) {
            if (x.size() + y.size() > kMaxExactLength)
                return std::nullopt;
            out.push_back(x + y);
        }
    return out;
}

// concat(a, b) into a. A run of plain characters extends one text a character at a time, so
// appending in place keeps the analysis from copying the whole run for every character.
void append(std::optional<Texts>& a, const std::optional<Texts>& b) {
    if (a && b && b->size() == 1 && a->size() <= kMaxExactTexts) {
        const std::u32string& y = b->front();
        for (auto& x : *a) {
            if (x.size() + y.size() > kMaxExactLength) {
                a.reset();
                return;
            }
            x += y;
        }
        return;
    }
    a = concat(a, b);
}

Pick best(const Info& info) {
    if (info.exact && better(*info.exact, info.required))
        return {*info.exact, 0};
    if (usable(info.required))
        return {info.required, info.requiredOffset};
    return {};
}

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
bool isOctal(char32_t c) {
    return c >= '0' && c <= '7';
}
int hexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}
bool isAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class Translator {
public:
    Translator(std::u32string_view pattern, Target target, bool caseless)
        : p_(pattern), target_(target), caseless_(caseless) {}

    Translation run() {
        countGroups();
        Info info = disjunction();
        if (pos_ < p_.size())
            fail("unmatched closing parenthesis");
        Translation t;
        t.pattern = std::move(out_);
        t.groupCount = groupCount_;
        Pick pick = best(info);
        t.requiredLiterals = pick.texts;
        t.requiredOffset = pick.offset;
        t.singleLine = !info.lineFeed;
        return t;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw RegexError("Syntax error in regular expression at offset " + std::to_string(pos_) +
                         ": " + what);
    }

    bool atEnd() const { return pos_ >= p_.size(); }
    char32_t peek(std::size_t ahead = 0) const {
        return pos_ + ahead < p_.size() ? p_[pos_ + ahead] : char32_t(0xFFFFFFFF);
    }

    // Back-references need the number of groups before the parse reaches them (\2 may come first).
    void countGroups() {
        bool inClass = false;
        for (std::size_t i = 0; i < p_.size(); ++i) {
            char32_t c = p_[i];
            if (c == '\\') {
                ++i;
            } else if (inClass) {
                if (c == ']')
                    inClass = false;
            } else if (c == '[') {
                std::size_t j = i + 1;
                if (j < p_.size() && p_[j] == '^')
                    ++j;
                if (j < p_.size() && p_[j] == ']') {
                    i = j;  // "[]" and "[^]" are complete classes
                } else {
                    inClass = true;
                    i = j - 1;
                }
            } else if (c == '(' && (i + 1 >= p_.size() || p_[i + 1] != '?')) {
                ++groupCount_;
            }
        }
    }

    // disjunction -> alternative ("|" alternative)*
    Info disjunction() {
        Info result = alternative();
        bool any = false;
        while (peek() == '|') {
            any = true;
            ++pos_;
            out_ += '|';
            Info next = alternative();
            result.width = larger(result.width, next.width);
            result.lineFeed = result.lineFeed || next.lineFeed;
            if (result.exact && next.exact &&
                result.exact->size() + next.exact->size() <= kMaxExactTexts)
                result.exact->insert(result.exact->end(), next.exact->begin(), next.exact->end());
            else
                result.exact.reset();
            Pick a = best(result), b = best(next);
            result.required.clear();
            result.requiredOffset.reset();
            if (!a.texts.empty() && !b.texts.empty() &&
                a.texts.size() + b.texts.size() <= kMaxExactTexts) {
                result.required = a.texts;
                for (auto& t : b.texts)
                    if (std::find(a.texts.begin(), a.texts.end(), t) == a.texts.end())
                        result.required.push_back(t);
                result.requiredOffset = larger(a.offset, b.offset);
            }
        }
        if (any && result.exact && !usable(result.required)) {
            result.required = *result.exact;
            result.requiredOffset = 0;
        }
        return result;
    }

    // alternative -> term*
    Info alternative() {
        Info seq;
        seq.exact = Texts{U""};
        Texts run{U""};  // exact texts of the latest unbroken stretch of terms
        Size runOffset = 0;
        Size prefix = 0;  // bound on the width of the terms so far
        Pick bestSoFar;
        seq.lineFeed = false;
        while (!atEnd() && peek() != '|' && peek() != ')') {
            Info t = term();
            seq.lineFeed = seq.lineFeed || t.lineFeed;
            append(seq.exact, t.exact);
            const Size after = add(prefix, t.width);
            if (t.exact) {
                std::optional<Texts> joined = std::move(run);
                append(joined, t.exact);
                if (joined) {
                    run = std::move(*joined);
                } else {
                    runOffset = prefix;
                    run = *t.exact;
                }
            } else {
                run.assign(1, std::u32string());
                runOffset = after;
            }
            // Assigned member by member, so the texts reuse the storage of the previous pick.
            if (better(t.required, bestSoFar.texts)) {
                bestSoFar.texts = t.required;
                bestSoFar.offset = add(prefix, t.requiredOffset);
            }
            if (better(run, bestSoFar.texts)) {
                bestSoFar.texts = run;
                bestSoFar.offset = runOffset;
            }
            prefix = after;
        }
        seq.required = bestSoFar.texts;
        seq.requiredOffset = bestSoFar.offset;
        seq.width = prefix;
        return seq;
    }

    // term -> assertion | atom quantifier?
    Info term() {
        char32_t c = peek();
        if (c == '^' || c == '$') {
            ++pos_;
            out_ += static_cast<char>(c);
            noQuantifierAfterAssertion();
            return zeroWidth();
        }
        if (c == '\\' && (peek(1) == 'b' || peek(1) == 'B')) {
            out_ += '\\';
            out_ += static_cast<char>(peek(1));
            pos_ += 2;
            noQuantifierAfterAssertion();
            return zeroWidth();
        }
        if (c == '*' || c == '+' || c == '?' || (c == '{' && quantifierAhead()))
            fail("nothing to repeat");
        return quantifier(atom());
    }

    void noQuantifierAfterAssertion() {
        char32_t c = peek();
        if (c == '*' || c == '+' || c == '?' || (c == '{' && quantifierAhead()))
            fail("nothing to repeat");
    }

    // A "{" only opens a quantifier in the forms {n}, {n,} and {n,m}; otherwise it is a literal.
    bool quantifierAhead() const {
        std::size_t i = pos_ + 1;
        auto digits = [&] {
            std::size_t s = i;
            while (i < p_.size() && isDigit(p_[i]))
                ++i;
            return i > s;
        };
        if (!digits())
            return false;
        if (i < p_.size() && p_[i] == ',') {
            ++i;
            digits();
        }
        return i < p_.size() && p_[i] == '}';
    }

    // quantifier -> ("*" | "+" | "?" | "{" n ("," m?)? "}") "?"?
    Info quantifier(Info atomInfo) {
        char32_t c = peek();
        std::size_t min = 0, max = 0;
        bool unbounded = false;
        if (c == '*' || c == '+' || c == '?') {
            ++pos_;
            out_ += static_cast<char>(c);
            min = c == '+' ? 1 : 0;
            max = c == '?' ? 1 : 0;
            unbounded = c != '?';
        } else if (c == '{' && quantifierAhead()) {
            ++pos_;
            std::string text = "{";
            auto number = [&] {
                std::size_t v = 0;
                while (isDigit(peek())) {
                    v = std::min<std::size_t>(v * 10 + (peek() - '0'), 1u << 30);
                    text += static_cast<char>(peek());
                    ++pos_;
                }
                return v;
            };
            min = max = number();
            if (peek() == ',') {
                text += ',';
                ++pos_;
                unbounded = !isDigit(peek());
                if (!unbounded)
                    max = number();
            }
            ++pos_;  // "}"
            text += '}';
            if (!unbounded && max < min)
                fail("numbers out of order in {} quantifier");
            out_ += text;
        } else {
            return atomInfo;
        }
        if (peek() == '?') {
            ++pos_;
            out_ += '?';
        }
        Info q;
        q.lineFeed = atomInfo.lineFeed;
        if (!unbounded && atomInfo.width)
            q.width = *atomInfo.width * max;
        if (min >= 1) {
            // The first repetition starts where the node starts.
            Pick pick = best(atomInfo);
            q.required = pick.texts;
            q.requiredOffset = pick.offset;
        }
        if (min >= 1 && !unbounded && min == max && atomInfo.exact) {
            std::optional<Texts> rep = Texts{U""};
            for (std::size_t i = 0; i < min && rep; ++i)
                rep = concat(rep, atomInfo.exact);
            q.exact = rep;
        }
        return q;
    }

    // atom -> "." | "\" atomEscape | class | "(" ... ")" | patternCharacter
    Info atom() {
        char32_t c = peek();
        switch (c) {
            case '.':
                ++pos_;
                out_ += '.';
                return oneCharacter(false);
            case '[':
                return characterClass();
            case '(':
                return group();
            case '\\':
                return atomEscape();
            default:
                ++pos_;
                return literal(c);
        }
    }

    Info group() {
        ++pos_;
        Info inner;
        if (peek() == '?') {
            char32_t kind = peek(1);
            if (kind != ':' && kind != '=' && kind != '!')
                fail("unrecognized group");
            pos_ += 2;
            out_ += "(?";
            out_ += static_cast<char>(kind);
            inner = disjunction();
            // A lookahead consumes nothing: it adds no text to the match.
            if (kind != ':')
                inner = zeroWidth();
        } else {
            out_ += '(';
            inner = disjunction();
        }
        if (peek() != ')')
            fail("missing closing parenthesis");
        ++pos_;
        out_ += ')';
        return inner;
    }

    Info atomEscape() {
        ++pos_;
        if (atEnd())
            fail("\\ at end of pattern");
        char32_t c = peek();
        ++pos_;
        switch (c) {
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                out_ += '\\';
                out_ += static_cast<char>(c);
                // \s, \D and \W take in the line feed.
                return oneCharacter(c == 's' || c == 'D' || c == 'W');
            default:
                break;
        }
        if (c >= '1' && c <= '9') {
            std::size_t start = pos_ - 1;
            std::size_t n = 0;
            std::size_t end = start;
            while (end < p_.size() && isDigit(p_[end]) && n <= groupCount_) {
                n = n * 10 + (p_[end] - '0');
                ++end;
            }
            // Take the longest run of digits that names a group; VBScript reads "\12" with one
            // group as \1 followed by "2".
            std::size_t ref = 0;
            std::size_t refEnd = start;
            std::size_t v = 0;
            for (std::size_t i = start; i < end; ++i) {
                v = v * 10 + (p_[i] - '0');
                if (v >= 1 && v <= groupCount_) {
                    ref = v;
                    refEnd = i + 1;
                }
            }
            if (ref != 0) {
                pos_ = refEnd;
                out_ += "\\g{" + std::to_string(ref) + "}";
                return {};
            }
            pos_ = start;
            return literal(octalEscape());
        }
        if (c == '0') {
            --pos_;
            return literal(octalEscape());
        }
        return literal(characterEscape(c));
    }

    // Legacy octal escape: up to three octal digits with a value up to 0377; "\8" and "\9" stand
    // for the digits themselves.
    char32_t octalEscape() {
        if (!isOctal(peek()))
            return p_[pos_++];
        char32_t v = 0;
        for (int i = 0; i < 3 && isOctal(peek()) && v * 8 + (peek() - '0') <= 0377; ++i)
            v = v * 8 + (p_[pos_++] - '0');
        return v;
    }

    // The character an escape stands for, after "\" and `c` have been read.
    char32_t characterEscape(char32_t c) {
        switch (c) {
            case 'f':
                return 0x0C;
            case 'n':
                return 0x0A;
            case 'r':
                return 0x0D;
            case 't':
                return 0x09;
            case 'v':
                return 0x0B;
            case 'x':
                if (hexValue(peek()) >= 0 && hexValue(peek(1)) >= 0) {
                    char32_t v = static_cast<char32_t>(hexValue(peek()) * 16 + hexValue(peek(1)));
                    pos_ += 2;
                    return v;
                }
                return 'x';
            case 'u':
                return unicodeEscape();
            case 'c':
                if (isAsciiLetter(peek()))
                    return p_[pos_++] % 32;
                --pos_;  // "\c" not followed by a letter is a backslash and a "c"
                return '\\';
            default:
                return c;  // identity escape
        }
    }

    bool hex4Ahead(std::size_t at) const {
        for (std::size_t i = 0; i < 4; ++i)
            if (at + i >= p_.size() || hexValue(p_[at + i]) < 0)
                return false;
        return true;
    }
    char32_t hex4(std::size_t at) const {
        char32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v * 16 + static_cast<char32_t>(hexValue(p_[at + i]));
        return v;
    }

    char32_t unicodeEscape() {
        if (!hex4Ahead(pos_))
            return 'u';
        char32_t v = hex4(pos_);
        pos_ += 4;
        // A surrogate pair written as two escapes is one character of the UTF-16 form.
        if (v >= 0xD800 && v <= 0xDBFF && peek() == '\\' && peek(1) == 'u' && hex4Ahead(pos_ + 2)) {
            char32_t low = hex4(pos_ + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                pos_ += 6;
                return 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        return v;
    }

    // The subject's unit for a code point, or nothing when the subject cannot hold it.
    std::optional<char32_t> encode(char32_t cp) const {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return std::nullopt;
        return cp;
    }

    static void appendUnit(std::string& out, char32_t unit) {
        if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
            (unit >= '0' && unit <= '9')) {
            out += static_cast<char>(unit);
            return;
        }
        // "\x{HEX}" without the printf machinery: every space and punctuation mark of every
        // pattern comes this way.
        static constexpr char kHex[] = "0123456789ABCDEF";
        char buf[8];
        std::size_t n = 0;
        do {
            buf[n++] = kHex[unit & 0xF];
            unit >>= 4;
        } while (unit != 0);
        out += "\\x{";
        while (n > 0)
            out += buf[--n];
        out += '}';
    }

    Info literal(char32_t cp) {
        auto unit = encode(cp);
        if (!unit) {
            out_ += "(?!)";
            return zeroWidth();
        }
        appendUnit(out_, *unit);
        return Info{Texts{std::u32string(1, cp)}, {}, 1, std::nullopt, cp == 0x0A};
    }

    struct ClassItems {
        std::vector<std::pair<char32_t, char32_t>> ranges;  // code points
        std::string escapes;                                // \d \w \s and their negations
    };

    // class -> "[" "^"? (classAtom ("-" classAtom)?)* "]"
    Info characterClass() {
        ++pos_;
        bool negated = false;
        if (peek() == '^') {
            negated = true;
            ++pos_;
        }
        ClassItems items;
        while (true) {
            if (atEnd())
                fail("missing terminating ] for character class");
            if (peek() == ']') {
                ++pos_;
                break;
            }
            std::optional<char32_t> low = classAtom(items);
            if (peek() == '-' && peek(1) != ']' && pos_ + 1 < p_.size()) {
                std::size_t save = pos_;
                ++pos_;
                ClassItems scratch;
                std::optional<char32_t> high = classAtom(scratch);
                if (low && high) {
                    if (*high < *low)
                        fail("range out of order in character class");
                    items.ranges.emplace_back(*low, *high);
                    continue;
                }
                // A class escape on either side makes the "-" an ordinary character.
                pos_ = save;
                if (low)
                    items.ranges.emplace_back(*low, *low);
                continue;
            }
            if (low)
                items.ranges.emplace_back(*low, *low);
        }
        return emitClass(items, negated);
    }

    // One class member; a single character is returned, a class escape is added to `items`.
    std::optional<char32_t> classAtom(ClassItems& items) {
        char32_t c = p_[pos_++];
        if (c != '\\')
            return c;
        if (atEnd())
            fail("\\ at end of pattern");
        c = p_[pos_++];
        switch (c) {
            case 'd':
            case 'D':
            case 'w':
            case 'W':
            case 's':
            case 'S':
                items.escapes += '\\';
                items.escapes += static_cast<char>(c);
                return std::nullopt;
            case 'b':
                return 0x08;
            default:
                break;
        }
        if (isDigit(c)) {
            --pos_;
            return octalEscape();
        }
        return characterEscape(c);
    }

    Info emitClass(const ClassItems& items, bool negated) {
        std::string body = items.escapes;
        {
            for (auto [lo, hi] : items.ranges) {
                // Surrogate code points cannot occur in UTF mode; cut them out of a range.
                if (lo >= 0xD800 && lo <= 0xDFFF)
                    lo = 0xE000;
                if (hi >= 0xD800 && hi <= 0xDFFF)
                    hi = 0xD7FF;
                if (hi > 0x10FFFF)
                    hi = 0x10FFFF;
                if (lo <= hi) {
                    if (lo < 0xD800 && hi > 0xDFFF) {
                        appendClassRange(body, lo, 0xD7FF);
                        appendClassRange(body, 0xE000, hi);
                    } else {
                        appendClassRange(body, lo, hi);
                    }
                }
            }
        }
        if (body.empty()) {
            // "[]" matches nothing and "[^]" any character, as in ECMAScript.
            out_ += negated ? "[\\s\\S]" : "(?!)";
            return negated ? oneCharacter(true) : zeroWidth();
        }
        out_ += negated ? "[^" : "[";
        out_ += body;
        out_ += ']';
        bool listsLineFeed = items.escapes.find_first_of("sDW") != std::string::npos;
        for (auto [lo, hi] : items.ranges)
            listsLineFeed = listsLineFeed || (lo <= 0x0A && hi >= 0x0A);
        Info info = oneCharacter(negated ? !listsLineFeed : listsLineFeed);
        if (!negated && items.escapes.empty()) {
            Texts chars;
            for (auto [lo, hi] : items.ranges)
                for (char32_t c = lo; c <= hi && chars.size() <= 4; ++c)
                    chars.emplace_back(1, c);
            if (chars.size() <= 4)
                info.exact = chars;
        }
        return info;
    }

    static void appendClassRange(std::string& body, char32_t lo, char32_t hi) {
        appendUnit(body, lo);
        if (hi != lo) {
            body += '-';
            appendUnit(body, hi);
        }
    }

    std::u32string_view p_;
    Target target_;
    bool caseless_;
    std::size_t pos_ = 0;
    std::size_t groupCount_ = 0;
    std::string out_;
};

}  // namespace

std::u32string DecodePattern(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const text::Utf8Step step = text::DecodeUtf8Step(p, end);
        out += step.codePoint;
        p += step.length;
    }
    return out;
}

std::u32string DecodePattern(std::u16string_view utf16) {
    std::u32string out;
    out.reserve(utf16.size());
    // A lone surrogate stays, and matches nothing.
    for (std::size_t i = 0; i < utf16.size();) {
        const text::Utf16Char c = text::DecodeUtf16(utf16, i);
        out += c.codePoint;
        i += c.length;
    }
    return out;
}

Translation TranslateDialect(std::u32string_view pattern, Target target, bool caseless) {
    return Translator(pattern, target, caseless).run();
}

}  // namespace kestrune::regex::detail
