#include "core/commands/CommandHandler.h"

#include <vector>

#include "base/text/Utf.h"
#include "base/text/Utf8Text.h"
#include "core/commands/ToolBox.h"

namespace kestrune {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::int64_t kMaxWalkCount = 100;
constexpr std::int64_t kMaxRepeat = 99;

// "a\r\nb" -> {"a", "b"}; "a\r\n" -> {"a", ""}; "" -> {}.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(kCrLf, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + kCrLf.size();
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

CommandHandler::CommandHandler() : script_(std::make_unique<NoScriptHost>()) {}

CommandHandler::~CommandHandler() = default;

void CommandHandler::SetScript(std::unique_ptr<CommandScriptHost> host) {
    script_ = host ? std::move(host) : std::make_unique<NoScriptHost>();
    if (session_)
        script_->Init(*session_);
}

void CommandHandler::Init(CommandSession& CommandSession) {
    session_ = &CommandSession;
    script_->Init(CommandSession);
    aliases_.Init(CommandSession);
    actions_.Init(CommandSession);
    substitutes_.Init(CommandSession);
    timers_.Init(CommandSession);
}

std::optional<std::string> CommandHandler::expandLine(std::string_view part) {
    std::optional<std::string> r = aliases_.Evaluate(part);
    if (!r && WalkLettersEnabled)
        r = SpeedWalk(part);
    if (!r)
        r = RepeatCommand(part);
    if (!r)
        r = script_->Evaluate(std::string(part), nullptr);
    return r;
}

std::string CommandHandler::EvaluateAlias(const std::string& str, bool resetRecursion,
                                          const MatchCollection* matches) {
    if (resetRecursion) {
        nestingDepth_ = 0;
        expansions_ = 0;
        kept_ = 0;
    } else if (expansions_ <= kExpansionLimit) {
        ++expansions_;
    }
    ++nestingDepth_;
    const std::string inserted = matches ? ToolBox::InsertParameters(str, matches) : str;
    const std::vector<std::string_view> parts = splitLines(inserted);

    // Past the cut-off the counter stays where it is until the next outside call resets it.
    if (nestingDepth_ > kNestingCutOff)
        return {};
    if (nestingDepth_ > kNestingLimit || expansions_ > kExpansionLimit || kept_ > kOutputLimit) {
        nestingDepth_ = kNestingTripped;
        if (session_)
            session_->AddToAnsiBuffer("#Warning: infinite recursion.\r\n");
        if (beep_)
            beep_(2);
        return {};
    }

    std::string joined;
    joined.reserve(inserted.size() + 2);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (std::optional<std::string> r = expandLine(parts[i])) {
            // The expansion replaces the line together with its line break.
            ToolBox::AppendUnescaped(joined, EvaluateAlias(*r, false, nullptr));
        } else {
            // Unescaped before its CR LF comes back, so a final backslash cannot pair with the CR.
            ToolBox::AppendUnescaped(joined, parts[i]);
            kept_ += parts[i].size() + kCrLf.size();
            if (i + 1 < parts.size())
                joined += kCrLf;
        }
    }
    --nestingDepth_;
    return joined;
}

std::optional<std::string> CommandHandler::SpeedWalk(std::string_view line) const {
    // Without walk letters every line fails at its first letter or ends in digits.
    if (WalkLetters.empty())
        return std::nullopt;
    auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    auto last = line.find_last_not_of(' ');
    std::string_view walk = line.substr(first, last - first + 1);
    if (walk.size() < 2)
        return std::nullopt;
    // Character by character: a walk letter may be any character, compared in either case.
    const std::u32string letters = text::FoldCaseUtf32(WalkLetters);
    std::string out;
    std::int64_t count = -1;  // -1: no pending digits
    const auto* p = reinterpret_cast<const unsigned char*>(walk.data());
    const auto* end = p + walk.size();
    while (p < end) {
        const text::Utf8Step step = text::DecodeUtf8Step(p, end);
        p += step.length;
        const char32_t c = text::FoldCase(step.codePoint);
        if (c >= '0' && c <= '9') {
            count = (count < 0 ? 0 : count) * 10 + static_cast<std::int64_t>(c - '0');
            if (count > kMaxWalkCount)
                count = kMaxWalkCount + 1;  // stays too large, never wraps
            continue;
        }
        if (letters.find(c) == std::u32string::npos)
            return std::nullopt;
        std::int64_t n = count < 0 ? 1 : count;
        if (n > kMaxWalkCount)
            return std::nullopt;
        std::string letter;
        text::AppendUtf8(letter, c);
        for (std::int64_t k = 0; k < n; ++k) {
            out += letter;
            out += kCrLf;
        }
        count = -1;
    }
    if (count >= 0 || out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> CommandHandler::RepeatCommand(std::string_view line) {
    if (line.empty() || line[0] != '#')
        return std::nullopt;
    auto space = line.find(' ');
    if (space == std::string_view::npos || space < 2)
        return std::nullopt;
    std::int64_t n = 0;
    for (std::size_t i = 1; i < space; ++i) {
        if (!isDigit(line[i]))
            return std::nullopt;
        n = n * 10 + (line[i] - '0');
        if (n > kMaxRepeat)
            return std::nullopt;
    }
    std::string one(line.substr(space + 1));
    one += kCrLf;
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k)
        out += one;
    return out;
}

}  // namespace kestrune
