#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/regex/RegexService.h"
#include "core/commands/RuleInterfaces.h"

namespace kestrune {

class RuleItem;

// Told of every change of an item's name, after it is made, so that a collection's index of
// names stays in step with names written through the item itself (the rule organizer, scripts).
class RuleNameObserver {
public:
    virtual void NameChanged(const RuleItem& item, const std::string& oldName) = 0;

protected:
    ~RuleNameObserver() = default;
};

// What the three rule kinds share: name, pattern, command, flags and one expression, proved on
// every change of pattern or simple flag.
// Collections hold their rules in shared pointers; objects outside the collection (a script's
// handle on one rule) keep a weak one, so a removed rule is told apart from a new rule that
// happens to be allocated where it was.
class RuleItem : public ICollectionItem, public std::enable_shared_from_this<RuleItem> {
public:
    RuleItem(const RuleItem&) = delete;
    RuleItem& operator=(const RuleItem&) = delete;

    const std::string& Name() const override { return name_; }
    void SetName(const std::string& value) override;
    const std::string& Pattern() const override { return pattern_; }
    void SetPattern(const std::string& value) override { CompilePattern(value, simple_); }
    const std::string& Command() const override { return command_; }
    void SetCommand(const std::string& value) override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool value) override;
    bool CaseSensitive() const override { return !regex_.IgnoreCase(); }
    void SetCaseSensitive(bool value) override;
    bool Simple() const override { return simple_; }
    void SetSimple(bool value) override { CompilePattern(pattern_, value); }

    // The expression in force: the wrapped and translated pattern.
    const regex::RegExp& RegExp() const { return regex_; }
    // Changes whenever what the expression matches changes (pattern, simple flag, letter case).
    std::uint64_t ExpressionVersion() const { return expressionVersion_; }
    // Grows with every change of any item's expression and every change of a collection's
    // order, so a cache over rules can tell in one comparison that nothing changed.
    static std::uint64_t RulesRevision();
    static void NoteRulesChanged();
    // "Alias", "Action" or "Substitute": the source of the errors the item raises.
    virtual const char* ClassName() const = 0;
    virtual std::string WrapSimplePattern(const std::string& p) const = 0;

    // Proves `p` with the simple flag `simple` on the text "Syntax check" and keeps both; on
    // failure rebuilds the previous expression and throws kestrune::Error 0x8004000A.
    void CompilePattern(const std::string& p, bool simple);

    // The collection holding the item, or nullptr once it is removed.
    void SetNameObserver(RuleNameObserver* observer) { nameObserver_ = observer; }

protected:
    explicit RuleItem(bool multiline);
    // An edit that should make the rule look only at text arriving afterwards.
    virtual void Edited() {}

private:
    regex::RegExp buildExpression(const std::string& p, bool simple) const;

    std::string name_;
    std::string pattern_;
    std::string command_;
    bool enabled_ = true;
    bool simple_ = false;
    regex::RegExp regex_;
    std::uint64_t expressionVersion_ = 0;
    RuleNameObserver* nameObserver_ = nullptr;
};

class Alias final : public RuleItem {
public:
    Alias() : RuleItem(false) {}
    const char* ClassName() const override { return "Alias"; }
    // The whole line: the pattern alone, or the pattern, white space and the rest as last group.
    std::string WrapSimplePattern(const std::string& p) const override;
};

class Action final : public RuleItem {
public:
    // One past the end of the action buffer: nothing unsearched is left.
    static constexpr std::int32_t kNothingLeft = 2049;

    Action() : RuleItem(true) {}
    const char* ClassName() const override { return "Action"; }
    std::string WrapSimplePattern(const std::string& p) const override;

    // The 1-based position in the action buffer where this action's next search begins.
    std::int32_t SearchFromIdx() const { return searchFromIdx_; }
    void SetSearchFromIdx(std::int32_t index) { searchFromIdx_ = index; }

private:
    void Edited() override { searchFromIdx_ = kNothingLeft; }

    std::int32_t searchFromIdx_ = kNothingLeft;
};

class Substitute final : public RuleItem {
public:
    Substitute() : RuleItem(true) {}
    const char* ClassName() const override { return "Substitute"; }
    std::string WrapSimplePattern(const std::string& p) const override;
};

}  // namespace kestrune
