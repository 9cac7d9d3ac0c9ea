#include "vbscript/Lexer.h"

#include <cmath>
#include <unordered_map>

#include "vbscript/Errors.h"

namespace kestrune::vbscript {

namespace {

const std::unordered_map<std::u16string, Tok>& keywordTable() {
    static const std::unordered_map<std::u16string, Tok> table = [] {
        std::unordered_map<std::u16string, Tok> t;
#define KESTRUNE_VBS_ENTRY(name, text) t.emplace(widenAscii(text), Tok::Kw##name);
        auto widenAscii = [](const char* s) {
            std::u16string out;
            while (*s)
                out.push_back(static_cast<char16_t>(*s++));
            return out;
        };
        KESTRUNE_VBS_KEYWORDS(KESTRUNE_VBS_ENTRY)
#undef KESTRUNE_VBS_ENTRY
        return t;
    }();
    return table;
}

bool isIdentStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000);
}

bool isIdentChar(char16_t c) {
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0xA0 || c == u'\f' || c == u'\v';
}

class Lexer {
public:
    explicit Lexer(std::u16string_view src) : src_(src) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        bool space = true;
        bool continued = false;
        while (pos_ < src_.size()) {
            const char16_t c = src_[pos_];
            if (isBlank(c)) {
                advance();
                space = true;
                continue;
            }
            if (c == u'_' && continuationFollows()) {
                space = true;
                continued = true;
                continue;
            }
            if (c == u'\'') {
                skipToLineEnd();
                continue;
            }
            Token t;
            t.line = line_;
            t.column = column();
            // A member access continued on the next line (o.Ret() _ / .Ret()) binds to what
            // precedes it, as if the lines were one.
            t.spaceBefore = space && !(continued && c == u'.');
            space = false;
            continued = false;
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && peek(1) == u'\n')
                    advance();
                advance();
                newLine();
                t.kind = Tok::Newline;
                space = true;
            } else if (isIdentStart(c)) {
                readWord(t, !out.empty() && out.back().kind == Tok::Dot);
                if (t.kind == Tok::Ident && t.lower == u"rem" &&
                    !(!out.empty() && out.back().kind == Tok::Dot)) {
                    skipToLineEnd();
                    continue;
                }
            } else if (c == u'[') {
                readBracketName(t);
            } else if ((c >= u'0' && c <= u'9') || (c == u'.' && isDigit(peek(1)))) {
                readNumber(t);
            } else if (c == u'&' && startsRadixNumber()) {
                readRadixNumber(t);
            } else if (c == u'"') {
                readString(t);
            } else if (c == u'#') {
                readDate(t);
            } else {
                readPunct(t);
            }
            out.push_back(std::move(t));
        }
        Token end;
        end.kind = Tok::End;
        end.line = line_;
        end.column = column();
        out.push_back(std::move(end));
        return out;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    char16_t peek(std::size_t k) const {
        return pos_ + k < src_.size() ? src_[pos_ + k] : char16_t{0};
    }
    void advance() { ++pos_; }
    int column() const { return static_cast<int>(pos_ - lineStart_) + 1; }
    void newLine() {
        ++line_;
        lineStart_ = pos_;
    }

    [[noreturn]] void fail(std::int32_t number, int line, int col) {
        ScriptError e(number, {}, std::u16string(kCompileErrorSource));
        e.line = line;
        e.column = col;
        e.sourceLine = sourceLineText(src_, line);
        throw e;
    }

    // "_" at the end of a line joins it with the next one ("x = _" and "x =_" alike: an
    // identifier would have taken a "_" that follows it).
    bool continuationFollows() {
        std::size_t k = pos_ + 1;
        while (k < src_.size() && isBlank(src_[k]))
            ++k;
        if (k < src_.size() && src_[k] != u'\r' && src_[k] != u'\n')
            return false;
        pos_ = k;
        if (pos_ < src_.size()) {
            if (src_[pos_] == u'\r' && pos_ + 1 < src_.size() && src_[pos_ + 1] == u'\n')
                ++pos_;
            ++pos_;
            newLine();
        }
        return true;
    }

    void skipToLineEnd() {
        while (pos_ < src_.size() && src_[pos_] != u'\r' && src_[pos_] != u'\n')
            advance();
    }

    void readWord(Token& t, bool afterDot) {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && isIdentChar(src_[pos_]))
            advance();
        t.text.assign(src_.substr(start, pos_ - start));
        if (t.text.size() > kMaxIdentifierLength)
            fail(errors::kIdentifierTooLong, t.line, t.column);
        t.lower = lowerName(t.text);
        t.kind = Tok::Ident;
        if (!afterDot) {
            const auto& kw = keywordTable();
            if (auto it = kw.find(t.lower); it != kw.end())
                t.kind = it->second;
        }
    }

    void readBracketName(Token& t) {
        advance();
        const std::size_t start = pos_;
        while (pos_ < src_.size() && src_[pos_] != u']' && src_[pos_] != u'\r' &&
               src_[pos_] != u'\n') {
            advance();
        }
        if (pos_ >= src_.size() || src_[pos_] != u']') {
            fail(errors::kExpectedRBracket, line_, column());
        }
        t.text.assign(src_.substr(start, pos_ - start));
        t.lower = lowerName(t.text);
        t.kind = Tok::Ident;
        advance();
    }

    void readNumber(Token& t) {
        const std::size_t start = pos_;
        bool isFloat = false;
        while (isDigit(peek(0)))
            advance();
        if (peek(0) == u'.') {
            isFloat = true;
            advance();
            while (isDigit(peek(0)))
                advance();
        }
        if ((peek(0) == u'e' || peek(0) == u'E') &&
            (isDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isDigit(peek(2))))) {
            isFloat = true;
            advance();
            if (peek(0) == u'+' || peek(0) == u'-')
                advance();
            while (isDigit(peek(0)))
                advance();
        }
        if (isIdentStart(peek(0)))
            fail(errors::kExpectedEndOfStatement, line_, column());
        std::string digits;
        for (std::size_t i = start; i < pos_; ++i)
            digits.push_back(static_cast<char>(src_[i]));
        const double d = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(d))
            fail(errors::kInvalidNumber, t.line, t.column);
        t.kind = Tok::Number;
        if (!isFloat && d <= 32767) {
            t.value = Variant(static_cast<std::int16_t>(d));
        } else if (!isFloat && d <= 2147483647.0) {
            t.value = Variant(static_cast<std::int32_t>(d));
        } else {
            t.value = Variant(d);
        }
    }

    // "&h1F" and "&o17" are numbers; in "x &hi" the & joins x and hi.
    bool startsRadixNumber() const {
        const char16_t r = toUpperChar(peek(1));
        const char16_t d = toUpperChar(peek(2));
        if (r == u'H')
            return isDigit(d) || (d >= u'A' && d <= u'F');
        if (r == u'O')
            return d >= u'0' && d <= u'7';
        return false;
    }

    void readRadixNumber(Token& t) {
        advance();  // &
        int base = 8;
        if (peek(0) == u'H' || peek(0) == u'h') {
            base = 16;
            advance();
        } else if (peek(0) == u'O' || peek(0) == u'o') {
            advance();
        }
        std::uint64_t value = 0;
        int ndigits = 0;
        for (;;) {
            const char16_t c = toUpperChar(peek(0));
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            if (base == 16 && c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0 || digit >= base)
                break;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                fail(errors::kInvalidNumber, t.line, t.column);
            ++ndigits;
            advance();
        }
        if (ndigits == 0)
            fail(errors::kSyntaxError, t.line, t.column);
        t.kind = Tok::Number;
        if (peek(0) == u'&') {
            // The Long suffix reads the digits as 32 bits: &hFFFF& is 65535, &hFFFFFFFF& is -1
            // (an Integer again, as every value that fits one).
            advance();
            const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
            if (v >= -32768 && v <= 32767)
                t.value = Variant(static_cast<std::int16_t>(v));
            else
                t.value = Variant(v);
            return;
        }
        // &H8000 is the Integer -32768, &H10000 the Long 65536: literals up to 16 bits are
        // Integers, as the engine reads them.
        if (value <= 0xFFFF) {
            t.value = Variant(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
        } else {
            t.value = Variant(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
        }
    }

    void readString(Token& t) {
        advance();
        std::u16string s;
        for (;;) {
            if (pos_ >= src_.size() || src_[pos_] == u'\r' || src_[pos_] == u'\n') {
                fail(errors::kUnterminatedString, t.line, column());
            }
            if (src_[pos_] == u'"') {
                if (peek(1) == u'"') {
                    s.push_back(u'"');
                    pos_ += 2;
                    continue;
                }
                advance();
                break;
            }
            s.push_back(src_[pos_]);
            advance();
        }
        t.kind = Tok::String;
        t.text = std::move(s);
    }

    void readDate(Token& t) {
        advance();
        const std::size_t start = pos_;
        while (pos_ < src_.size() && src_[pos_] != u'#' && src_[pos_] != u'\r' &&
               src_[pos_] != u'\n') {
            advance();
        }
        if (pos_ >= src_.size() || src_[pos_] != u'#')
            fail(errors::kSyntaxError, t.line, t.column);
        const auto serial = parseDate(src_.substr(start, pos_ - start));
        if (!serial)
            fail(errors::kSyntaxError, t.line, t.column);
        advance();
        t.kind = Tok::Date;
        t.value = Variant::date(*serial);
    }

    void readPunct(Token& t) {
        const char16_t c = src_[pos_];
        advance();
        switch (c) {
            case u':':
                t.kind = Tok::Colon;
                return;
            case u'(':
                t.kind = Tok::LParen;
                return;
            case u')':
                t.kind = Tok::RParen;
                return;
            case u',':
                t.kind = Tok::Comma;
                return;
            case u'.':
                t.kind = Tok::Dot;
                return;
            case u'+':
                t.kind = Tok::Plus;
                return;
            case u'-':
                t.kind = Tok::Minus;
                return;
            case u'*':
                t.kind = Tok::Star;
                return;
            case u'/':
                t.kind = Tok::Slash;
                return;
            case u'\\':
                t.kind = Tok::Backslash;
                return;
            case u'^':
                t.kind = Tok::Caret;
                return;
            case u'&':
                t.kind = Tok::Amp;
                return;
            case u'=':
                // "=>" and "=<" are accepted spellings of >= and <=.
                if (peek(0) == u'>') {
                    advance();
                    t.kind = Tok::Ge;
                } else if (peek(0) == u'<') {
                    advance();
                    t.kind = Tok::Le;
                } else {
                    t.kind = Tok::Eq;
                }
                return;
            case u'<':
                if (peek(0) == u'>') {
                    advance();
                    t.kind = Tok::Ne;
                } else if (peek(0) == u'=') {
                    advance();
                    t.kind = Tok::Le;
                } else {
                    t.kind = Tok::Lt;
                }
                return;
            case u'>':
                if (peek(0) == u'=') {
                    advance();
                    t.kind = Tok::Ge;
                } else if (peek(0) == u'<') {
                    advance();
                    t.kind = Tok::Ne;
                } else {
                    t.kind = Tok::Gt;
                }
                return;
            default:
                fail(errors::kInvalidCharacter, t.line, t.column);
        }
    }

    std::u16string_view src_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::u16string_view source) {
    return Lexer(source).run();
}

std::u16string sourceLineText(std::u16string_view source, int line) {
    std::size_t pos = 0;
    for (int l = 1; l < line && pos < source.size(); ++pos) {
        if (source[pos] == u'\n' ||
            (source[pos] == u'\r' && !(pos + 1 < source.size() && source[pos + 1] == u'\n'))) {
            ++l;
        }
    }
    std::size_t end = pos;
    while (end < source.size() && source[end] != u'\r' && source[end] != u'\n')
        ++end;
    return std::u16string(source.substr(pos, end - pos));
}

}  // namespace kestrune::vbscript
