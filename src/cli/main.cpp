#include <cstdio>
#include <iostream>
#include <string_view>

#include "cli/Commands.h"

namespace kestrune::cli {

namespace {

std::string_view commandName;

}  // namespace

void setCommandName(std::string_view name) {
    commandName = name;
}

int fail(const std::string& message, int status) {
    std::cerr << "kestrune-cli: ";
    if (!commandName.empty()) {
        std::cerr << commandName << ": ";
    }
    std::cerr << message << '\n';
    return status;
}

namespace {

struct Subcommand {
    std::string_view name;
    int (*run)(const Args&);
    std::string_view synopsis;
};

constexpr Subcommand kSubcommands[] = {
    {"replay", runReplay,
     "replay  [--session FILE.xml] [--size COLSxROWS] [--encoding ENC] [--dump LIST] CHUNK..."},
    {"connect", runConnect,
     "connect [--session FILE.xml] [--size COLSxROWS] [--encoding ENC] [--tls]\n"
     "                       [--accept-fingerprint SHA256] [--log FILE] [HOST PORT]"},
    {"eval", runEval, "eval    [--session FILE.xml] TEXT..."},
    {"resave", runResave, "resave  IN.xml OUT.xml"},
    {"script", runScript, "script  FILE.vbs [ARG...]"},
};

void printUsage(std::FILE* out) {
    std::fputs("usage:\n", out);
    for (const auto& sub : kSubcommands) {
        std::fprintf(out, "  kestrune-cli %.*s\n", static_cast<int>(sub.synopsis.size()),
                     sub.synopsis.data());
    }
    std::fputs("  kestrune-cli --help | --version\n", out);
}

}  // namespace
}  // namespace kestrune::cli

int main(int argc, char* argv[]) {
    using namespace kestrune::cli;
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::puts("kestrune-cli " KESTRUNE_VERSION);
        return 0;
    }
    for (const auto& sub : kSubcommands) {
        if (sub.name == name) {
            setCommandName(sub.name);
            return sub.run(Args(argv + 2, argv + argc));
        }
    }
    fail("unknown subcommand '" + std::string(name) + "'", 2);
    printUsage(stderr);
    return 2;
}
