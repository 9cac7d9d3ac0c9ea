#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "MemorySession.h"
#include "core/persistence/SessionFileReader.h"

namespace kestrune::test {
namespace {

const std::string kData = KESTRUNE_TEST_DATA_DIR;

std::vector<std::string> LoadLog(const std::string& xml) {
    const std::string path = TempPath("reader.xml");
    { std::ofstream(path, std::ios::binary) << xml; }
    MemorySession target;
    SessionFileReader().Load(path, target);
    std::remove(path.c_str());
    return target.log;
}

// What every file with no options, colours or terminal still sets.
const std::vector<std::string> kTail = {"apply", "walk on", "default 7"};

std::vector<std::string> With(std::vector<std::string> head,
                              std::vector<std::string> tail = kTail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

struct ReaderCase {
    const char* name;
    std::string body;  // inside <savefile>
    std::vector<std::string> log;
};

class SessionFileReading : public testing::TestWithParam<ReaderCase> {};

TEST_P(SessionFileReading, ReadsEachCase) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(LoadLog("<?xml version=\"1.0\"?>\r\n<savefile>" + c.body + "</savefile>"), c.log);
}

const ReaderCase kCases[] = {
    {"SimpleOnlyOffForLowerCaseNo",
     "<aliases><alias name='a'><pattern simple='No' enabled='YES ' case='yes'>p</pattern>"
     "<event format='strict'>c</event></alias>"
     "<alias name='b'><pattern simple='no'>q</pattern><event format='strict'>d</event></alias>"
     "</aliases>",
     With({"rule 0 [a] [p] [c] case/enabled/simple 111",
           "rule 0 [b] [q] [d] case/enabled/simple 000"})},
    {"NameDefaultsToPattern",
     "<actions><action><pattern format='strict'>You hunger</pattern>"
     "<event format='strict'>eat</event></action></actions>",
     With({"rule 1 [You hunger] [You hunger] [eat] case/enabled/simple 001"})},
    {"EarlierFormAndBlankName",
     "<aliases><alias name='n'>north</alias><alias name='  '>x</alias></aliases>",
     With({"rule 0 [n] [n] [north] case/enabled/simple 011"})},
    {"TidyTextOfNonStrictTexts",
     "<aliases><alias name='two'><pattern>@p@</pattern>"
     "<event>\r\n\t\tone\r\n\t\ttwo\r\n\t</event></alias>"
     "<alias name='spaces'><pattern>x</pattern><event> @say hi @</event></alias>"
     "<alias name='blank'><pattern>y</pattern><event>\t@\r\n</event></alias></aliases>",
     With({"rule 0 [two] [p] [one\r\ntwo\r\n] case/enabled/simple 001",
           "rule 0 [spaces] [x] [ @say hi ] case/enabled/simple 001",
           "rule 0 [blank] [y] [] case/enabled/simple 001"})},
    {"WhiteSpaceOnlyTextsKept",
     "<aliases>\r\n\t<alias name='space'>\r\n\t\t<pattern format='strict'> </pattern>\r\n"
     "\t\t<event format='strict'>\t</event>\r\n\t</alias>\r\n</aliases>\r\n"
     "<actions><action name='tab'><pattern>\t</pattern><event>\r\n\t</event></action></actions>",
     With({"rule 0 [space] [ ] [\t] case/enabled/simple 001",
           "rule 1 [tab] [] [] case/enabled/simple 001"})},
    {"TwoSectionsBothRead",
     "<substitutes><substitute name='1'>a</substitute></substitutes><aliases/>"
     "<substitutes><substitute name='2'>b</substitute></substitutes>",
     With({"rule 2 [1] [1] [a] case/enabled/simple 011",
           "rule 2 [2] [2] [b] case/enabled/simple 011"})},
    {"ModulesThenApplyBeforeEverythingElse",
     "<keybindings><keybind key='Q'>q</keybind></keybindings>"
     "<scripts><file name='m' location='%AppPath%/m.krs' enabled='yes'/><file name='n'/></scripts>",
     {"module [m] [%AppPath%/m.krs] on", "module [n] [] off", "apply", "key 81 0 [q]", "walk on",
      "default 7"}},
    {"KeyForms",
     "<keybindings><keybind ctrl='yes' alt='yes' key='[112]'>\r\n\t\t\t<![CDATA[look\r\n]]>\r\n"
     "\t\t</keybind><keybind key='q'>x</keybind><keybind shift='yes' key='[38]'>u</keybind>"
     "<keybind key=''>skipped</keybind><keybind key='[abc]'>skipped</keybind>"
     "<keybind key='[70000]'>skipped</keybind></keybindings>",
     {"apply", "key 112 6 [look\r\n]", "key 113 0 [x]", "key 38 1 [u]", "walk on", "default 7"}},
    {"OptionsAndConnection",
     "<options><JumpOnKeyPressed value='yes'/><JumpOnOutput value=''/><TabWidth value='4.5'/>"
     "<Connection name='Mud' host='' port='4000'/><WalkLetters value='nsew' enabled='no'/>"
     "</options>",
     {"apply", "walk [nsew]", "walk off", "jumpkey on", "tab 4", "name [Mud]", "host []",
      "port 4000", "default 7"}},
    {"ConnectionWithoutNameIsNotRead",
     "<options><Connection name='' host='h' port='1'/><WalkLetters enabled=' YES'/>"
     "<TabWidth value='x'/></options>",
     {"apply", "walk on", "default 7"}},
    {"Palette",
     "<colors default='16'><color index='1' value='#0000FF'/><color index='16' value='#000000'/>"
     "<color index='2' value='#GG0000'/><color index='3' value='00FF00'/></colors>",
     {"apply", "walk on", "default 7", "color 1 255", "color 3 65280"}},
    {"PaletteDefaultNotANumber", "<colors default='a'/>", {"apply", "walk on", "default 7"}},
    {"AppearanceWithoutChatwindowKeepsLayout",
     "<terminal><font name='' size='x' bold='yes'/></terminal>",
     {"apply", "walk on", "default 7", "font [] 0 bold"}},
    {"Appearance",
     "<terminal><chatwindow bgcolor='FF00FF' fgcolor='zz' height='1102.5'/>"
     "<font name='Mono' size='11'/></terminal>",
     With({}, {"apply", "walk on", "default 7", "font [Mono] 11", "back 16711935",
               "height 1102.500000", "layout"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionFileReading, testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct BrokenFile {
    const char* file;
    std::int32_t number;
    const char* description;  // its start
    std::vector<std::string> logBefore;
};

TEST(SessionFileReaderErrors, BrokenFilesGiveTheirError) {
    const BrokenFile cases[] = {
        {"NoSavefileRoot.xml",
         static_cast<std::int32_t>(0x80040064),
         "The file has no savefile root element.",
         {}},
        {"TruncatedCdata.xml",
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 5: ",
         {}},
        {"Empty.txt", static_cast<std::int32_t>(0x80040065), "XML Parse error.\r\nLine 1: ", {}},
        {"RuleWithoutEvent.xml",
         static_cast<std::int32_t>(0x80040064),
         "The rule 'second' has no event element.",
         {"rule 0 [first] [f] [1] case/enabled/simple 011"}},
        {"RefusedPattern.xml",
         static_cast<std::int32_t>(0x80040064),
         "Syntax error in regexp",
         {"rule 1 [bad] [(] [x] case/enabled/simple 010"}},
        // Declared UTF-8 (or with its byte-order mark) and not UTF-8: refused at the line of the
        // first bad byte, nothing read.
        {"OverlongUtf8Slash.xml",
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 4: invalid UTF-8 sequence",
         {}},
        {"Latin1ByteInUtf8.xml",
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 4: invalid UTF-8 sequence",
         {}},
        {"CutUtf8SequenceAfterBom.xml",
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 4: invalid UTF-8 sequence",
         {}},
        {"DoesNotExist.xml",
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 0: The file could not be opened",
         {}},
        {".",  // a folder opens but cannot be read
         static_cast<std::int32_t>(0x80040065),
         "XML Parse error.\r\nLine 0: The file could not be read",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MemorySession target;
        try {
            SessionFileReader().Load(kData + "/" + c.file, target);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.source, "clsUserSettings");
            EXPECT_EQ(e.description.rfind(c.description, 0), 0u) << e.description;
        }
        // What was read before the failure stays; nothing after it is applied.
        EXPECT_EQ(target.log, c.logBefore);
    }
}

// Content nested far deeper than any stack allows for one frame per level is still read, in
// document order, in both places that gather an element's text.
TEST(SessionFileReaderNesting, DeeplyNestedContentIsRead) {
    constexpr int kDepth = 300'000;
    std::string open;
    std::string close;
    for (int i = 0; i < kDepth; ++i) {
        open += "<b>";
        close += "</b>";
    }
    const std::string nested = "a" + open + "b" + close + "c";
    EXPECT_EQ(LoadLog("<savefile><aliases><alias name='deep'><pattern format='strict'>p</pattern>"
                      "<event format='strict'>" +
                      nested + "</event></alias></aliases><keybindings><keybind key='Q'>" + nested +
                      "</keybind></keybindings></savefile>"),
              (std::vector<std::string>{"rule 0 [deep] [p] [abc] case/enabled/simple 001", "apply",
                                        "key 81 0 [abc]", "walk on", "default 7"}));
}

TEST(SessionFileReaderEncoding, BytesAndUtf8FilesReadAsTheirCharacters) {
    // A file declared UTF-8 (from another editor) is read as declared.
    EXPECT_EQ(
        LoadLog("<?xml version=\"1.0\" encoding=\"UTF-8\"?><savefile><aliases>"
                "<alias name='caf\xc3\xa9'>\xc2\xa3&#233;&#x2603;</alias></aliases></savefile>"),
        With({"rule 0 [caf\u00e9] [caf\u00e9] [\u00a3\u00e9\u2603] case/enabled/simple 011"}));
    // Every character comes back as itself, from UTF-8 and from character references alike: a
    // reference to U+0081 is that control, and characters beyond Windows-1252 and beyond the
    // first plane are kept. (Malformed UTF-8 refuses the file: BrokenFilesGiveTheirError.)
    EXPECT_EQ(LoadLog("<?xml version=\"1.0\" encoding=\"utf-8\"?><savefile><aliases><alias name='"
                      "\xe2\x82\xac\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\x93"
                      "\xe2\x80\x94\xc5\x92\xc5\xb8\xc6\x92'>&#8364;&#x2122;&#x201A;&#x0178;&#x81;"
                      "&#x2603;&#x1F600;"
                      "ab</alias></aliases></savefile>"),
              With({"rule 0 [\u20ac\u2018\u2019\u201c\u201d\u2013\u2014\u0152\u0178\u0192] "
                    "[\u20ac\u2018\u2019\u201c\u201d\u2013\u2014\u0152\u0178\u0192] "
                    "[\u20ac\u2122\u201a\u0178\u0081\u2603\U0001F600"
                    "ab] case/enabled/simple 011"}));
    // A byte-order mark makes a file UTF-8 whatever it declares, or with no declaration at all.
    for (const std::string prolog : {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                     "\xEF\xBB\xBF<?xml version=\"1.0\"?>", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(prolog);
        EXPECT_EQ(LoadLog(prolog + "<savefile><aliases><alias name='caf\xc3\xa9'>\xc2\xa3</alias>"
                                   "</aliases></savefile>"),
                  With({"rule 0 [caf\u00e9] [caf\u00e9] [\u00a3] case/enabled/simple 011"}));
    }
    EXPECT_EQ(LoadLog("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><savefile><aliases>"
                      "<alias name='caf\xe9'>\x80\xa3\x1b[1m\xc0\xaf</alias></aliases></savefile>"),
              // Declared ISO-8859-1, the bytes are Windows-1252 as every version has written them.
              With({"rule 0 [caf\u00e9] [caf\u00e9] [\u20ac\u00a3\x1b[1m\u00c0\u00af] "
                    "case/enabled/simple 011"}));
}

}  // namespace
}  // namespace kestrune::test
