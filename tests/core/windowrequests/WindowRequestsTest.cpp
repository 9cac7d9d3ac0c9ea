/*
 * Checks how Session's edit and options requests travel from a script line, or a direct C++ call,
 * to the observer set on the session. A recording observer turns the calls it gets into strings,
 * so a test compares their order and arguments in one step. Each observer is a local of its test
 * while the session belongs to the fixture, so it is detached before the test body ends.
 */
#include <string>
#include <vector>

#include "../scripting/ScriptFixture.h"
#include "base/Error.h"

namespace kestrune::test {
namespace {

class RecordingWindow : public SessionObserver {
public:
    void CopyRequested() override { calls.emplace_back("copy"); }
    void CutRequested() override { calls.emplace_back("cut"); }
    void PasteRequested() override { calls.emplace_back("paste"); }
    void OptionsRequested(std::int32_t page) override {
        calls.push_back("options " + std::to_string(page));
    }
    std::vector<std::string> calls;
};

class WindowRequestsTest : public ScriptFixture {};

TEST_F(WindowRequestsTest, ScriptsReachTheWindowsEditCommandsAndEveryOptionPage) {
    RecordingWindow window;
    session.SetObserver(&window);
    // The lower-case name and the quoted "6" check that case is ignored and a numeric string is
    // converted to a page number.
    for (const char* line : {"#Session.Copy", "#Session.Cut", "#session.paste",
                             "#Session.ShowOptions 0", "#Session.ShowOptions \"6\""}) {
        Eval(line);
    }
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"copy", "cut", "paste", "options 0", "options 6"}));
    EXPECT_EQ(written, "");
    session.SetObserver(nullptr);
}

TEST_F(WindowRequestsTest, WithoutAWindowTheRequestsDoNothing) {
    Eval("#Session.Copy : Session.Cut : Session.Paste : Session.ShowOptions 4");
    EXPECT_EQ(written, "");
}

// The range is the session's one rule: the window never hears of a bad page, and a script
// hears error 5 with or without a window.
TEST_F(WindowRequestsTest, APageOutsideTheRangeIsErrorFiveAndReachesNoWindow) {
    RecordingWindow window;
    for (const bool withWindow : {false, true}) {
        session.SetObserver(withWindow ? &window : nullptr);
        // The nearest values outside the accepted pages, whose ends 0 and 6 are used above.
        for (const int page : {-1, 7}) {
            // Without this the second pass would compare two entries with one.
            sent.clear();
            // Resume Next lets the line go on to EvaluateCommand, which puts the error number in
            // sent.
            Eval("#On Error Resume Next : Session.ShowOptions " + std::to_string(page) +
                 " : Session.EvaluateCommand \"err \" & Err.Number");
            EXPECT_EQ(sent, std::vector<std::string>{"err 5"}) << page << " window " << withWindow;
            try {
                session.ShowOptions(page);
                ADD_FAILURE() << "page " << page << " was accepted";
            } catch (const Error& e) {
                EXPECT_EQ(e.number, 5);
            }
        }
    }
    // One window serves all the passes, so this covers both the script and the direct calls.
    EXPECT_TRUE(window.calls.empty());
    session.SetObserver(nullptr);
}

TEST_F(WindowRequestsTest, ShowOptionsWantsItsPage) {
    RecordingWindow window;
    session.SetObserver(&window);
    Eval(
        "#On Error Resume Next : Session.ShowOptions : Session.EvaluateCommand \"err \" & "
        "Err.Number");
    // A missing argument is 450, VBScript's wrong number of arguments, not the 5 of a bad page.
    EXPECT_EQ(sent, std::vector<std::string>{"err 450"});
    EXPECT_TRUE(window.calls.empty());
    session.SetObserver(nullptr);
}

}  // namespace
}  // namespace kestrune::test
