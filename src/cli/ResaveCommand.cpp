/*
 * Loads one session file through PrepareSession, the same path the other session commands take,
 * and writes the resulting session to a second file. A failed load returns before the save is
 * reached.
 */
#include <iostream>

#include "base/Error.h"
#include "cli/Commands.h"
#include "cli/SessionOptions.h"
#include "core/session/Session.h"
#include "core/session/SessionFileBinding.h"

namespace kestrune::cli {

namespace {

constexpr const char* kHelp =
    "usage: kestrune-cli resave IN.xml OUT.xml\n"
    "Loads a session file into a fresh session (modules included) and writes it with the\n"
    "session file writer.\n";

}  // namespace

int runResave(const Args& args) {
    // Help is recognised only as the sole argument; with two arguments, both are taken as file
    // names whatever they look like.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kHelp;
        return 0;
    }
    if (args.size() != 2) {
        return fail("give IN.xml and OUT.xml", 2);
    }
    // Loaded as the desktop program opens a file: with its script host, so the modules load.
    Session session;
    SessionOptions options;
    options.sessionFile = args[0];
    if (const int status = PrepareSession(session, options); status != 0) {
        return status;
    }
    try {
        SaveSessionFile(args[1], session);
    } catch (const Error& e) {
        return fail(args[1] + ": " + DescribeError(e.number, e.description));
    }
    return 0;
}

}  // namespace kestrune::cli
