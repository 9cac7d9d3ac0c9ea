// - The session's incoming pipeline (telnet layer, 10 substitutes, terminal, 100 actions) over
//   8 MB of MUD-like text with colour codes in chunks of 1 to 4 KB, as it arrives plain and as
//   it arrives compressed with MCCP2 (each chunk flushed, as a server sends it). The compressed
//   run should reach at least 0.8 times the plain one's throughput.
// - A million hostile negotiation requests (every verb for every option, again and again):
//   consumed in well under a second, with replies bounded by RFC 1143's Q method.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"
#include "core/telnet/TelnetLayer.h"

namespace {

using namespace kestrune;

constexpr std::size_t kCorpusBytes = 8u << 20;

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t Next(std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

const char* const kWords[] = {"the",   "path",  "winds", "north", "through", "dark",
                              "trees", "a",     "cold",  "wind",  "blows",   "from",
                              "east",  "and",   "you",   "see",   "stone",   "walls",
                              "orc",   "troll", "hits",  "gold",  "coins",   "ancient"};

// Server output: sentences, some coloured, CR LF line ends.
const std::string& Corpus() {
    static const std::string corpus = [] {
        std::string s;
        Lcg rng;
        while (s.size() < kCorpusBytes) {
            const std::uint32_t kind = rng.Next(6);
            if (kind == 0) {
                s += "\x1b[1;31m";
            }
            const int words = 6 + static_cast<int>(rng.Next(10));
            for (int i = 0; i < words; ++i) {
                s += (i ? " " : "") + std::string(kWords[rng.Next(24)]);
            }
            s += kind == 0 ? ".\x1b[0m\r\n" : ".\r\n";
            if (kind == 5) {
                s += "You have " + std::to_string(rng.Next(5000)) + " gold coins.\r\n";
            }
        }
        return s;
    }();
    return corpus;
}

std::vector<std::string> PlainChunks() {
    std::vector<std::string> chunks;
    Lcg rng;
    rng.state = 777;
    const std::string& corpus = Corpus();
    for (std::size_t at = 0; at < corpus.size();) {
        const std::size_t n = std::min<std::size_t>(1024 + rng.Next(3073), corpus.size() - at);
        chunks.push_back(corpus.substr(at, n));
        at += n;
    }
    return chunks;
}

// The same chunks as an MCCP2 server sends them: the start marker, then each chunk deflated and
// flushed.
std::vector<std::string> CompressedChunks() {
    std::vector<std::string> chunks = PlainChunks();
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::vector<char> buffer(64 * 1024);
    for (std::string& chunk : chunks) {
        std::string out;
        z.next_in = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_in = static_cast<uInt>(chunk.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, Z_SYNC_FLUSH);
            out.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        chunk = std::move(out);
    }
    deflateEnd(&z);
    chunks.insert(chunks.begin(), "\xff\xfb\x56\xff\xfa\x56\xff\xf0");
    return chunks;
}

void AddRules(Session& session) {
    CommandHandler& handler = session.CmdHandler();
    for (int i = 0; i < 100; ++i) {
        const std::string pattern =
            i % 4 == 0   ? "^You have (\\d+) gold coins\\." + std::string(i % 8 ? "" : "$")
            : i % 4 == 1 ? std::string(kWords[i % 24]) + " " + kWords[(i + 5) % 24] + " " +
                               kWords[(i + 9) % 24]
            : i % 4 == 2 ? "(?:orc|troll) hits (\\w+) " + std::to_string(i)
                         : "^The " + std::string(kWords[i % 24]) + " (\\w+)";
        handler.Actions().Add("a" + std::to_string(i), pattern, "x\r\n", false, true, false);
    }
    const char* const substitutes[][2] = {
        {"orc", "goblin"},      {"troll", "TROLL"},   {"(\\d+) gold", "%1 GOLD"},
        {"ancient", "old"},     {"^The", "A"},        {"north", "NORTH"},
        {"cold wind", "chill"}, {"stone walls", "W"}, {"dark trees", "forest"},
        {"dragon", "DRAGON"},
    };
    int n = 0;
    for (const auto& s : substitutes) {
        handler.Substitutes().Add("s" + std::to_string(n++), s[0], s[1], false, true, false);
    }
}

void Pipeline(benchmark::State& state, bool compressed) {
    const std::vector<std::string> chunks = compressed ? CompressedChunks() : PlainChunks();
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session session;
        AddRules(session);
        session.SetConnectedWithoutSocket([](std::string_view) {});
        state.ResumeTiming();
        for (const std::string& chunk : chunks) {
            shown += session.ReceiveData(chunk).size();
        }
    }
    benchmark::DoNotOptimize(shown);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(Corpus().size()));
}

void PipelinePlain(benchmark::State& state) {
    Pipeline(state, false);
}
void PipelineMccp2(benchmark::State& state) {
    Pipeline(state, true);
}
BENCHMARK(PipelinePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PipelineMccp2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct CountingObserver : TelnetObserver {
    std::size_t bytes = 0;
    std::size_t replies = 0;
    void TelnetSend(std::string_view b) override {
        bytes += b.size();
        ++replies;
    }
};

void HostileNegotiation(benchmark::State& state) {
    // A million requests: each of the four verbs for each of the 256 options, repeated.
    std::string flood;
    constexpr std::size_t kRequests = 1'000'000;
    flood.reserve(kRequests * 3);
    for (std::size_t i = 0; i < kRequests; ++i) {
        flood.push_back('\xff');
        flood.push_back(static_cast<char>(251 + (i / 256) % 4));
        flood.push_back(static_cast<char>(i % 256));
    }
    std::size_t replies = 0;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        TelnetLayer telnet;
        CountingObserver observer;
        telnet.SetObserver(&observer);
        const std::string data = telnet.Receive(flood);
        benchmark::DoNotOptimize(data);
        replies = observer.replies;
        replyBytes = observer.bytes;
    }
    state.counters["replies"] = static_cast<double>(replies);
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRequests));
}
BENCHMARK(HostileNegotiation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
