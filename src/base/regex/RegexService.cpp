#include "base/regex/RegexService.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/regex/DialectTranslator.h"
#include "base/text/Utf.h"

#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace kestrune::regex {

namespace {

// Backtracking bounds: a pattern that explodes on some text reports an error instead of hanging
// the user-interface thread.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;

// The options every pattern gets, for ECMAScript behaviour:
// - DOLLAR_ENDONLY: "$" outside multi-line mode matches only at the very end, not before a
//   final line feed;
// - ALT_CIRCUMFLEX: in multi-line mode "^" also matches after a line feed that ends the text;
// - MATCH_UNSET_BACKREF: a back-reference to a group that took no part matches the empty text.
constexpr std::uint32_t kBaseOptions =
    PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_CIRCUMFLEX | PCRE2_MATCH_UNSET_BACKREF;

// One match data per thread and code unit size, grown to the most groups a pattern has needed:
// a search copies its offsets out before the next one starts, and a match data of its own per
// pattern (with the frames the interpreter keeps in it) would cost kilobytes per rule.
template <class MatchData, void (*Free)(MatchData*)>
struct SharedMatchData {
    MatchData* data = nullptr;
    std::uint32_t pairs = 0;
    SharedMatchData() = default;
    SharedMatchData(const SharedMatchData&) = delete;
    SharedMatchData& operator=(const SharedMatchData&) = delete;
    ~SharedMatchData() { Free(data); }
    void reset(MatchData* d, std::uint32_t n) {
        Free(data);
        data = d;
        pairs = d ? n : 0;
    }
};

template <class CharT>
struct Pcre;

template <>
struct Pcre<char> {
    using Code = pcre2_code_8;
    using MatchData = pcre2_match_data_8;
    using MatchContext = pcre2_match_context_8;
    using JitStack = pcre2_jit_stack_8;
    using SPtr = PCRE2_SPTR8;
    static constexpr detail::Target target = detail::Target::Utf8;
    // UTF mode gives the Unicode letter cases (\w, \d and \s stay ASCII, as in VBScript,
    // without PCRE2_UCP). MATCH_INVALID_UTF makes a malformed byte a barrier no match crosses
    // instead of undefined behaviour: the core's texts are valid UTF-8, and if one were not, it
    // could still never reach PCRE2 unchecked.
    static constexpr std::uint32_t options = kBaseOptions | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;

    static Code* compile(const std::string& p, std::uint32_t opts, int* err, PCRE2_SIZE* off) {
        static pcre2_compile_context_8* ctx = [] {
            auto* c = pcre2_compile_context_create_8(nullptr);
            pcre2_set_newline_8(c, PCRE2_NEWLINE_LF);
            return c;
        }();
        return pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(p.data()), p.size(), opts, err, off,
                               ctx);
    }
    static void jit(Code* code) { pcre2_jit_compile_8(code, PCRE2_JIT_COMPLETE); }
    static std::uint32_t pairs(const Code* code) {
        std::uint32_t captures = 0;
        pcre2_pattern_info_8(code, PCRE2_INFO_CAPTURECOUNT, &captures);
        return captures + 1;
    }
    static MatchData* sharedData(std::uint32_t pairs) {
        thread_local SharedMatchData<MatchData, pcre2_match_data_free_8> shared;
        if (shared.pairs < pairs) {
            shared.reset(pcre2_match_data_create_8(pairs, nullptr), pairs);
        }
        return shared.data;
    }
    static int match(const Code* code, SPtr s, std::size_t n, std::size_t start, MatchData* d,
                     MatchContext* m) {
        return pcre2_match_8(code, s, n, start, 0, d, m);
    }
    static PCRE2_SIZE* ovector(MatchData* d) { return pcre2_get_ovector_pointer_8(d); }
    static void free(Code* c) { pcre2_code_free_8(c); }
    static std::string message(int err) {
        PCRE2_UCHAR8 buf[256];
        pcre2_get_error_message_8(err, buf, sizeof buf);
        return reinterpret_cast<const char*>(buf);
    }
    static MatchContext* context() {
        thread_local struct Ctx {
            MatchContext* m = pcre2_match_context_create_8(nullptr);
            JitStack* s = pcre2_jit_stack_create_8(kJitStackStart, kJitStackMax, nullptr);
            Ctx() {
                pcre2_set_match_limit_8(m, kMatchLimit);
                pcre2_jit_stack_assign_8(m, nullptr, s);
            }
            ~Ctx() {
                pcre2_jit_stack_free_8(s);
                pcre2_match_context_free_8(m);
            }
        } ctx;
        return ctx.m;
    }
};

