// Rule evaluation as the incoming and outgoing paths use it:
// - 100 enabled actions over 20 MB of MUD-like text handed over in chunks of 1 to 4 KB;
// - 10 substitutes over the same chunks;
// - EvaluateAlias with 200 aliases over typed lines, some of which match.
// Every command that fires is evaluated through the command handler, as a session would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/commands/CommandSession.h"

namespace {

using namespace kestrune;

constexpr std::size_t kCorpusBytes = 20u << 20;

// A small fixed-seed generator, so every run measures the same text.
struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Next(N)];
    }
};

const char* const kNames[] = {"Bob", "Alice", "Grim", "Tarn", "Elowen", "Kessa", "Rhun", "Mira"};
const char* const kMonsters[] = {"orc",  "goblin", "troll",  "kobold", "rat",
                                 "wolf", "spider", "bandit", "ghoul",  "wyvern"};
const char* const kAdjectives[] = {"large",  "small", "angry", "grey", "scarred",
                                   "hungry", "old",   "pale",  "fat",  "swift"};
const char* const kWords[] = {"the",  "path", "winds", "north", "through", "dark", "trees",
                              "a",    "cold", "wind",  "blows", "from",    "east", "and",
                              "you",  "see",  "stone", "walls", "of",      "an",   "ancient",
                              "keep", "moss", "grows", "on",    "every",   "side", "door"};
const char* const kEvents[] = {
    "You are hungry.",
    "You are thirsty.",
    "You feel a little tired.",
    "The sun rises.",
    "It starts to rain.",
    "Your opponent is dead!",
    "You receive 12 experience points.",
    "You need to rest.",
    "Your sword glows.",
};

std::string Sentence(Lcg& rng, int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += ' ';
        s += rng.Pick(kWords);
    }
    return s;
}

std::string Line(Lcg& rng) {
    switch (rng.Next(10)) {
        case 0:
            return std::string(rng.Pick(kNames)) + " tells you '" + Sentence(rng, 5) + "'";
        case 1:
            return std::string("The ") + rng.Pick(kAdjectives) + " " + rng.Pick(kMonsters) +
                   " hits you.";
        case 2:
            return std::string("You hit the ") + rng.Pick(kMonsters) + ".";
        case 3:
            return rng.Pick(kEvents);
        case 4:
            return "You have " + std::to_string(rng.Next(5000)) + " gold coins.";
        case 5:
            return "[HP:" + std::to_string(rng.Next(300)) + " MP:" + std::to_string(rng.Next(200)) +
                   "] >";
        default: {
            std::string s = Sentence(rng, 8 + static_cast<int>(rng.Next(8)));
            s[0] = static_cast<char>(s[0] - 32);
            return s + ".";
        }
    }
}

// Plain text as the terminal returns it: lines ended by LF.
const std::string& Corpus() {
    static const std::string corpus = [] {
        std::string s;
        s.reserve(kCorpusBytes + 200);
        Lcg rng;
        while (s.size() < kCorpusBytes)
            s += Line(rng) + "\n";
        s.resize(kCorpusBytes);
        return s;
    }();
    return corpus;
}

// Chunk lengths of 1 to 4 KB, as a socket hands them over.
const std::vector<std::size_t>& Chunks() {
    static const std::vector<std::size_t> chunks = [] {
        std::vector<std::size_t> sizes;
        Lcg rng;
        rng.state = 777;
        std::size_t total = 0;
        while (total < kCorpusBytes) {
            std::size_t n = 1024 + rng.Next(3073);
            n = std::min(n, kCorpusBytes - total);
            sizes.push_back(n);
            total += n;
        }
        return sizes;
    }();
    return chunks;
}

// A session that evaluates what fires and counts what it would send.
class BenchSession : public CommandSession {
public:
    BenchSession() { handler.Init(*this); }
    void EvaluateCommand(const std::string& command, const MatchCollection* m) override {
        sentBytes += handler.EvaluateAlias(command, true, m).size();
        ++commands;
    }
    void AddToAnsiBuffer(const std::string&) override {}
    CommandHandler& CmdHandler() override { return handler; }

    CommandHandler handler;
    std::size_t sentBytes = 0;
    std::size_t commands = 0;
};

struct RuleSpec {
    std::string pattern;
    std::string command;
    bool simple;
};

