#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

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

void BM_LoadSessionFile(benchmark::State& state) {
    const std::string path = TempFile("load.xml");
    {
        Session session;
        FillLargeSession(session);
        SaveSessionFile(path, session);
    }
    for (auto _ : state) {
        // A fresh session each time, as the program opens a file; making it and throwing it
        // away (thousands of compiled patterns) are not part of the load.
        state.PauseTiming();
        auto session = std::make_unique<Session>();
        session->CmdHandler();
        state.ResumeTiming();
        LoadSessionFile(path, *session);
        benchmark::DoNotOptimize(session->CmdHandler().Actions().Count());
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadSessionFile)->Unit(benchmark::kMillisecond);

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

// Colour-dense MUD output: several colour changes per line, a prompt now and then.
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
    return corpus;
}

// 100 actions and 10 substitutes, as a player's session file would hold them.
std::string PipelineSessionFile() {
    Session session;
    CommandHandler& cmd = session.CmdHandler();
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        cmd.Actions().Add("action" + n,
                          i == 0 ? "You see (\\w+) number 17" : "^(\\w+) whispers secret " + n,
                          "get %1\r\n", false, true, false);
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
// the session file with 100 actions and 10 substitutes, 0 runs without rules.
void BM_CliConnectPipeline(benchmark::State& state) {
    const std::size_t bytes = 20u << 20;
    const std::string corpus = Corpus(bytes);
    const bool withRules = state.range(0) != 0;
    const std::string sessionFile = withRules ? PipelineSessionFile() : std::string();
    for (auto _ : state) {
        test::ScriptedServer server;
        server.Send(corpus).Close();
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    if (withRules) {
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
