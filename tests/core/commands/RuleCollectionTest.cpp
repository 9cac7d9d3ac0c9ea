/*
 * Exercises the ordered rule lists, where a lower position means higher priority, and the items
 * they hold. Edits go through the collection or through an item's own setters, and name lookup is
 * compared with a linear search after each step of scripted and random sequences. The item tests
 * check how pattern, simple flag and case flag together shape the expression, and what is left in
 * force when a pattern is refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "core/commands/ActionCollection.h"
#include "core/commands/AliasCollection.h"
#include "core/commands/SubstituteCollection.h"

namespace kestrune {
namespace {

// The literal is above the int32_t maximum, so the cast makes it negative, the form in which
// Error::number is compared.
constexpr std::int32_t kRejected = static_cast<std::int32_t>(0x8004000Au);

TEST(RuleCollection, AddUpdatesByExactNameAndKeepsPriority) {
    AliasCollection c;
    c.Add("k", "k", "kill\r\n", false, true, true);
    c.Add("K", "x", "x", false, true, false);
    // The flags after the command are case sensitivity, enabled and simple. "k" exists, so item 0
    // is overwritten in place, while "K" counts as another name and stays at 1.
    c.Add("k", "kk", "kick\r\n", true, false, false);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetIndex("k"), 0);
    EXPECT_EQ(c.GetIndex("K"), 1);
    const Alias& k = c.Item("k");
    EXPECT_EQ(k.Pattern(), "kk");
    EXPECT_EQ(k.Command(), "kick\r\n");
    EXPECT_TRUE(k.CaseSensitive());
    EXPECT_FALSE(k.Enabled());
    EXPECT_FALSE(k.Simple());
}

TEST(RuleCollection, GetIndexByPositionNameOrNothing) {
    AliasCollection c;
    EXPECT_EQ(c.GetIndex(0), -1);
    c.Add("a", "a", "", false, true, false);
    c.Add("b", "b", "", false, true, false);
    EXPECT_EQ(c.GetIndex(1), 1);
    EXPECT_EQ(c.GetIndex(2), -1);  // Count
    EXPECT_EQ(c.GetIndex(-1), -1);
    EXPECT_EQ(c.GetIndex("b"), 1);
    EXPECT_EQ(c.GetIndex("B"), -1);
    EXPECT_EQ(c.GetIndex(CollectionIndex()), -1);
    try {
        c.Item("nope");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number, 9);
    }
    EXPECT_THROW(c.Remove(5), Error);
    EXPECT_THROW(c.Swap(0, "nope"), Error);
}

TEST(RuleCollection, SwapAndRemoveChangePriorities) {
    AliasCollection c;
    c.Add("first", "go", "one\r\n", false, true, false);
    c.Add("second", "go", "two\r\n", false, true, false);
    EXPECT_EQ(c.Evaluate("go"), "one\r\n");
    // Both patterns match "go" and the alias at the lower position answers, so the swap alone
    // changes the result.
    c.Swap(0, 1);
    EXPECT_EQ(c.Evaluate("go"), "two\r\n");
    c.Remove("second");
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Evaluate("go"), "one\r\n");
}

// Lookup by name goes through an index that every change of names or positions must keep in
// step. After each operation of a sequence, GetIndex of every name must agree with a linear
// search for the first item of that name.
void ExpectIndexAgreesWithLinearSearch(const AliasCollection& c, const std::string& after) {
    for (const char* name : {"a", "b", "c", "A", ""}) {
        std::int32_t expected = -1;
        // The loop ends once expected leaves -1, so among equal names the lowest position wins.
        for (std::int32_t i = 0; i < c.Count() && expected < 0; ++i)
            if (c.Item(i).Name() == name)
                expected = i;
        // A failed ASSERT leaves only this helper; the caller's loop goes on.
        ASSERT_EQ(c.GetIndex(name), expected) << "name \"" << name << "\" after " << after;
    }
}

// One step: "+n" Add named n, "-i" Remove position i, "-=n" Remove by name, "<>ij" Swap
// positions i and j, "i=n" write name n through the item at position i.
void Apply(AliasCollection& c, const std::string& op) {
    // "-=" has to be tested before the plain '-', or "-=a" would be read as position '=' - '0',
    // which is 13. Positions are one digit, and an empty name is simply nothing after the prefix.
    if (op[0] == '+')
        c.Add(op.substr(1), "p", "", false, true, false);
    else if (op.rfind("-=", 0) == 0)
        c.Remove(op.substr(2));
    else if (op[0] == '-')
        c.Remove(op[1] - '0');
    else if (op.rfind("<>", 0) == 0)
        c.Swap(op[2] - '0', op[3] - '0');
    else
        c.Item(op[0] - '0').SetName(op.substr(2));
}

TEST(RuleCollection, NameLookupStaysInStepWithEveryChange) {
    // In the second sequence a,b becomes b,b, then b, then c, then c,b: removing the first "b"
    // must leave the lookup pointing at the other one. In the last, "+" finds the item just
    // renamed to the empty name and updates it instead of adding a second.
    const std::vector<std::vector<std::string>> sequences = {
        {"+a", "+b", "+c", "-0", "+a"},             // positions behind a removal move up
        {"+a", "+b", "0=b", "-0", "0=c", "+b"},     // a name made twice, then the first removed
        {"+a", "+b", "1=a", "<>01", "-=a", "-=a"},  // equal names swapped, removed by name
        {"+a", "+b", "+c", "<>02", "<>11", "0=A"},  // swap, swap with itself, case differs
        {"+a", "0=", "+", "+b", "1=a", "0=b"},      // the empty name, a rename back and forth
    };
    for (const auto& sequence : sequences) {
        AliasCollection c;
        std::string done;
        for (const std::string& op : sequence) {
            Apply(c, op);
            done += op + " ";
            ExpectIndexAgreesWithLinearSearch(c, done);
        }
    }
    // And a long random walk over the same operations.
    AliasCollection c;
    // The fixed seed lets a failing step be repeated. The generator wraps modulo 2^32, and next
    // drops the low eight bits because they repeat with short periods.
    std::uint32_t state = 7;
    auto next = [&](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    const char* names[] = {"a", "b", "c", "A", ""};
    for (int step = 0; step < 3000; ++step) {
        const std::uint32_t n = static_cast<std::uint32_t>(c.Count());
        std::string op;
        // Below two items the step is forced to be an add, so next(n) is not asked for a remainder
        // by zero. Draws 3 and 4 both rename, which is what produces duplicate names.
        switch (n < 2 ? 0 : next(5)) {
            case 0:
                op = std::string("+") + names[next(5)];
                break;
            case 1:
                op = "-" + std::to_string(next(n));
                break;
            case 2:
                op = "<>" + std::to_string(next(n)) + std::to_string(next(n));
                break;
            default:
                op = std::to_string(next(n)) + "=" + names[next(5)];
                break;
        }
        // With 9 items an add may still bring 10, at positions 0 to 9. At 10 any other step is
        // turned into a removal, so the count never passes 10.
        if (n > 9 && op[0] != '-')
            op = "-" + std::to_string(next(n));  // positions stay single digits
        Apply(c, op);
        ExpectIndexAgreesWithLinearSearch(c, "random step " + std::to_string(step) + " " + op);
    }
}

TEST(RuleItem, NewItemsAndCommandNormalization) {
    ActionCollection actions;
    // The lone line feed gains a carriage return, while the pair already present is not doubled.
    actions.Add("a", "", "a\nb\r\n", false, true, false);
    const Action& a = actions.Item(0);
    EXPECT_EQ(a.Command(), "a\r\nb\r\n");
    EXPECT_EQ(a.SearchFromIdx(), 2049);
    Alias fresh;
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_FALSE(fresh.CaseSensitive());
    EXPECT_FALSE(fresh.Simple());
    EXPECT_TRUE(fresh.RegExp().IgnoreCase());
    EXPECT_FALSE(fresh.RegExp().Multiline());
    EXPECT_TRUE(Substitute().RegExp().Multiline());
}

TEST(RuleItem, ARejectedPatternKeepsTheOldOneWorking) {
    // A simple pattern is still compiled as an expression, so "(" is refused in both modes and the
    // previous pattern stays in force.
    for (bool simple : {false, true}) {
        Alias a;
        a.SetSimple(simple);
        a.SetPattern("k");
        try {
            a.SetPattern("(");
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.number, kRejected);
            EXPECT_EQ(e.source, "Alias");
        }
        EXPECT_EQ(a.Pattern(), "k");
        EXPECT_EQ(a.Simple(), simple);
        EXPECT_TRUE(a.RegExp().Test("k"));
    }
}

TEST(RuleItem, AddWithARejectedPatternWritesEverythingElse) {
    SubstituteCollection c;
    c.Add("s", "orc", "goblin", false, true, false);
    // The throw does not mean that nothing happened: command and flags are written and only the
    // pattern keeps its old value. For a new name the item stays in the list with an empty
    // pattern.
    EXPECT_THROW(c.Add("s", "[", "troll", true, false, false), Error);
    EXPECT_THROW(c.Add("new", "(?<x>)", "cmd", false, true, false), Error);
    ASSERT_EQ(c.Count(), 2);
    const Substitute& s = c.Item("s");
    EXPECT_EQ(s.Pattern(), "orc");
    EXPECT_EQ(s.Command(), "troll");
    EXPECT_TRUE(s.CaseSensitive());
    EXPECT_FALSE(s.Enabled());
    EXPECT_EQ(c.Item("new").Pattern(), "");
    EXPECT_EQ(c.Item("new").Command(), "cmd");
}

// One pattern run against one text. Any kind but "alias" builds an Action, and in groups nullopt
// is a group that took no part in the match, which differs from an empty one.
struct SimpleCase {
    const char* kind;
    const char* pattern;
    bool simple;
    std::string text;
    bool matches;
    std::string value;
    std::vector<std::optional<std::string>> groups;
};

TEST(RuleItem, SimpleSyntaxAndTheEscapeToken) {
    const std::string esc = "\x1B";
    // A simple alias matches its pattern alone or followed by a space and more text, which lands
    // in the last group; hence "k orc" matches and "kill" does not. The pattern's own groups
    // appear twice: for "a b c d" groups 1 and 2 are unset, 3 and 4 hold "a" and "b", and 5 holds
    // "c d". In both modes \a finds an escape sequence such as ESC[1;31m, while an escaped
    // backslash before the "a" means those two characters literally.
    const SimpleCase cases[] = {
        {"alias", "k", true, "k", true, "k", {std::nullopt}},
        {"alias", "k", true, "k orc", true, "k orc", {std::string("orc")}},
        {"alias", "k", true, "kill", false, "", {}},
        {"alias",
         "(\\w+) (\\w+)",
         true,
         "a b c d",
         true,
         "a b c d",
         {std::nullopt, std::nullopt, std::string("a"), std::string("b"), std::string("c d")}},
        {"action",
         "You are hungry",
         true,
         "Oh. You are hungry now\n",
         true,
         "You are hungry",
         {std::nullopt}},
        {"action", "\\a", true, "x" + esc + "[1;31mred", true, esc + "[1;31m", {std::nullopt}},
        {"action", "\\a", false, "x" + esc + "[1;31mred", true, esc + "[1;31m", {}},
        {"action", "\\\\a", false, "x\\a", true, "\\a", {}},
        {"action", "\\\\a", false, esc + "[1m", false, "", {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RuleItem> item;
        if (std::string(c.kind) == "alias")
            item = std::make_unique<Alias>();
        else
            item = std::make_unique<Action>();
        item->SetSimple(c.simple);
        item->SetPattern(c.pattern);
        auto m = item->RegExp().Execute(c.text);
        ASSERT_EQ(m.Count(), c.matches ? 1u : 0u) << c.pattern << " on " << c.text;
        if (!c.matches)
            continue;
        EXPECT_EQ(m.Item(0).Value, c.value) << c.pattern;
        EXPECT_EQ(m.Item(0).SubMatches, c.groups) << c.pattern;
    }
}

TEST(RuleItem, CaseSensitivityIsTheExpressionsIgnoreCase) {
    Alias a;
    a.SetPattern("^caf\u00E9$");
    EXPECT_TRUE(a.RegExp().Test("CAF\u00C9"));
    // Changing the flag must reach the expression already built, without the pattern being set
    // again. The accented letter shows that case folding goes beyond ASCII.
    a.SetCaseSensitive(true);
    EXPECT_FALSE(a.RegExp().Test("CAF\u00C9"));
    EXPECT_TRUE(a.RegExp().Test("caf\u00E9"));
}

TEST(RuleItem, ActionEditsSkipTextAlreadySeen) {
    Action a;
    auto edits = std::vector<std::function<void()>>{
        [&] { a.SetCommand("x"); },
        [&] { a.SetEnabled(true); },
        [&] { a.SetPattern("b"); },
        [&] { a.SetSimple(true); },
    };
    for (auto& edit : edits) {
        // Moves the index off 2049 before each edit, so that the reset made by that edit is
        // visible.
        a.SetSearchFromIdx(5);
        edit();
        EXPECT_EQ(a.SearchFromIdx(), 2049);
    }
    a.SetSearchFromIdx(5);
    EXPECT_THROW(a.SetPattern(")"), Error);
    EXPECT_EQ(a.SearchFromIdx(), 5);  // a rejected pattern changes nothing
}

}  // namespace
}  // namespace kestrune
