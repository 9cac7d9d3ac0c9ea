#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "../AppFixture.h"
#include "../TerminalText.h"
#include "app/dialogs/ConnectionDialog.h"
#include "app/dialogs/OptionsDialog.h"
#include "app/dialogs/RuleOrganizerDialog.h"
#include "app/session/CommandBox.h"
#include "base/Error.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

class ScriptWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        main = std::make_unique<MainWindow>();
        main->setApplicationFolder(programFolder());
        main->show();
        QApplication::setActiveWindow(main.get());
        onNextModal([](QWidget* modal) { modal->close(); });  // the new session's connection page
        main->NewSession();
        window = main->activeSession();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        main.reset();
        AppFixture::TearDown();
    }
    // A line as the command box sends it.
    void run(const std::string& line) { window->session().EvaluateCommand(line + "\r\n"); }

    std::unique_ptr<MainWindow> main;
    SessionWindow* window = nullptr;
};

TEST_F(ScriptWindowTest, ShowOptionsFromAScriptLineOpensThatPageOverTheWindow) {
    struct Case {
        int page;
        const char* dialogClass;
    };
    for (const Case c : {Case{0, ConnectionDialog::staticMetaObject.className()},
                         Case{2, RuleOrganizerDialog::staticMetaObject.className()},
                         Case{6, OptionsDialog::staticMetaObject.className()}}) {
        QString shown;
        QWidget* owner = nullptr;
        onNextModal([&](QWidget* modal) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            owner = modal->parentWidget();
            modal->close();
        });
        run("#Session.ShowOptions " + std::to_string(c.page));
        EXPECT_EQ(shown, QString::fromLatin1(c.dialogClass)) << c.page;
        EXPECT_EQ(owner, window) << c.page;
    }
}

// Scripts written for earlier releases test these names: the type names and error sources they
// see stay as they were, whatever the C++ classes behind them are called.
TEST_F(ScriptWindowTest, ScriptsSeeTheTypeNamesAndErrorSourcesTheyAlwaysSaw) {
    struct Case {
        const char* expression;
        const char* seen;
    };
    run("#Session.CmdHandler.Aliases.Add \"k\", \"^k (.*)\", \"kill %1\", False, True, True");
    for (const Case c : {
             Case{"TypeName(Session)", "frmSession"},
             {"TypeName(Application)", "frmMain"},
             {"TypeName(Session.Terminal)", "VT100"},
             {"TypeName(Session.CmdHandler)", "CommandHandler"},
             {"TypeName(Session.CmdHandler.Aliases)", "ICollection"},
             {"TypeName(Session.CmdHandler.Aliases(\"k\"))", "ICollectionItem"},
             {"TypeName(Session.KeyBindings)", "KeyBindingCollection"},
             {"TypeName(Session.CmdHandler.Script)", "ScriptHandler"},
             {"TypeName(Session.CmdHandler.Script.Scripts)", "ScriptCollection"},
             {"TypeName(Application.Sessions)", "SessionCollection"},
             {"TypeName(Application.Media)", "MediaHandler"},
             {"TypeName(Application.Media.Music)", "KestruneMediaPlayer"},
         }) {
        run(std::string("#Session.Terminal.AddToAnsiBuffer \"<\" & ") + c.expression +
            " & \">\" & vbCrLf");
        EXPECT_NE(screenText(window->session().Terminal()).find(std::string("<") + c.seen + ">"),
                  std::string::npos)
            << c.expression;
    }
    for (const Case c : {
             Case{"Session.ShowOptions 9", "5 frmSession.ShowOptions"},
             {"Session.KeyBindings.ItemCommand(999, 0) = \"\"", "9 KeyBindingCollection"},
             {"x = Session.CmdHandler.Script.Scripts.ItemName(99)", "9 ScriptCollection"},
         }) {
        run(std::string("#On Error Resume Next : ") + c.expression +
            " : Session.Terminal.AddToAnsiBuffer \"<\" & Err.Number & \" \" & Err.Source & "
            "\">\" & vbCrLf");
        EXPECT_NE(screenText(window->session().Terminal()).find(std::string("<") + c.seen + ">"),
                  std::string::npos)
            << c.expression << "\n"
            << screenText(window->session().Terminal());
    }
}

// Copy, Cut and Paste act on the window's active control, as the Edit menu does: here the
// command box with its text selected.
TEST_F(ScriptWindowTest, CopyCutAndPasteFromAScriptLineActOnTheCommandBox) {
    CommandBox* box = window->commandBox();
    box->setFocus();
    ASSERT_EQ(window->focusWidget(), box);
    box->setPlainText(QStringLiteral("north"));
    box->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("old"));

    run("#Session.Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("north"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("north"));

    box->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("old"));
    run("#Session.Cut");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("north"));
    EXPECT_EQ(box->toPlainText(), QString());

    run("#Session.Paste : Session.Paste");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("northnorth"));
}

// The dialog's event loop runs while the script that opened it waits below; the window closed
// meanwhile must stay usable until that script has returned.
TEST_F(ScriptWindowTest, AWindowClosedUnderItsScriptsDialogLivesUntilTheScriptReturns) {
    const QPointer<SessionWindow> guard(window);
    window->session().SetSessionName("");  // nothing to save on the way out
    onNextModal([this](QWidget* modal) {
        window->parentWidget()->close();
        modal->close();
    });
    run("#Session.ShowOptions 5 : Session.Terminal.AddToAnsiBuffer \"after\"");
    ASSERT_FALSE(guard.isNull());
    EXPECT_NE(screenText(window->session().Terminal()).find("after"), std::string::npos);
    EXPECT_EQ(main->Sessions().Count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ScriptWindowTest, ABadPageFromTheMenuPathRaisesAndOpensNothing) {
    for (const int page : {-1, 7}) {
        try {
            window->ShowOptions(page);
            ADD_FAILURE() << page;
        } catch (const Error& e) {
            EXPECT_EQ(e.number, 5);
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// "Open with" for a file that is no script module starts the chosen program through the media
// service: blanks and quotes in both paths survive, and a program that cannot start is shown.
TEST_F(ScriptWindowTest, OpenWithStartsTheProgramThroughTheMediaService) {
    main->installMediaServices();
    const std::filesystem::path folder = root / "a \"b\" c";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "edit it.sh";
    const std::filesystem::path out = root / "args.txt";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out.string() << ".tmp'\n"
                           << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string module = (folder / "my \"notes\".txt").string();

    dialogServices().runProgram(program.string(), module);
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
        QTest::qWait(10);
    }
    std::ifstream in(out);
    const std::string args((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(args, module + "|");

    QStringList shown;
    onNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown << box->text();
        }
        modal->close();
    });
    dialogServices().runProgram((root / "no such program").string(), module);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Could not find program.")});
}

// The services a dialog falls back on when the program installed none.
TEST_F(ScriptWindowTest, TheFallbackProgramStartAlsoReportsAProgramThatCannotStart) {
    dialogServices().runProgram((root / "no such program").string(), "x.txt");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Could not find program."));
}

}  // namespace
}  // namespace kestrune
