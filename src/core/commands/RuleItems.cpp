#include "core/commands/RuleItems.h"

#include <atomic>
#include <utility>

#include "base/Error.h"
#include "core/commands/ToolBox.h"

namespace kestrune {

namespace {

constexpr std::int32_t kRejectedPattern = 10;  // 0x8004000A

// Actions and substitutes search inside a text: the pattern, optionally followed by white space
// and the rest of its line.
std::string wrapUnanchored(const std::string& p) {
    return "(?:" + p + "|" + p + "\\s+([^\\n]*))";
}

std::atomic<std::uint64_t> revision{0};

// Unique across all items, so a filter keyed on it never mistakes a new item for an old one.
std::uint64_t nextExpressionVersion() {
    return ++revision;
}

}  // namespace

std::uint64_t RuleItem::RulesRevision() {
    return revision.load(std::memory_order_relaxed);
}

void RuleItem::NoteRulesChanged() {
    ++revision;
}

RuleItem::RuleItem(bool multiline) {
    regex_.SetGlobal(false);
    regex_.SetIgnoreCase(true);
    regex_.SetMultiline(multiline);
    expressionVersion_ = nextExpressionVersion();
}

void RuleItem::SetName(const std::string& value) {
    if (value == name_)
        return;
    std::string oldName = std::exchange(name_, value);
    if (nameObserver_)
        nameObserver_->NameChanged(*this, oldName);
}

void RuleItem::SetCommand(const std::string& value) {
    command_ = ToolBox::NormalizeLineBreaks(value);
    Edited();
}

void RuleItem::SetEnabled(bool value) {
    enabled_ = value;
    Edited();
}

void RuleItem::SetCaseSensitive(bool value) {
    regex_.SetIgnoreCase(!value);
    expressionVersion_ = nextExpressionVersion();
}

regex::RegExp RuleItem::buildExpression(const std::string& p, bool simple) const {
    regex::RegExp re = regex_;
    re.SetPattern(ToolBox::TranslatePattern(simple ? WrapSimplePattern(p) : p));
    return re;
}

void RuleItem::CompilePattern(const std::string& p, bool simple) {
    regex::RegExp candidate = buildExpression(p, simple);
    try {
        candidate.Execute("Syntax check");
    } catch (const regex::RegexError& e) {
        // regex_ still holds the previous expression: the rule keeps working as before.
        throw Error(errorNumber(kRejectedPattern),
                    std::string("Syntax error in regexp: ") + e.what(), ClassName());
    }
    regex_ = std::move(candidate);
    pattern_ = p;
    simple_ = simple;
    expressionVersion_ = nextExpressionVersion();
    Edited();
}

std::string Alias::WrapSimplePattern(const std::string& p) const {
    return "^(?:" + p + "|" + p + "\\s+(.*))$";
}

std::string Action::WrapSimplePattern(const std::string& p) const {
    return wrapUnanchored(p);
}

std::string Substitute::WrapSimplePattern(const std::string& p) const {
    return wrapUnanchored(p);
}

}  // namespace kestrune
