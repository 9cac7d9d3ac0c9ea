#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::cli {

// Each subcommand receives the arguments after its own name and returns the exit status:
// 0 success, 1 failure (one clear line on standard error), 2 usage error.
using Args = std::vector<std::string>;

int runReplay(const Args& args);
int runConnect(const Args& args);
int runEval(const Args& args);
int runResave(const Args& args);
int runScript(const Args& args);

// The subcommand running, named in every error it reports.
void setCommandName(std::string_view name);
// Prints "kestrune-cli: SUBCOMMAND: MESSAGE" (before a subcommand runs, "kestrune-cli: MESSAGE")
// on standard error and returns the status to exit with.
int fail(const std::string& message, int status = 1);

}  // namespace kestrune::cli
