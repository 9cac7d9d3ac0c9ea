#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/ActionCollection.h"
#include "core/commands/AliasCollection.h"
#include "core/commands/CommandSession.h"
#include "core/commands/MatchCollection.h"
#include "core/commands/SubstituteCollection.h"
#include "core/commands/TimerCollection.h"

namespace kestrune {

// Turns command text into the text that goes to the server: each line is offered to the aliases,
// speedwalk, the repeat form and the script host, and whatever one of them produces is evaluated
// again, up to a nesting limit. Owns the session's rule collections and its script host.
class CommandHandler {
public:
    // Beyond this many nested evaluations the warning fires; beyond kNestingCutOff nothing more
    // is expanded until the next outside call.
    static constexpr std::int32_t kNestingLimit = 50;
    static constexpr std::int32_t kNestingCutOff = 1000;
    static constexpr std::int32_t kNestingTripped = 100000;
    // Nested repeats multiply without nesting deep ("#99 #99 #99 #99 x" is 96 million lines),
    // so one outside call is also bounded in expansions and in the text it keeps; beyond either
    // bound it trips as runaway nesting does.
    static constexpr std::int32_t kExpansionLimit = 10000;
    static constexpr std::size_t kOutputLimit = std::size_t{1} << 20;

    CommandHandler();
    ~CommandHandler();
    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;

    std::string WalkLetters;  // compared without regard to letter case
    bool WalkLettersEnabled = true;

    AliasCollection& Aliases() { return aliases_; }
    ActionCollection& Actions() { return actions_; }
    SubstituteCollection& Substitutes() { return substitutes_; }
    TimerCollection& Timers() { return timers_; }
    CommandScriptHost& Script() { return *script_; }
    // The real script host replaces the one that gives no result; it is initialised with the
    // session when Init has already run.
    void SetScript(std::unique_ptr<CommandScriptHost> host);
    // Plays a built-in sound (2: the warning); the media service's Beep.
    void SetBeep(std::function<void(std::int32_t)> beep) { beep_ = std::move(beep); }

    void Init(CommandSession& CommandSession);

    // `str`: lines separated by CR LF. Outside callers pass resetRecursion true; `matches`
    // is the match of the rule whose command `str` is, inserted for its parameter references.
    std::string EvaluateAlias(const std::string& str, bool resetRecursion,
                              const MatchCollection* matches);

    // "3n2e": each walk letter, count times, each followed by CR LF; no result otherwise.
    std::optional<std::string> SpeedWalk(std::string_view line) const;
    // "#3 text": the text and CR LF three times (at most 99); no result otherwise.
    static std::optional<std::string> RepeatCommand(std::string_view line);

    std::int32_t NestingDepth() const { return nestingDepth_; }

private:
    std::optional<std::string> expandLine(std::string_view part);

    CommandSession* session_ = nullptr;
    AliasCollection aliases_;
    ActionCollection actions_;
    SubstituteCollection substitutes_;
    TimerCollection timers_;
    std::unique_ptr<CommandScriptHost> script_;
    std::function<void(std::int32_t)> beep_;
    std::int32_t nestingDepth_ = 0;
    std::int32_t expansions_ = 0;  // nested calls since the last outside call
    std::size_t kept_ = 0;         // bytes of unexpanded lines since the last outside call
};

}  // namespace kestrune