template <>
struct Pcre<char16_t> {
    using Code = pcre2_code_16;
    using MatchData = pcre2_match_data_16;
    using MatchContext = pcre2_match_context_16;
    using JitStack = pcre2_jit_stack_16;
    using SPtr = PCRE2_SPTR16;
    static constexpr detail::Target target = detail::Target::Utf16;
    // UTF mode gives the Unicode letter cases; MATCH_INVALID_UTF lets a string with a lone
    // surrogate (legal in VBScript) be searched instead of failing.
    static constexpr std::uint32_t options = kBaseOptions | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;

    static Code* compile(const std::string& p, std::uint32_t opts, int* err, PCRE2_SIZE* off) {
        static pcre2_compile_context_16* ctx = [] {
            auto* c = pcre2_compile_context_create_16(nullptr);
            pcre2_set_newline_16(c, PCRE2_NEWLINE_LF);
            return c;
        }();
        std::u16string wide(p.begin(), p.end());  // the translation is ASCII
        return pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(wide.data()), wide.size(), opts, err,
                                off, ctx);
    }
    static void jit(Code* code) { pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE); }
    static std::uint32_t pairs(const Code* code) {
        std::uint32_t captures = 0;
        pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &captures);
        return captures + 1;
    }
    static MatchData* sharedData(std::uint32_t pairs) {
        thread_local SharedMatchData<MatchData, pcre2_match_data_free_16> shared;
        if (shared.pairs < pairs) {
            shared.reset(pcre2_match_data_create_16(pairs, nullptr), pairs);
        }
        return shared.data;
    }
    static int match(const Code* code, SPtr s, std::size_t n, std::size_t start, MatchData* d,
                     MatchContext* m) {
        return pcre2_match_16(code, s, n, start, 0, d, m);
    }
    static PCRE2_SIZE* ovector(MatchData* d) { return pcre2_get_ovector_pointer_16(d); }
    static void free(Code* c) { pcre2_code_free_16(c); }
    static std::string message(int err) {
        PCRE2_UCHAR16 buf[256];
        int n = pcre2_get_error_message_16(err, buf, 256);
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(buf[i]);
        return out;
    }
    static MatchContext* context() {
        thread_local struct Ctx {
            MatchContext* m = pcre2_match_context_create_16(nullptr);
            JitStack* s = pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr);
            Ctx() {
                pcre2_set_match_limit_16(m, kMatchLimit);
                pcre2_jit_stack_assign_16(m, nullptr, s);
            }
            ~Ctx() {
                pcre2_jit_stack_free_16(s);
                pcre2_match_context_free_16(m);
            }
        } ctx;
        return ctx.m;
    }
};

template <class CharT>
std::optional<std::basic_string<CharT>> encodeLiteral(const std::u32string& text);

template <>
std::optional<std::string> encodeLiteral<char>(const std::u32string& text) {
    std::string out;
    for (char32_t cp : text)
        text::AppendUtf8(out, cp);
    return out;
}

template <>
std::optional<std::u16string> encodeLiteral<char16_t>(const std::u32string& text) {
    std::u16string out;
    for (char32_t cp : text)
        text::AppendUtf16(out, cp);
    return out;
}

// Units to step over after an empty match, so the next search starts on a character boundary.
template <class CharT>
std::size_t stepAt(std::basic_string_view<CharT> text, std::size_t at) {
    if (at >= text.size())
        return 1;
    if constexpr (sizeof(CharT) == 2) {
        return text::DecodeUtf16(text, at).length;
    } else {
        std::size_t n = 1;
        while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0u) == 0x80u)
            ++n;
        return n;
    }
}

}  // namespace

