#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "core/commands/CommandHandler.h"
#include "core/commands/KeyBindingCollection.h"
#include "core/persistence/SessionFileReader.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"

#ifdef KESTRUNE_BENCH_PIPELINE
#include "support/ScriptedServer.h"
#endif

namespace {

using namespace kestrune;

std::string TempFile(const std::string& name) {
    return "/tmp/kestrune-bench-" + std::to_string(::getpid()) + "-" + name;
}

// 5,000 rules of each kind and 500 key bindings, with the escaping and multi-line commands that
// real files carry.
void FillLargeSession(Session& session) {
    CommandHandler& cmd = session.CmdHandler();
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        cmd.Aliases().Add("alias" + n, "a" + n, "say <" + n + "> & more\r\nlook\r\n", false, true,
                          i % 2 == 0);
        cmd.Actions().Add("action" + n, "^You see (\\w+) number " + n + "$", "get %1\r\n",
                          i % 3 == 0, true, false);
        cmd.Substitutes().Add("subst" + n, "word" + n, "\x1b[1;31mword" + n + "\x1b[0m", false,
                              i % 5 != 0, false);
    }
    for (int i = 0; i < 500; ++i) {
        session.KeyBindings().Add(static_cast<std::int16_t>(1000 + i),
                                  static_cast<std::int16_t>(i % 8),
                                  "cast spell " + std::to_string(i) + "\r\n");
    }
}

