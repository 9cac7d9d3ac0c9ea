#pragma once

#include <string>
#include <vector>

#include "core/commands/CommandHandler.h"
#include "core/commands/CommandSession.h"

namespace kestrune::testing {

// A session window without a window: commands are evaluated as the real session does and what
// would be sent is recorded, as are the lines written to the terminal and the sounds played.
class FakeSession : public CommandSession {
public:
    FakeSession() {
        handler.Init(*this);
        handler.SetBeep([this](std::int32_t n) { beeps.push_back(n); });
    }

    void EvaluateCommand(const std::string& command, const MatchCollection* matches) override {
        sent.push_back(handler.EvaluateAlias(command, true, matches));
    }
    void AddToAnsiBuffer(const std::string& text) override { terminal += text; }
    CommandHandler& CmdHandler() override { return handler; }

    CommandHandler handler;
    std::vector<std::string> sent;
    std::string terminal;
    std::vector<std::int32_t> beeps;
};

}  // namespace kestrune::testing
