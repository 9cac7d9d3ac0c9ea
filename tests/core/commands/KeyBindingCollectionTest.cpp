#include <gtest/gtest.h>

#include "base/Error.h"
#include "core/commands/KeyBindingCollection.h"

namespace kestrune {
namespace {

TEST(KeyBindings, KeyCombinationNames) {
    struct Case {
        std::int16_t key;
        std::int16_t shift;
        const char* name;
    };
    const Case cases[] = {
        {65, 2, "Ctrl+A"},        {112, 0, "F1"},
        {123, 1, "Shift+F12"},    {97, 0, "Numpad 1"},
        {96, 0, "Numpad 0"},      {46, 0, "Delete"},
        {13, 0, "[13]"},          {65, 8, "????+A"},
        {65, -1, "????+A"},       {48, 3, "Shift+Ctrl+0"},
        {44, 4, "Alt+,"},         {145, 5, "Shift+Alt+Scroll Lock"},
        {107, 6, "Alt+Ctrl+[+]"}, {111, 7, "Shift+Alt+Ctrl+[/]"},
        {33, 0, "PageUp"},        {110, 0, "[110]"},
        {-3, 0, "[-3]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyBindingCollection::GetKeyCombination(c.key, c.shift), c.name) << c.key;
}

TEST(KeyBindings, PairAndPositionAddressing) {
    KeyBindingCollection k;
    k.Add(112, 0, "look\n");
    k.Add(65, 2, "attack");
    k.Add(112, 0, "score\r\n");  // same key and shift: replaced in place
    ASSERT_EQ(k.Count(), 2);
    EXPECT_EQ(k.GetIndex(112, 0), 0);
    EXPECT_EQ(k.GetIndex(65, 2), 1);
    EXPECT_EQ(k.GetIndex(65, 0), -1);
    EXPECT_EQ(k.GetIndex(7, -1), 7);  // a position is given back unchanged
    EXPECT_EQ(k.ItemCommand(112, 0), "score\r\n");
    EXPECT_EQ(k.ItemCommand(1, -1), "attack");
    EXPECT_EQ(k.ItemKeyCombination(1, -1), "Ctrl+A");
    k.SetItemShift(1, -1, 4);
    k.SetItemKeyCode(65, 4, 66);
    k.SetItemCommand(66, 4, "a\nb");
    EXPECT_EQ(k.ItemKeyCombination(66, 4), "Alt+B");
    EXPECT_EQ(k.ItemCommand(66, 4), "a\r\nb");
    k.Add(0, -1, "first\n");  // by position: the binding keeps its key
    EXPECT_EQ(k.ItemKeyCode(0, -1), 112);
    EXPECT_EQ(k.ItemCommand(112, 0), "first\r\n");
    k.Remove(112, 0);
    EXPECT_EQ(k.Count(), 1);
    EXPECT_EQ(k.ItemKeyCode(0, -1), 66);
    try {
        k.ItemCommand(1, 1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number, 9);
    }
    EXPECT_THROW(k.Remove(5, -1), Error);
}

TEST(KeyBindings, StateCopiesEveryBinding) {
    KeyBindingCollection a, b;
    a.Add(112, 0, "look\r\n");
    a.Add(65, 7, "say \u00A3\r\nx");
    b.Add(1, 1, "old");
    b.SetState(a.State());
    EXPECT_EQ(a, b);
    KeyBindingCollection empty;
    b.SetState(empty.State());
    EXPECT_EQ(b.Count(), 0);
}

TEST(KeyBindings, AMalformedStateChangesNothing) {
    KeyBindingCollection k;
    k.Add(112, 0, "look");
    auto good = k.State();
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'n', 'o', 'p', 'e'},
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),
    };
    for (const auto& block : bad) {
        EXPECT_THROW(k.SetState(block), Error);
        EXPECT_EQ(k.Count(), 1);
        EXPECT_EQ(k.ItemCommand(112, 0), "look");
    }
}

}  // namespace
}  // namespace kestrune
