// The collections skip rules whose literals are absent and start searches late where a literal
// allows it. These tests hold them against plain implementations of the scans, written straight
// from the scanning rules with no shortcuts, on random text: any difference is a match the filter
// lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FakeSession.h"
#include "core/commands/ToolBox.h"

namespace kestrune {
namespace {

using testing::FakeSession;

struct Lcg {
    std::uint32_t state;
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

const char* const kWords[] = {
    "orc", "ORC", "Orc", "hungry", "You are", "hun", "gry", "tells", "you", "\n", "x", "yz",
    "xaayz", "  ", "caf\u00E9", "CAF\u00C9", "dies", "flees", "The", "12", "\x1B[1m",
    // Unicode gives k and s a third case each, the Kelvin sign and the long s; Cyrillic letters
    // fold outside ASCII.
    "\u212Aey", "die\u017F", "\u017Fmoke", "\u0416\u0436", "\u0436\u0416", "\u2603"};

std::string randomText(Lcg& rng, std::size_t words) {
    std::string s;
    for (std::size_t i = 0; i < words; ++i) {
        s += kWords[rng.Next(sizeof kWords / sizeof *kWords)];
        if (rng.Next(3) == 0)
            s += ' ';
    }
    return s;
}

struct Pattern {
    const char* text;
    bool caseSensitive;
    bool simple;
};

const Pattern kPatterns[] = {
    {"orc", false, false},
    {"orc", true, false},
    {"You are hungry", false, true},
    {"^(\\w+) tells you", false, false},
    {"(?:orc|The) (?:dies|flees)", false, false},
    {"x.{2}yz", false, false},
    {"caf\u00E9", false, false},
    {"caf\u00E9$", true, false},
    {"key", false, false},
    {"(?:orc|The) dies", false, false},
    {"smoke", false, false},
    {"\u0416\u0416", false, false},
    {"\u0436\u0416 orc", true, false},
    {"\u2603.", false, false},
    {"\\d+ orc", false, false},
    {"orc(?= dies)", false, false},
    {"\\a", false, false},
    {"hun\\s*gry", false, false},
    {"(o)(r)c|yz", false, false},
    {"^", false, false},
    {"x*", false, false},
};

// Characters of UTF-8 text: every byte that is not a continuation byte starts one.
std::size_t characters(std::string_view t) {
    return static_cast<std::size_t>(std::count_if(
        t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte offset after the first `n` characters.
std::size_t afterCharacters(std::string_view t, std::size_t n) {
    std::size_t at = 0;
    for (; at < t.size(); ++at)
        if ((static_cast<unsigned char>(t[at]) & 0xC0) != 0x80 && n-- == 0)
            break;
    return at;
}

// The plain scan: a 2048-character buffer, one position (a byte of it) per action, every match
// fires.
class ReferenceActions {
public:
    explicit ReferenceActions(const std::vector<Pattern>& patterns) {
        for (const auto& p : patterns) {
            Action a;
            a.SetCaseSensitive(p.caseSensitive);
            a.SetSimple(p.simple);
            a.SetPattern(p.text);
            res.push_back(a.RegExp());
            idx.push_back(2049);
        }
    }
    void Evaluate(std::string t) {
        const std::size_t n = characters(t);
        if (n > 2048)
            t = t.substr(afterCharacters(t, n - 2048));
        const std::size_t dropped = afterCharacters(buffer, characters(t));
        buffer = buffer.substr(dropped) + t;
        for (auto& i : idx)
            i = std::max<std::int64_t>(1, i - static_cast<std::int64_t>(dropped));
        for (std::size_t a = 0; a < res.size(); ++a) {
            while (idx[a] <= static_cast<std::int64_t>(buffer.size())) {
                auto m = res[a].Execute(std::string_view(buffer).substr(idx[a] - 1));
                if (m.Count() == 0)
                    break;
                const auto at = static_cast<std::size_t>(idx[a] - 1) + m.Item(0).FirstIndex;
                const std::size_t step =
                    m.Item(0).Length > 0
                        ? m.Item(0).Length
                        : std::max<std::size_t>(1, afterCharacters(buffer.substr(at), 1));
                idx[a] += static_cast<std::int64_t>(m.Item(0).FirstIndex + step);
                fired.push_back(std::to_string(a) + ":" + m.Item(0).Value);
            }
        }
    }
    std::string buffer = std::string(2048, '\0');
    std::vector<regex::RegExp> res;
    std::vector<std::int64_t> idx;
    std::vector<std::string> fired;
};

std::vector<Pattern> pickPatterns(Lcg& rng) {
    std::vector<Pattern> chosen;
    for (const auto& p : kPatterns)
        if (rng.Next(2) == 0)
            chosen.push_back(p);
    return chosen;
}

TEST(Prefilter, ActionsFireExactlyAsThePlainScan) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Lcg rng{seed};
        std::vector<Pattern> patterns = pickPatterns(rng);
        FakeSession s;
        for (std::size_t a = 0; a < patterns.size(); ++a)
            s.handler.Actions().Add(std::to_string(a), patterns[a].text, std::to_string(a) + ":%0",
                                    patterns[a].caseSensitive, true, patterns[a].simple);
        ReferenceActions reference(patterns);
        for (int chunk = 0; chunk < 30; ++chunk) {
            std::string text = randomText(rng, 1 + rng.Next(chunk % 7 == 6 ? 900 : 60));
            s.handler.Actions().Evaluate(text);
            reference.Evaluate(text);
        }
        ASSERT_EQ(s.sent, reference.fired) << "seed " << seed;
    }
}

TEST(Prefilter, AliasesMatchExactlyAsThePlainSearch) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Lcg rng{seed};
        std::vector<Pattern> patterns = pickPatterns(rng);
        AliasCollection aliases;
        std::vector<Alias> plain(patterns.size());
        for (std::size_t a = 0; a < patterns.size(); ++a) {
            aliases.Add(std::to_string(a), patterns[a].text, std::to_string(a) + ":%0",
                        patterns[a].caseSensitive, true, patterns[a].simple);
            plain[a].SetCaseSensitive(patterns[a].caseSensitive);
            plain[a].SetSimple(patterns[a].simple);
            plain[a].SetPattern(patterns[a].text);
        }
        for (int line = 0; line < 50; ++line) {
            std::string text = randomText(rng, rng.Next(6));
            std::optional<std::string> expected;
            for (std::size_t a = 0; a < plain.size() && !expected; ++a) {
                auto m = plain[a].RegExp().Execute(text);
                if (m.Count())
                    expected =
                        std::to_string(a) + ":" + ToolBox::QuoteParameter('%', m.Item(0).Value);
            }
            ASSERT_EQ(aliases.Evaluate(text), expected) << "seed " << seed << " line " << text;
        }
    }
}

TEST(Prefilter, SubstitutesRewriteExactlyAsThePlainLoop) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Lcg rng{seed};
        std::vector<Pattern> patterns = pickPatterns(rng);
        FakeSession s;
        std::vector<Substitute> plain(patterns.size());
        for (std::size_t a = 0; a < patterns.size(); ++a) {
            s.handler.Substitutes().Add(std::to_string(a), patterns[a].text, "<%0>",
                                        patterns[a].caseSensitive, true, patterns[a].simple);
            plain[a].SetCaseSensitive(patterns[a].caseSensitive);
            plain[a].SetSimple(patterns[a].simple);
            plain[a].SetPattern(patterns[a].text);
        }
        for (int chunk = 0; chunk < 20; ++chunk) {
            std::string text = randomText(rng, rng.Next(40));
            std::string expected = text;
            for (const auto& sub : plain) {
                std::size_t start = 1;
                auto m = sub.RegExp().Execute(expected);
                while (m.Count()) {
                    const auto& match = m.Item(0);
                    std::string r = "<" + match.Value + ">";
                    expected.replace(start - 1 + match.FirstIndex, match.Length, r);
                    start += match.FirstIndex + r.size();
                    if (match.Length == 0 && start <= expected.size())
                        start += afterCharacters(expected.substr(start - 1), 1);
                    if (start > expected.size())
                        break;
                    m = sub.RegExp().Execute(std::string_view(expected).substr(start - 1));
                }
            }
            s.handler.Substitutes().Evaluate(text);
            ASSERT_EQ(text, expected) << "seed " << seed;
        }
    }
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

TEST(Prefilter, RulesBeyondTheFiltersBoundStillMatch) {
    AliasCollection aliases;
    for (int i = 0; i < 600; ++i)
        aliases.Add(std::to_string(i), "^command" + std::to_string(10000 + i) + "$",
                    std::to_string(i), false, true, false);
    EXPECT_EQ(aliases.Evaluate("command10000"), "0");
    EXPECT_EQ(aliases.Evaluate("COMMAND10599"), "599");
    EXPECT_EQ(aliases.Evaluate("command10600"), std::nullopt);
}

}  // namespace
}  // namespace kestrune