void BM_SaveSessionFile(benchmark::State& state) {
    Session session;
    FillLargeSession(session);
    const std::string path = TempFile("save.xml");
    for (auto _ : state) {
        SaveSessionFile(path, session);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveSessionFile)->Unit(benchmark::kMillisecond);

// 10,000 aliases, each with its own pattern, as a player's big alias file holds them.
void FillManyAliases(Session& session) {
    CommandHandler& cmd = session.CmdHandler();
    for (int i = 0; i < 10000; ++i) {
        const std::string n = std::to_string(i);
        cmd.Aliases().Add("alias" + n, "^go" + n + " (\\w+)$", "say <" + n + "> %1\r\n", false,
                          true, false);
    }
}

// Resident memory of this process, in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Argument 0: 5,000 rules of each kind and 500 key bindings; 1: 10,000 aliases. Counters, in MB:
// the resident memory the load adds to an empty session (right after it, and once the memory the
// parse gave back is returned to the system) and the heap the loaded rules hold.
void BM_LoadSessionFile(benchmark::State& state) {
    const std::string path = TempFile("load.xml");
    {
        Session session;
        if (state.range(0) == 0) {
            FillLargeSession(session);
        } else {
            FillManyAliases(session);
        }
        SaveSessionFile(path, session);
    }
    double residentAdded = 0;
    double residentKept = 0;
    double heapAdded = 0;
    for (auto _ : state) {
        // A fresh session each time, as the program opens a file; making it and throwing it
        // away (thousands of compiled patterns) are not part of the load.
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        session->CmdHandler();
        ::malloc_trim(0);
        const double residentBefore = ResidentBytes();
        const double heapBefore = HeapInUse();
        state.ResumeTiming();
        LoadSessionFile(path, *session);
        benchmark::DoNotOptimize(session->CmdHandler().Actions().Count());
        state.PauseTiming();
        residentAdded = std::max(residentAdded, ResidentBytes() - residentBefore);
        heapAdded = std::max(heapAdded, HeapInUse() - heapBefore);
        ::malloc_trim(0);  // what the parse used and gave back
        residentKept = std::max(residentKept, ResidentBytes() - residentBefore);
        session.reset();
        state.ResumeTiming();
    }
    state.counters["rss_added_MB"] = residentAdded / 1e6;
    state.counters["rss_kept_MB"] = residentKept / 1e6;
    state.counters["heap_added_MB"] = heapAdded / 1e6;
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadSessionFile)->ArgName("aliases10k")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The file layer alone: parsing and reading every value, into a target that keeps nothing.
class DiscardingTarget : public SessionFileTarget {
public:
    std::size_t bytes = 0;
    void AddRule(RuleKind, const SessionFileRule& rule) override {
        bytes += rule.command.size() + rule.pattern.size();
    }
    void AddModule(const SessionFileModule&) override {}
    void ApplyScriptChanges() override {}
    void AddKeyBinding(const SessionFileKeyBinding& binding) override {
        bytes += binding.command.size();
    }
    void SetWalkLetters(const std::string&) override {}
    void SetWalkLettersEnabled(bool) override {}
    void SetJumpOnKeyPressed(bool) override {}
    void SetJumpOnOutput(bool) override {}
    void SetTabWidth(std::int32_t) override {}
    void SetSessionName(const std::string&) override {}
    void SetHost(const std::string&) override {}
    void SetPort(std::int32_t) override {}
    void SetDefaultColor(std::int32_t) override {}
    void SetColor(int, std::uint32_t) override {}
    void SetFont(const std::string&, std::int16_t, bool) override {}
    void SetCmdBoxBackColor(std::uint32_t) override {}
    void SetCmdBoxForeColor(std::uint32_t) override {}
    void SetCmdBoxHeight(double) override {}
    void UpdateLayout() override {}
};

void BM_ReadSessionFileOnly(benchmark::State& state) {
    const std::string path = TempFile("read.xml");
    {
        Session session;
        FillLargeSession(session);
        SaveSessionFile(path, session);
    }
    for (auto _ : state) {
        DiscardingTarget target;
        SessionFileReader().Load(path, target);
        benchmark::DoNotOptimize(target.bytes);
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSessionFileOnly)->Unit(benchmark::kMillisecond);

#ifdef KESTRUNE_BENCH_PIPELINE

constexpr const char* kFloodEnd = "The flood is over.";
constexpr const char* kFloodDone = "flood done\r\n";
constexpr const char* kFired = "get gold\r\n";

std::size_t Occurrences(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

// Colour-dense MUD output: several colour changes per line, a prompt now and then; it ends with
// a line of its own that one action answers, so the server knows when every command has come.
std::string Corpus(std::size_t bytes) {
    const char* lines[] = {
        "\x1b[1;32mA goblin\x1b[0m hits you \x1b[1;31m[12]\x1b[0m with its "
        "\x1b[33mrusty dagger\x1b[0m.\r\n",
        "\x1b[36mThe Market Square\x1b[0m \x1b[37m(\x1b[1;37mN\x1b[0;37m, "
        "\x1b[1;37mE\x1b[0;37m, \x1b[1;37mS\x1b[0;37m)\x1b[0m\r\n",
        "You see \x1b[1;33mgold\x1b[0m number 17 lying here, next to a "
        "\x1b[35mwand\x1b[0m.\r\n",
        "\x1b[0;34m<\x1b[1;34m120hp \x1b[0;32m88mp "
        "\x1b[0;33m45mv\x1b[0;34m>\x1b[0m \r\n",
        "\x1b[1;35mMerlin tells you\x1b[0m '\x1b[1;37mmeet me at the "
        "\x1b[4mtemple\x1b[0m'\r\n",
    };
    std::string corpus;
    corpus.reserve(bytes + 200);
    for (std::size_t i = 0; corpus.size() < bytes; ++i) {
        corpus += lines[i % 5];
    }
    corpus.resize(bytes);
    corpus += std::string("\r\n") + kFloodEnd + "\r\n";
    return corpus;
}

// 100 actions and 10 substitutes, as a player's session file would hold them.
std::string PipelineSessionFile() {
    Session session;
    CommandHandler& cmd = session.CmdHandler();
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        // Action 0 fires on every "You see" line, action 1 once on the flood's last line; the
        // others never match but are searched all the same.
        std::string pattern = "^(\\w+) whispers secret " + n;
        std::string command = "get %1\r\n";
        if (i == 0) {
            pattern = "You see (\\w+) number 17";
        } else if (i == 1) {
            pattern = "^" + std::string(kFloodEnd);
            command = kFloodDone;
        }
        cmd.Actions().Add("action" + n, pattern, command, false, true, false);
    }
    const char* subst[] = {"goblin", "dagger", "Market", "wand", "temple",
                           "Merlin", "gold",   "lying",  "next", "meet"};
    for (int i = 0; i < 10; ++i) {
        cmd.Substitutes().Add(std::string("s") + subst[i], subst[i],
                              std::string("\x1b[1m") + subst[i] + "\x1b[0m", false, true, false);
    }
    const std::string path = TempFile("pipeline.xml");
    SaveSessionFile(path, session);
    return path;
}

// CPU seconds of kestrune-cli connect from start to the server's close, for 20 MB; argument 1 loads
// the session file with 100 actions and 10 substitutes, 0 runs without rules. With the rules the
// counters say how many matches fired (commands the server received) of how many the text holds.
void BM_CliConnectPipeline(benchmark::State& state) {
    const std::size_t bytes = 20u << 20;
    const std::string corpus = Corpus(bytes);
    const bool withRules = state.range(0) != 0;
    const std::string sessionFile = withRules ? PipelineSessionFile() : std::string();
    double fired = 0;
    for (auto _ : state) {
        test::ScriptedServer server;
        server.Send(corpus);
        if (withRules) {
            server.Expect(kFloodDone);
        }
        server.Close();
        server.Start(std::chrono::seconds(120));
        const std::string port = std::to_string(server.port());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            if (withRules) {
                ::execl(KESTRUNE_CLI, "kestrune-cli", "connect", "--session", sessionFile.c_str(),
                        "127.0.0.1", port.c_str(), static_cast<char*>(nullptr));
            } else {
                ::execl(KESTRUNE_CLI, "kestrune-cli", "connect", "127.0.0.1", port.c_str(),
                        static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("kestrune-cli connect failed");
            break;
        }
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(cpu);
        if (!server.Failure().empty()) {
            state.SkipWithError(server.Failure().c_str());
            break;
        }
        fired = static_cast<double>(Occurrences(server.Received(), kFired));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    if (withRules) {
        state.counters["fired"] = fired;
        // Every "You see" line that arrived whole.
        state.counters["matches"] =
            static_cast<double>(Occurrences(corpus, "You see \x1b[1;33mgold\x1b[0m number 17"));
        std::remove(sessionFile.c_str());
    }
}
BENCHMARK(BM_CliConnectPipeline)
    ->ArgName("rules")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
