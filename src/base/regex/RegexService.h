#pragma once

// The regular-expression service: the VBScript 5.5 dialect (ECMAScript-like) on PCRE2 with JIT.
//
// One dialect translation serves two kinds of subject:
// - UTF-8 strings (`std::string`, offsets and lengths in bytes; the rules and the core), and
// - UTF-16 strings (`std::u16string`, offsets and lengths in code units; the script engine).
// Both run in PCRE2's UTF mode: letter case folds as Unicode has it, and \w, \d, \s and \b
// keep VBScript's ASCII meaning.
//
// A pattern is compiled when it is first used, so setting `Pattern` never fails; a pattern the
// dialect rejects makes `Execute`, `Test` and `Replace` throw `RegexError`. The first search of a
// compiled pattern is interpreted; the second JIT-compiles it, so a pattern tried once (a rule's
// syntax check) costs only its compilation. The offsets of a match are taken in a match data
// each thread shares among all its patterns, so a compiled pattern costs only its code (a few
// hundred bytes for a rule). Objects, and the copies that share a compiled pattern, are meant
// for one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::regex {

class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class CharT>
struct BasicMatch {
    using String = std::basic_string<CharT>;

    std::size_t FirstIndex = 0;  // offset of the match in the text given to Execute
    std::size_t Length = 0;
    String Value;
    // One entry per capturing group, in the order of their opening parentheses. std::nullopt: the
    // group took no part in the match (VBScript's Empty), distinct from a group that matched "".
    std::vector<std::optional<String>> SubMatches;
};

template <class CharT>
class BasicMatchCollection {
public:
    using Match = BasicMatch<CharT>;

    std::size_t Count() const { return matches_.size(); }
    // Throws std::out_of_range for a position past the end.
    const Match& Item(std::size_t index) const { return matches_.at(index); }

    auto begin() const { return matches_.begin(); }
    auto end() const { return matches_.end(); }
    void Append(Match match) { matches_.push_back(std::move(match)); }

private:
    std::vector<Match> matches_;
};

// Offsets of one match without copying text: groups[0] is the whole match, groups[i] group i.
// An unset group has begin == npos.
struct MatchSpan {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    struct Group {
        std::size_t begin = npos;
        std::size_t end = npos;
        bool matched() const { return begin != npos; }
    };
    std::vector<Group> groups;
};

// What any match of a pattern must contain: at least one of these literals (in the subject's own
// characters). Empty `literals` means nothing is known. When `caseless` is set the pattern ignores
// case, and a literal may occur in any letter case. Used by callers that run many patterns over
// the same text, to skip the ones that cannot match.
template <class CharT>
struct BasicRequiredLiterals {
    std::vector<std::basic_string<CharT>> literals;
    bool caseless = false;
    // A bound, in the subject's units, on how far from the start of any match the literal it
    // contains begins; std::nullopt when there is none. With it a search may begin at the
    // earliest occurrence of a literal minus this bound.
    std::optional<std::size_t> maxOffset;
    // No match contains a line feed, so a match holding a literal begins after the last line
    // feed before it.
    bool singleLine = false;
};

template <class CharT>
class BasicRegExp {
public:
    using String = std::basic_string<CharT>;
    using View = std::basic_string_view<CharT>;
    using Match = BasicMatch<CharT>;
    using MatchCollection = BasicMatchCollection<CharT>;

    BasicRegExp();
    ~BasicRegExp();
    BasicRegExp(const BasicRegExp&);
    BasicRegExp& operator=(const BasicRegExp&);
    BasicRegExp(BasicRegExp&&) noexcept;
    BasicRegExp& operator=(BasicRegExp&&) noexcept;

    const String& Pattern() const { return pattern_; }
    void SetPattern(String pattern);
    bool IgnoreCase() const { return ignoreCase_; }
    void SetIgnoreCase(bool value);
    bool Global() const { return global_; }
    void SetGlobal(bool value);
    bool Multiline() const { return multiline_; }
    void SetMultiline(bool value);

    // Every match (Global) or the first one.
    MatchCollection Execute(View text) const;
    bool Test(View text) const;
    // VBScript's replacement syntax: $1..$99, $&, $`, $', $$; every other "$" stays as it is.
    String Replace(View text, View replacement) const;

    // Compiles now (without JIT); throws RegexError when the pattern is rejected.
    void Compile() const;
    // The first match that starts at or after `start`; `text` stays the subject, so "^" matches at
    // its beginning, not at `start`. Returns false when there is none.
    bool Search(View text, std::size_t start, MatchSpan& span) const;
    // Literals every match must contain (see BasicRequiredLiterals); compiles the pattern.
    const BasicRequiredLiterals<CharT>& RequiredLiterals() const;

    struct Program;

private:
    const Program& program() const;

    String pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    bool multiline_ = false;
    mutable std::shared_ptr<const Program> program_;
};

extern template class BasicRegExp<char>;
extern template class BasicRegExp<char16_t>;

using RegExp = BasicRegExp<char>;
using Match = BasicMatch<char>;
using MatchCollection = BasicMatchCollection<char>;
using RequiredLiterals = BasicRequiredLiterals<char>;

using RegExp16 = BasicRegExp<char16_t>;
using Match16 = BasicMatch<char16_t>;
using MatchCollection16 = BasicMatchCollection<char16_t>;

}  // namespace kestrune::regex