template <class CharT>
struct BasicRegExp<CharT>::Program {
    using P = Pcre<CharT>;
    typename P::Code* code = nullptr;
    std::uint32_t pairs = 0;  // offset pairs a match fills: the whole match and every group
    std::string error;
    std::size_t groupCount = 0;
    BasicRequiredLiterals<CharT> literals;
    // JIT compilation costs many times what a search of a short line does, and thousands of rules
    // are proved once each while a session file loads. So the first search is interpreted and
    // the second makes the machine code: a pattern that is tried only once never pays for it.
    mutable unsigned searches = 0;

    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (code)
            P::free(code);
    }
};

template <class CharT>
BasicRegExp<CharT>::BasicRegExp() = default;
template <class CharT>
BasicRegExp<CharT>::~BasicRegExp() = default;
template <class CharT>
BasicRegExp<CharT>::BasicRegExp(const BasicRegExp&) = default;
template <class CharT>
BasicRegExp<CharT>& BasicRegExp<CharT>::operator=(const BasicRegExp&) = default;
template <class CharT>
BasicRegExp<CharT>::BasicRegExp(BasicRegExp&&) noexcept = default;
template <class CharT>
BasicRegExp<CharT>& BasicRegExp<CharT>::operator=(BasicRegExp&&) noexcept = default;

template <class CharT>
void BasicRegExp<CharT>::SetPattern(String pattern) {
    pattern_ = std::move(pattern);
    program_.reset();
}

template <class CharT>
void BasicRegExp<CharT>::SetIgnoreCase(bool value) {
    if (value != ignoreCase_)
        program_.reset();
    ignoreCase_ = value;
}

template <class CharT>
void BasicRegExp<CharT>::SetGlobal(bool value) {
    global_ = value;
}

template <class CharT>
void BasicRegExp<CharT>::SetMultiline(bool value) {
    if (value != multiline_)
        program_.reset();
    multiline_ = value;
}

template <class CharT>
const typename BasicRegExp<CharT>::Program& BasicRegExp<CharT>::program() const {
    using P = Pcre<CharT>;
    if (!program_) {
        auto prog = std::make_shared<Program>();
        try {
            detail::Translation t = detail::TranslateDialect(detail::DecodePattern(View(pattern_)),
                                                             P::target, ignoreCase_);
            std::uint32_t options = P::options;
            if (ignoreCase_)
                options |= PCRE2_CASELESS;
            if (multiline_)
                options |= PCRE2_MULTILINE;
            int err = 0;
            PCRE2_SIZE offset = 0;
            prog->code = P::compile(t.pattern, options, &err, &offset);
            if (!prog->code) {
                prog->error = "Syntax error in regular expression: " + P::message(err);
            } else {
                prog->pairs = P::pairs(prog->code);
                prog->groupCount = t.groupCount;
                prog->literals.caseless = ignoreCase_;
                prog->literals.singleLine = t.singleLine;
                for (const auto& lit : t.requiredLiterals) {
                    auto encoded = encodeLiteral<CharT>(lit);
                    if (!encoded) {
                        prog->literals.literals.clear();
                        break;
                    }
                    prog->literals.literals.push_back(std::move(*encoded));
                }
                // A code point takes up to two UTF-16 units or four UTF-8 bytes.
                constexpr std::size_t kUnitsPerCodePoint = sizeof(CharT) == 1 ? 4 : 2;
                if (t.requiredOffset && !prog->literals.literals.empty())
                    prog->literals.maxOffset = *t.requiredOffset * kUnitsPerCodePoint;
            }
        } catch (const RegexError& e) {
            prog->error = e.what();
        }
        program_ = std::move(prog);
    }
    if (!program_->error.empty())
        throw RegexError(program_->error);
    return *program_;
}

template <class CharT>
void BasicRegExp<CharT>::Compile() const {
    program();
}

template <class CharT>
const BasicRequiredLiterals<CharT>& BasicRegExp<CharT>::RequiredLiterals() const {
    return program().literals;
}

