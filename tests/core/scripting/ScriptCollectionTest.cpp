#include "ScriptFixture.h"
#include "base/Error.h"
#include "base/text/Convert.h"
#include "core/scripting/ScriptCollection.h"
#include "vbscript/Dispatch.h"

namespace kestrune::test {
namespace {

namespace vbs = kestrune::vbscript;

using ModulesTest = ScriptFixture;

std::vector<std::string> Names(const ScriptCollection& s) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < s.Count(); ++i)
        names.push_back(s.ItemName(vbs::Variant(i)));
    return names;
}

// An object whose default member is a text, as a list row of the script manager is.
class Row : public vbs::Dispatch {
public:
    explicit Row(std::u16string text) : text_(std::move(text)) {}
    vbs::DispId memberId(std::u16string_view) override { return vbs::kUnknownMember; }
    vbs::Variant invoke(vbs::DispId id, vbs::InvokeKind, vbs::Args&) override {
        if (id != vbs::kDefaultMember)
            vbs::raiseError(vbs::errors::kNoSuchMember);
        return vbs::Variant(text_);
    }

private:
    std::u16string text_;
};

TEST(ScriptCollectionTest, AddReplacesANameInAnyCaseAndMovesItToTheEnd) {
    ScriptCollection s;
    s.Add("Combat", "a.krs", true);
    s.Add("Travel", "b.krs", true);
    s.Add("COMBAT", "c.krs", false);
    EXPECT_EQ(Names(s), (std::vector<std::string>{"Travel", "COMBAT"}));
    EXPECT_EQ(s.ItemFileName(vbs::Variant(u"combat")), "c.krs");
    s.Remove(vbs::Variant(u"nothing"));
    s.Remove(vbs::Variant(7));
    EXPECT_EQ(s.Count(), 2);
    s.Remove(vbs::Variant(u"travel"));
    EXPECT_EQ(Names(s), (std::vector<std::string>{"COMBAT"}));
}

TEST(ScriptCollectionTest, IndexVariantsResolveByKind) {
    ScriptCollection s;
    s.Add("one", "1.krs", true);
    s.Add("two", "2.krs", true);
    struct Case {
        vbs::Variant index;
        std::int32_t expected;
    };
    const Case cases[] = {
        {vbs::Variant(std::uint8_t{1}), 1},
        {vbs::Variant(std::int16_t{0}), 0},
        {vbs::Variant(std::int32_t{42}), 42},  // positions are not range-checked
        {vbs::Variant(u"TWO"), 1},
        {vbs::Variant(u"three"), -1},
        {vbs::Variant(vbs::makeRef<Row>(u"Two")), 1},
        {vbs::Variant(1.0), -1},
        {vbs::Variant(), -1},
        {vbs::Variant::nothing(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.GetIndex(c.index), c.expected) << text::Utf16ToUtf8(vbs::typeName(c.index));
    EXPECT_THROW(s.ItemName(vbs::Variant(42)), Error);
    EXPECT_THROW(s.SetItemEnabled(vbs::Variant(u"three"), false), Error);
}

TEST(ScriptCollectionTest, StateRoundTripsTheWholeList) {
    ScriptCollection s;
    s.Add("one", "%AppPath%\\1.krs", true);
    s.Add("", "2.krs", false);
    s.Add("three", "", true);
    ScriptCollection copy;
    copy.Add("old", "old.krs", true);
    copy.SetState(s.State());
    ASSERT_EQ(copy.Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        const vbs::Variant at(i);
        EXPECT_EQ(copy.ItemName(at), s.ItemName(at));
        EXPECT_EQ(copy.ItemFileName(at), s.ItemFileName(at));
        EXPECT_EQ(copy.ItemEnabled(at), s.ItemEnabled(at));
    }
    EXPECT_THROW(copy.SetState({0xFF}), Error);
    EXPECT_EQ(copy.Count(), 3);
}

TEST_F(ModulesTest, LoadScriptReadsEnabledModulesAndSwitchesOffMissingOnes) {
    ScriptCollection& s = host->Scripts();
    const std::string code = "Sub x\r\nEnd Sub\r\n\u00A3";
    WriteFile("app.krs", code);
    session.SetApplicationFolder(dir.string());
    s.Add("app", "%AppPath%\\app.krs", true);
    s.Add("off", "%AppPath%\\app.krs", false);
    s.Add("gone", (dir / "gone.krs").string(), true);
    s.Add("nofile", "%SessionPath%\\app.krs", true);  // no session file: the token is empty
    s.Add("folder", dir.string(), true);

    EXPECT_EQ(s.LoadScript(vbs::Variant(u"app")), code);
    EXPECT_EQ(s.LoadScript(vbs::Variant(u"off")), "");
    EXPECT_FALSE(s.ItemEnabled(vbs::Variant(u"off")));
    for (const char16_t* name : {u"gone", u"nofile", u"folder"}) {
        EXPECT_EQ(s.LoadScript(vbs::Variant(name)), "");
        EXPECT_FALSE(s.ItemEnabled(vbs::Variant(name))) << text::Utf16ToUtf8(name);
    }
    EXPECT_EQ(s.LoadScript(vbs::Variant(u"unknown")), "");
    EXPECT_TRUE(s.ItemEnabled(vbs::Variant(u"app")));

    // UTF-8 files come as they are (without the byte-order mark); a file of the original
    // platform's single-byte code page is read in it.
    s.Add("utf8", WriteFile("utf8.krs", "\xEF\xBB\xBFx = \"\xC2\xA3\xE2\x82\xAC\xE2\x98\x83\""),
          true);
    EXPECT_EQ(s.LoadScript(vbs::Variant(u"utf8")), "x = \"\u00A3\u20AC\u2603\"");
    s.Add("cp1252", WriteFile("cp1252.krs", "x = \"\xA3\x80\""), true);
    EXPECT_EQ(s.LoadScript(vbs::Variant(u"cp1252")), "x = \"\u00A3\u20AC\"");

    session.FileName = (dir / "session.xml").string();
    s.SetItemEnabled(vbs::Variant(u"nofile"), true);
    EXPECT_EQ(s.LoadScript(vbs::Variant(u"nofile")), code);
}

TEST_F(ModulesTest, UnreadableModuleIsSwitchedOffAndTheOthersStillLoad) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = WriteFile("locked.krs", "x = 1\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    host->AddModule("locked", path, true);
    AddModule("fine", "Sub fine\r\nEnd Sub\r\n");
    host->ApplyChanges();
    EXPECT_FALSE(host->Module(0).enabled);
    EXPECT_TRUE(host->HasProcedure(u"fine"));
}

}  // namespace
}  // namespace kestrune::test
