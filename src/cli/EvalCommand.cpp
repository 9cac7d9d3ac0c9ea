/*
 * Evaluates each TEXT through the command handler of one session that all of them share, in the
 * order given, and prints each result escaped on its own line. The session is fully prepared
 * before the first evaluation.
 */
#include <cstdio>
#include <iostream>

#include "cli/Commands.h"
#include "cli/ReplayDump.h"
#include "cli/SessionOptions.h"
#include "core/commands/CommandHandler.h"
#include "core/session/Session.h"

namespace kestrune::cli {

namespace {

constexpr const char* kHelp =
    "usage: kestrune-cli eval [--session FILE.xml] TEXT...\n"
    "Prints, escaped and one line each, what the session's command evaluation returns for each\n"
    "TEXT followed by CR LF, as the command box would hand it over.\n";

}  // namespace

int runEval(const Args& args) {
    SessionOptions options;
    std::vector<std::string> texts;
    // Here 0 already ends the run (help was printed) and -1 means go on, whereas PrepareSession
    // below uses 0 for success.
    if (const int status = ParseSessionOptions(args, kHelp, options, texts); status >= 0) {
        return status;
    }
    if (texts.empty()) {
        return fail("no TEXT given", 2);
    }
    Session session;
    if (const int status = PrepareSession(session, options); status != 0) {
        return status;
    }
    for (const auto& text : texts) {
        const std::string result = session.CmdHandler().EvaluateAlias(text + "\r\n", true, nullptr);
        std::cout << EscapeBytes(result) << '\n';
    }
    return 0;
}

}  // namespace kestrune::cli