template <class CharT>
bool BasicRegExp<CharT>::Search(View text, std::size_t start, MatchSpan& span) const {
    using P = Pcre<CharT>;
    const Program& prog = program();
    if (prog.searches < 2 && ++prog.searches == 2) {
        // Without JIT (a platform that lacks it) pcre2_match goes on interpreting; same results.
        P::jit(prog.code);
    }
    static const CharT empty[1] = {};
    auto subject = reinterpret_cast<typename P::SPtr>(text.data() ? text.data() : empty);
    typename P::MatchData* data = P::sharedData(prog.pairs);
    if (!data)
        throw std::bad_alloc();
    int rc = P::match(prog.code, subject, text.size(), start, data, P::context());
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    if (rc < 0) {
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
            rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            throw RegexError("Regular expression too complex for this text");
        throw RegexError("Regular expression failed: " + P::message(rc));
    }
    const PCRE2_SIZE* ov = P::ovector(data);
    span.groups.resize(prog.groupCount + 1);
    for (std::size_t i = 0; i <= prog.groupCount; ++i) {
        if (i < static_cast<std::size_t>(rc) && ov[2 * i] != PCRE2_UNSET)
            span.groups[i] = {ov[2 * i], ov[2 * i + 1]};
        else
            span.groups[i] = {};
    }
    return true;
}

template <class CharT>
typename BasicRegExp<CharT>::MatchCollection BasicRegExp<CharT>::Execute(View text) const {
    MatchCollection result;
    MatchSpan span;
    std::size_t pos = 0;
    while (pos <= text.size() && Search(text, pos, span)) {
        Match m;
        auto whole = span.groups[0];
        m.FirstIndex = whole.begin;
        m.Length = whole.end - whole.begin;
        m.Value = String(text.substr(whole.begin, m.Length));
        for (std::size_t i = 1; i < span.groups.size(); ++i) {
            const auto& g = span.groups[i];
            if (g.matched())
                m.SubMatches.emplace_back(String(text.substr(g.begin, g.end - g.begin)));
            else
                m.SubMatches.emplace_back(std::nullopt);
        }
        result.Append(std::move(m));
        if (!global_)
            break;
        pos = whole.end > whole.begin ? whole.end : whole.end + stepAt(text, whole.end);
    }
    return result;
}

template <class CharT>
bool BasicRegExp<CharT>::Test(View text) const {
    MatchSpan span;
    return Search(text, 0, span);
}

template <class CharT>
typename BasicRegExp<CharT>::String BasicRegExp<CharT>::Replace(View text, View replacement) const {
    String out;
    MatchSpan span;
    std::size_t pos = 0;
    std::size_t copied = 0;
    auto group = [&](std::size_t n) {
        const auto& g = span.groups[n];
        if (g.matched())
            out.append(text.substr(g.begin, g.end - g.begin));
    };
    auto isDigit = [](CharT c) { return c >= CharT('0') && c <= CharT('9'); };
    while (pos <= text.size() && Search(text, pos, span)) {
        auto whole = span.groups[0];
        out.append(text.substr(copied, whole.begin - copied));
        const std::size_t groups = span.groups.size() - 1;
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            CharT c = replacement[i];
            CharT next = i + 1 < replacement.size() ? replacement[i + 1] : CharT(0);
            if (c != CharT('$') || i + 1 >= replacement.size()) {
                out += c;
            } else if (next == CharT('$')) {
                out += c;
                ++i;
            } else if (next == CharT('&')) {
                group(0);
                ++i;
            } else if (next == CharT('`')) {
                out.append(text.substr(0, whole.begin));
                ++i;
            } else if (next == CharT('\'')) {
                out.append(text.substr(whole.end));
                ++i;
            } else if (isDigit(next)) {
                // "$nn" when that group exists, else "$n"; a reference to no group stays text.
                std::size_t one = static_cast<std::size_t>(next - CharT('0'));
                std::size_t two =
                    i + 2 < replacement.size() && isDigit(replacement[i + 2])
                        ? one * 10 + static_cast<std::size_t>(replacement[i + 2] - CharT('0'))
                        : 0;
                if (two >= 1 && two <= groups) {
                    group(two);
                    i += 2;
                } else if (one >= 1 && one <= groups) {
                    group(one);
                    i += 1;
                } else {
                    out += c;
                }
            } else {
                out += c;
            }
        }
        copied = whole.end;
        if (!global_)
            break;
        pos = whole.end > whole.begin ? whole.end : whole.end + stepAt(text, whole.end);
    }
    if (copied < text.size())
        out.append(text.substr(copied));
    return out;
}

template class BasicRegExp<char>;
template class BasicRegExp<char16_t>;

}  // namespace kestrune::regex