// 100 actions: literal phrases, anchored patterns, alternations, about one in ten simple.
std::vector<RuleSpec> ActionSpecs() {
    std::vector<RuleSpec> specs;
    const char* const phrases[] = {
        "You are hungry",    "You are thirsty",         "Your opponent is dead", "You need to rest",
        "It starts to rain", "You feel a little tired", "Your sword glows",      "The sun rises",
        "ancient keep",      "You are stunned",         "You are poisoned",      "A bell rings",
    };
    for (int i = 0; i < 40; ++i) {
        std::string p = phrases[i % 12];
        if (i >= 12)
            p += " " + std::string(kWords[i % 28]);  // mostly phrases that never occur
        specs.push_back({p, "say " + std::to_string(i) + "\r\n", false});
    }
    // Anchored patterns, each a different line shape or speaker.
    for (int i = 0; i < 8; ++i)
        specs.push_back(
            {"^" + std::string(kNames[i]) + " tells you '(.*)'$", "reply %1\r\n", false});
    for (int i = 0; i < 8; ++i)
        specs.push_back(
            {"^" + std::string(kNames[i]) + " (?:waves|bows|smiles)", "wave\r\n", false});
    specs.push_back({"^You have (\\d+) gold coins\\.$", "#2 count %1\r\n", false});
    specs.push_back({"^\\[HP:(\\d+) MP:(\\d+)\\] >", "hp %1\r\n", false});
    specs.push_back({"^You receive (\\d+) experience", "xp %1\r\n", false});
    specs.push_back({"^You are (?:stunned|blind|asleep)", "wake\r\n", false});
    specs.push_back({"^(\\w+) has arrived\\.$", "greet %1\r\n", false});
    specs.push_back({"^(\\w+) leaves (north|south|east|west)\\.$", "follow %2\r\n", false});
    specs.push_back({"^The gate (?:opens|closes)", "look\r\n", false});
    specs.push_back({"^Your (\\w+) breaks!$", "repair %1\r\n", false});
    specs.push_back({"^You cannot see", "light torch\r\n", false});
    for (int i = 0; i < 25; ++i) {
        std::string a = kMonsters[i % 10], b = kMonsters[(i + 3) % 10], c = kMonsters[(i + 7) % 10];
        if (i % 2)
            specs.push_back({"The (?:\\w+ )?(?:" + a + "|" + b + "|" + c + ") (hits|misses) you",
                             "flee\r\n", false});
        else
            specs.push_back(
                {"(?:" + a + "|" + b + ") (?:dies|flees|surrenders)", "loot\r\n", false});
    }
    for (int i = 0; i < 10; ++i)
        specs.push_back({std::string("You hit the ") + kMonsters[i], "kick %1\r\n", true});
    return specs;
}

// 10 substitutes: literal rewrites, a recolouring, a group, an alternation, a simple one.
std::vector<RuleSpec> SubstituteSpecs() {
    return {
        {"orc", "goblin", false},
        {"You are hungry", "\x1B[1;31m%0\x1B[0m", false},
        {"(\\d+) gold coins", "%1 GOLD", false},
        {"(?:troll|wyvern) hits", "MONSTER hits", false},
        {"^\\[HP:", "[Health:", false},
        {"ancient keep", "old castle", false},
        {"tells you", "says to you", false},
        {"A bell rings", "DING", true},
        {"Your sword glows", "GLOW", false},
        {"dragon", "DRAGON", false},
    };
}

void ActionsOverChunks(benchmark::State& state) {
    const std::string& corpus = Corpus();
    const auto& chunks = Chunks();
    std::size_t fired = 0;
    for (auto _ : state) {
        BenchSession s;
        int n = 0;
        for (const auto& spec : ActionSpecs())
            s.handler.Actions().Add("a" + std::to_string(n++), spec.pattern, spec.command, false,
                                    true, spec.simple);
        std::size_t at = 0;
        for (std::size_t len : chunks) {
            s.handler.Actions().Evaluate(corpus.substr(at, len));
            at += len;
        }
        fired = s.commands;
        benchmark::DoNotOptimize(s.sentBytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    state.counters["fired"] = static_cast<double>(fired);
}
BENCHMARK(ActionsOverChunks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void SubstitutesOverChunks(benchmark::State& state) {
    const std::string& corpus = Corpus();
    const auto& chunks = Chunks();
    std::size_t out = 0;
    for (auto _ : state) {
        BenchSession s;
        int n = 0;
        for (const auto& spec : SubstituteSpecs())
            s.handler.Substitutes().Add("s" + std::to_string(n++), spec.pattern, spec.command,
                                        false, true, spec.simple);
        std::size_t at = 0;
        out = 0;
        for (std::size_t len : chunks) {
            std::string chunk = corpus.substr(at, len);
            s.handler.Substitutes().Evaluate(chunk);
            out += chunk.size();
            at += len;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
    state.counters["outMB"] = static_cast<double>(out) / (1 << 20);
}
BENCHMARK(SubstitutesOverChunks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void AliasesPerLine(benchmark::State& state) {
    BenchSession s;
    s.handler.WalkLetters = "nsewud";
    for (int i = 0; i < 200; ++i) {
        std::string name = "a" + std::to_string(i);
        switch (i % 4) {
            case 0:  // simple, as most players write them
                s.handler.Aliases().Add(name, "k" + std::to_string(i), "kill %1\r\n", false, true,
                                        true);
                break;
            case 1:
                s.handler.Aliases().Add(name, "^gt" + std::to_string(i) + " (.*)$",
                                        "tell group %1\r\n", false, true, false);
                break;
            case 2:
                s.handler.Aliases().Add(name, "^(?:ca|cast) " + std::string(kWords[i % 28]) + "$",
                                        "cast '" + std::string(kWords[i % 28]) + "'\r\n", false,
                                        true, false);
                break;
            default:
                s.handler.Aliases().Add(name, "^go" + std::to_string(i) + "$", "3n2e\r\n", false,
                                        true, false);
        }
    }
    std::vector<std::string> lines;
    Lcg rng;
    for (int i = 0; i < 1000; ++i) {
        switch (rng.Next(6)) {
            case 0:
                lines.push_back("k" + std::to_string(rng.Next(50) * 4) + " orc\r\n");
                break;
            case 1:
                lines.push_back("gt" + std::to_string(rng.Next(50) * 4 + 1) + " ready?\r\n");
                break;
            case 2:
                lines.push_back("go" + std::to_string(rng.Next(50) * 4 + 3) + "\r\n");
                break;
            default:
                lines.push_back(Sentence(rng, 3) + "\r\n");  // no alias
        }
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& line : lines)
            bytes += s.handler.EvaluateAlias(line, true, nullptr).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(AliasesPerLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
