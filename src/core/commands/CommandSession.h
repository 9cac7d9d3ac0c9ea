#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrune {

class CommandHandler;
class MatchCollection;

// What the command handler and the rules need of their session window, and nothing more: run a
// command as typed, write a line to the terminal, reach the session's command handler.
class CommandSession {
public:
    virtual ~CommandSession() = default;
    // Evaluates through the command handler, echoes and sends (the session's EvaluateCommand).
    virtual void EvaluateCommand(const std::string& command, const MatchCollection* matches) = 0;
    // The terminal's AddToAnsiBuffer: the text is drawn; nothing is sent.
    virtual void AddToAnsiBuffer(const std::string& text) = 0;
    virtual CommandHandler& CmdHandler() = 0;
};

// The script host as the command handler sees it. `Evaluate` offers one line without its line
// break: std::nullopt lets the line pass, any text (also the empty one) replaces it.
class CommandScriptHost {
public:
    virtual ~CommandScriptHost() = default;
    virtual void Init(CommandSession& /*session*/) {}
    virtual std::optional<std::string> Evaluate(const std::string& line,
                                                const MatchCollection* matches) = 0;
    // Calls a module procedure with text arguments when one by that name exists (OnGMCP,
    // OnMSDP, OnPrompt); without a script host nothing happens.
    virtual void RunEvent(const std::string& /*procedure*/,
                          const std::vector<std::string>& /*args*/) {}
};

// Until a session is given its real host: nothing is a script call.
class NoScriptHost : public CommandScriptHost {
public:
    std::optional<std::string> Evaluate(const std::string&, const MatchCollection*) override {
        return std::nullopt;
    }
};

}  // namespace kestrune
