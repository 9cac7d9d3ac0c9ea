/*
 * Drives the main window through its menu actions, start-up and close, and checks what reaches the
 * session windows, the settings store and the files on disk. The fixture records message boxes,
 * file dialogs and beeps in messages, dialogs and beeps, and takes the replies from answers,
 * buttonAnswers and cancelSave, so a test sets a reply before the command that asks for it.
 * Creating or loading a session opens a modal connection dialog, which is why
 * closeConnectionDialog or onNextModal is called beforehand, once for each dialog.
 */
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <fstream>

#include "AppFixture.h"
#include "app/dialogs/ConnectionDialog.h"
#include "app/session/CommandBox.h"
#include "app/shell/Application.h"
#include "app/shell/RecentSessionsDialog.h"
#include "core/commands/AliasCollection.h"
#include "core/commands/CommandHandler.h"
#include "core/persistence/SettingsStore.h"
#include "core/terminal/Terminal.h"

namespace kestrune {
namespace {

class MainWindowTest : public AppFixture {
protected:
    // The application folder is set before anything else is asked of the window, as new sessions
    // are built from the default.xml found there. The caller owns the window, and tests that need
    // two runs of the program build one after the other.
    std::unique_ptr<MainWindow> makeMain() {
        auto main = std::make_unique<MainWindow>();
        main->setApplicationFolder(programFolder());
        main->show();
        return main;
    }
    // A session file as the program writes it, from the shipped defaults with another name.
    std::string sessionFile(const std::string& name, const std::string& sessionName) {
        std::ifstream in(std::filesystem::path(KESTRUNE_SOURCE_DIR) / "resources" / "default.xml",
                         std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string from = "<Connection name=\"\"";
        // Replaces the first empty connection name. If the shipped defaults no longer contain that
        // exact text, find returns npos and replace throws std::out_of_range, so a changed format
        // ends the test here.
        text.replace(text.find(from), from.size(), "<Connection name=\"" + sessionName + "\"");
        const std::string file = path(name);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when its path is returned. Binary mode on both sides keeps the line ends as shipped.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // Closes the next connection dialog with its close command, noting the name it showed.
    void closeConnectionDialog(QString* shownName = nullptr) {
        // Only registers the handler; it runs when the next modal dialog appears. The pointer is
        // kept until then, so the string it names has to outlive the command that opens the
        // dialog.
        onNextModal([shownName](QWidget* w) {
            auto* dialog = qobject_cast<ConnectionDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            if (shownName != nullptr) {
                *shownName = dialog->nameEdit()->text();
            }
            dialog->reject();
        });
    }
    // Reads a stored number back through a store of its own, separate from the window under test.
    // A value of another type makes std::get throw.
    std::int32_t setting(const char* name) {
        return std::get<std::int32_t>(
            SettingsStore().GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name));
    }
};

// Turns a menu into comparable text: the label, then a tab and the shortcut if there is one, as in
// "&New\tCtrl+N", and "-" for a separator. Order, mnemonics and shortcuts are thus checked in one
// comparison.
QStringList menuTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        out << (a->isSeparator()
                    ? QStringLiteral("-")
                    : a->text() +
                          (a->shortcut().isEmpty() ? QString() : "\t" + a->shortcut().toString()));
    }
    return out;
}

TEST_F(MainWindowTest, MenusShortcutsCheckMarksAndToolbar) {
    auto main = makeMain();
    QList<QMenu*> menus;
    // The menus are collected in menu bar order, and the indexes 0 to 5 below rely on it.
    for (QAction* a : main->menuBar()->actions()) {
        menus << a->menu();
    }
    ASSERT_EQ(menus.size(), 6);
    EXPECT_EQ(menuTexts(menus[0]),
              (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Close", "-", "&Save\tCtrl+S",
                           "Save &As...", "Save A&ll", "Save on Exit", "-", "Recent Sessions", "-",
                           "E&xit"}));
    EXPECT_EQ(menuTexts(menus[1]),
              (QStringList{"Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V"}));
    EXPECT_EQ(menuTexts(menus[2]), (QStringList{"&Toolbar", "Status &Bar", "-", "&Refresh"}));
    EXPECT_EQ(menuTexts(menus[3]),
              (QStringList{"&Aliases\tF5", "A&ctions\tF6", "&Substitutes\tF7", "&Timers",
                           "&Key bindings", "&Script\tF8", "-", "&Options", "&Connection\tF4", "-",
                           "Server &information"}));
    // The signal is raised by hand because the menu is never popped up here, and entries built on
    // opening would otherwise not be there to compare. With no session open, only the four fixed
    // commands may appear.
    emit menus[4]->aboutToShow();
    EXPECT_EQ(menuTexts(menus[4]),
              (QStringList{"&Cascade", "Tile &Horizontal", "Tile &Vertical", "&Arrange Icons"}));
    EXPECT_EQ(menuTexts(menus[5]),
              (QStringList{"&Online Documentation", "&Check version", "&About "}));
    for (QAction* a :
         {main->m_fileSaveOnExitAction, main->m_viewToolbarAction, main->m_viewStatusBarAction}) {
        EXPECT_TRUE(a->isCheckable() && a->isChecked()) << a->text().toStdString();
    }
    // Items that act on a session window are off while there is none.
    EXPECT_FALSE(main->m_editPasteAction->isEnabled());
    EXPECT_FALSE(main->m_sessionConnectionAction->isEnabled());
    EXPECT_TRUE(main->m_fileNewAction->isEnabled());

    auto* toolbar = main->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    QStringList tips;
    for (QAction* a : toolbar->actions()) {
        tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
        }
    }
    EXPECT_EQ(tips, (QStringList{"New", "Open", "Save", "-", "Cut", "Copy", "Paste"}));

    // These actions toggle, and all three were just checked to be on, so one trigger turns each
    // off.
    main->m_viewToolbarAction->trigger();
    EXPECT_FALSE(toolbar->isVisible());
    main->m_viewStatusBarAction->trigger();
    EXPECT_FALSE(main->statusBar()->isVisible());
    main->m_fileSaveOnExitAction->trigger();
    EXPECT_FALSE(application().saveOnExit);
    // Commands on no session, and Refresh, do nothing and report nothing.
    main->m_viewRefreshAction->trigger();
    main->m_fileSaveAllAction->trigger();
    EXPECT_TRUE(messages.empty());
}

// Another program holding the settings file locked costs the start-up one short wait and one
// message that names the file, not a box per settings call.
TEST_F(MainWindowTest, ALockedSettingsFileIsReportedOnceByName) {
    // The settings must exist before the lock is taken, so that the window meets a locked file and
    // not a missing one.
    PrepareRegistry();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(settingsFile().c_str(), &other), SQLITE_OK);
    // The open transaction holds the lock until the COMMIT below, which covers both building the
    // window and starting up.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto main = makeMain();
    main->startUp(QString());
    QTRY_COMPARE(messages.size(), 1u);
    // Handles what is still queued after the first message, so that a second one would show up in
    // the count that follows.
    QCoreApplication::processEvents();
    // The lock is released ahead of the assertions that can leave the test early, so a failure
    // there does not keep the file locked.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(settingsFile().string())))
        << messages[0].text.toStdString();
}

TEST_F(MainWindowTest, StartUpWithoutCommandLineOrRecentOpensNothing) {
    auto main = makeMain();
    // A command line of blanks counts as none. With no recent sessions either, the picker is not
    // offered, and a single beep of kind 1 is all that happens.
    main->startUp(QStringLiteral("   "));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(beeps, std::vector<int>{1});
    EXPECT_TRUE(messages.empty());
    // Start-up prepared the store: settings and recent keys, the script file type.
    SettingsStore reg;
    EXPECT_TRUE(reg.ExistsKey(HKEY_LOCAL_MACHINE, kSettingsKey));
    EXPECT_TRUE(reg.ExistsKey(HKEY_LOCAL_MACHINE, kRecentKey));
    EXPECT_TRUE(reg.ExistsKey(HKEY_CLASSES_ROOT, ".krs"));
}

TEST_F(MainWindowTest, CommandLineNamingNoFileShowsTheLoadErrorAndLeavesNoWindow) {
    auto main = makeMain();
    const QString missing = QString::fromStdString(path("missing.xml"));
    // Quotation marks are part of the name, so the quoted form fails the same way.
    for (const QString& line : {"  " + missing + " ", "\"" + missing + "\""}) {
        messages.clear();
        main->startUp(line);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(messages[0].text.startsWith("Error loading file: " + line.trimmed() + "\n\n"))
            << messages[0].text.toStdString();
        EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    }
    // A file that failed to load must not enter the recent list, or the next start would offer it.
    EXPECT_EQ(recentSessions().Count(), 0);
}

TEST_F(MainWindowTest, CommandLineOpensTheFileAndRecordsIt) {
    const std::string file = sessionFile("my game.xml", "Castle");
    auto main = makeMain();
    QString shown;
    // Has to be registered before startUp, which does not return until the connection dialog has
    // been dealt with.
    closeConnectionDialog(&shown);
    main->startUp(QString::fromStdString(file));
    EXPECT_EQ(shown, QStringLiteral("Castle"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    SessionWindow* s = main->activeSession();
    ASSERT_NE(s, nullptr);
    // The session remembers the file it came from; later saves go there without asking.
    EXPECT_EQ(s->session().FileName, file);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Castle"));
    EXPECT_TRUE(main->mdiArea()->subWindowList()[0]->isMaximized());
    ASSERT_EQ(recentSessions().Count(), 1);
    EXPECT_EQ(recentSessions().ItemSessionName(0), "Castle");
    EXPECT_TRUE(main->m_editPasteAction->isEnabled());
}

TEST_F(MainWindowTest, StartUpShowsThePickerNewestFirstAndOpensTheChoice) {
    const std::string older = sessionFile("older.xml", "Older");
    const std::string newer = sessionFile("newer.xml", "Newer");
    // The order of these calls is the age: the last one added counts as the newest. The list
    // stores the oldest first, while the picker shows the reverse, below its row for a new
    // session.
    recentSessions().Add(older, "Older");
    recentSessions().Add(newer, "Newer");
    auto main = makeMain();
    QStringList rows;
    onNextModal([&](QWidget* w) {
        auto* picker = qobject_cast<RecentSessionsDialog*>(w);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("Recent connections..."));
        QTreeWidget* list = picker->recentList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
        }
        picker->choose();  // no row selected: nothing
        EXPECT_TRUE(picker->isVisible());
        // Row 0 is the new session and row 1 is "Newer", so row 2 picks "Older".
        list->setCurrentItem(list->topLevelItem(2));
        // Registered inside the picker's handler, as the key press that follows leads to the next
        // modal dialog. Registering it earlier would not fit, since the picker is the first one to
        // appear.
        closeConnectionDialog();
        QTest::keyClick(list, Qt::Key_Return);
    });
    main->startUp(QString());
    EXPECT_EQ(rows, (QStringList{"< New Session >|", "Newer|" + QString::fromStdString(newer),
                                 "Older|" + QString::fromStdString(older)}));
    ASSERT_NE(main->activeSession(), nullptr);
    EXPECT_EQ(main->activeSession()->session().FileName, older);
    // Opening moved the entry to the end of the list.
    EXPECT_EQ(recentSessions().ItemFileName(1), older);
}

TEST_F(MainWindowTest, PickerWithAnEmptyListOffersANewSession) {
    auto main = makeMain();
    onNextModal([&](QWidget* w) {
        auto* picker = qobject_cast<RecentSessionsDialog*>(w);
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->recentList()->topLevelItemCount(), 1);
        picker->recentList()->setCurrentItem(picker->recentList()->topLevelItem(0));
        closeConnectionDialog();
        // The signal is emitted directly in place of a real double click, which covers the second
        // way to choose besides the Return key.
        emit picker->recentList()->itemDoubleClicked(picker->recentList()->topLevelItem(0), 0);
    });
    main->m_fileRecentAction->trigger();
    ASSERT_NE(main->activeSession(), nullptr);
    EXPECT_EQ(main->activeSession()->session().FileName, "");
    EXPECT_EQ(main->activeSession()->session().SessionName(), "");
}

TEST_F(MainWindowTest, NewSessionsCountOnAndClearTheirName) {
    auto main = makeMain();
    // Starts as "unset" so that an empty name shown by the dialog can be told from a handler that
    // never ran.
    QString shown = QStringLiteral("unset");
    closeConnectionDialog(&shown);
    main->m_fileNewAction->trigger();
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(main->sessionCounter(), 1);
    EXPECT_TRUE(main->mdiArea()->subWindowList()[0]->isMaximized());
    EXPECT_EQ(main->Sessions().Count(), 1);
    main->m_fileCloseAction->trigger();
    // The closed window may be removed by a queued event, so the events are handled before the
    // collection is counted.
    QApplication::processEvents();
    EXPECT_EQ(main->Sessions().Count(), 0);

    closeConnectionDialog();
    main->NewSession();
    closeConnectionDialog();
    main->NewSession();
    // The counter goes on across closed sessions while the collection holds the open ones: three
    // were created and one was closed, giving 3 and 2.
    EXPECT_EQ(main->sessionCounter(), 3);
    EXPECT_EQ(main->Sessions().Count(), 2);
    EXPECT_TRUE(dialogs.empty());  // nameless sessions are not saved when they close
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, NewSessionWithoutDefaultFileWarnsAndLeavesNoWindow) {
    // Removing the file from the program folder before the window is made leaves a new session
    // without its template. No connection dialog is expected here, so none is prepared for.
    std::filesystem::remove(root / "program" / "default.xml");
    auto main = makeMain();
    main->NewSession();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].text, QStringLiteral("File not found: default.xml"));
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // The half-made session must be gone from the collection as well as from the window area.
    EXPECT_EQ(main->Sessions().Count(), 0);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(MainWindowTest, EditAndSaveCommandsActOnTheActiveWindow) {
    auto main = makeMain();
    closeConnectionDialog();
    main->NewSession();
    closeConnectionDialog();
    main->NewSession();
    auto windows = main->mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto* first = qobject_cast<SessionWindow*>(windows[0]->widget());
    auto* second = qobject_cast<SessionWindow*>(windows[1]->widget());
    first->session().SetSessionName("One");
    second->session().SetSessionName("Two");

    // Both the active window and the focus are set, because paste is meant to land in the command
    // box of the active session and leave the other one empty.
    main->mdiArea()->setActiveSubWindow(windows[1]);
    second->commandBox()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("kill rat"));
    main->m_editPasteAction->trigger();
    EXPECT_EQ(second->commandBox()->toPlainText(), QStringLiteral("kill rat"));
    EXPECT_TRUE(first->commandBox()->toPlainText().isEmpty());

    // The session has a name but no file yet, so Save has to ask for a path. The recorded dialog
    // text holds the title and the filter, with an empty part between them.
    answers = {QString::fromStdString(path("two.xml"))};
    main->m_fileSaveAction->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Save 'Two' As ...||" + SessionWindow::saveFilter());
    EXPECT_TRUE(std::filesystem::exists(path("two.xml")));
    EXPECT_EQ(second->session().FileName, path("two.xml"));
    // The newest entry is stored last, so a save also has to move its file to the end of the
    // recent list.
    EXPECT_EQ(recentSessions().ItemFileName(recentSessions().Count() - 1), path("two.xml"));

    // Save All walks the collection: the first asks for a name, the second saves in place.
    cancelSave = true;
    main->m_fileSaveAllAction->trigger();
    // One dialog came from the earlier save and one more from 'One', which has no file. Cancelling
    // it is not an error, so nothing is reported.
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(messages.empty());
}

// Three runs of the program share one store, each in its own block so that the window is gone
// before the next begins. They cover a normal, a maximized and a minimized close.
TEST_F(MainWindowTest, ExitStoresSaveOnExitAndPlacement) {
    PrepareRegistry();
    {
        auto main = makeMain();
        main->showNormal();
        main->move(40, 50);
        main->resize(500, 400);
        main->m_fileSaveOnExitAction->trigger();
        EXPECT_TRUE(main->close());
    }
    EXPECT_EQ(setting("SaveOnExit"), 0);
    EXPECT_EQ(setting("MainWindowState"), 0);
    // Sizes are stored as pixels times 15, so a width of 500 is kept as 7500 and a height of 400
    // as 6000.
    EXPECT_EQ(setting("MainWidth"), 500 * 15);
    EXPECT_EQ(setting("MainHeight"), 400 * 15);
    // The stored position is kept for the next run instead of being compared with 40 * 15, since
    // the place a window ends up in after move() can depend on the platform.
    const std::int32_t left = setting("MainLeft");
    {
        auto main = makeMain();
        EXPECT_FALSE(main->m_fileSaveOnExitAction->isChecked());
        EXPECT_FALSE(application().saveOnExit);
        EXPECT_EQ(main->size(), QSize(500, 400));
        EXPECT_EQ(main->pos().x() * 15, left);
        main->showMaximized();
        EXPECT_TRUE(main->close());
    }
    EXPECT_EQ(setting("MainWindowState"), 2);
    // A maximized close stores 0 for the position and 2 for the state.
    EXPECT_EQ(setting("MainLeft"), 0);
    EXPECT_EQ(setting("MainTop"), 0);
    // Puts the state back to normal, so the next window does not open maximized and a state
    // written by the minimized close would stand out against the 0.
    SettingsStore().SetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, "MainWindowState",
                               std::int32_t{0});
    {
        auto main = makeMain();
        // The choice was stored as off, so this trigger turns it on. It is kept as -1 for on and 0
        // for off.
        main->m_fileSaveOnExitAction->trigger();
        main->showMinimized();
        EXPECT_TRUE(main->close());
    }
    // Minimized: only the save-on-exit choice is stored.
    EXPECT_EQ(setting("SaveOnExit"), -1);
    EXPECT_EQ(setting("MainWindowState"), 0);
}

// Without a stored placement the window takes four fifths of the screen, centred.
TEST_F(MainWindowTest, FirstRunFallsBackToTheDefaultPlacement) {
    auto main = makeMain();
    const QRect screen = main->screen()->availableGeometry();
    // The casts cut off the fraction, so a width of 1366 would give 1092 from 1092.8. A screen of
    // 800 by 600 would give 640 by 480.
    EXPECT_EQ(main->size(), QSize(static_cast<int>(screen.width() * 0.8),
                                  static_cast<int>(screen.height() * 0.8)));
    EXPECT_LE((main->geometry().center() - screen.center()).manhattanLength(), 8);  // frame
    EXPECT_TRUE(main->m_fileSaveOnExitAction->isChecked());
    EXPECT_TRUE(application().saveOnExit);
}

// The status bar tells the active session's state, over a real loopback connection.
TEST_F(MainWindowTest, StatusBarShowsTheActiveSessionsConnection) {
    QTcpServer server;
    // No port is named, so the system picks a free one; the session and the expected label both
    // take it from the server.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto main = makeMain();
    EXPECT_EQ(main->statusLabel()->text(), QString());  // no session
    closeConnectionDialog();
    main->NewSession();
    SessionWindow* first = main->activeSession();
    EXPECT_EQ(main->statusLabel()->text(), QStringLiteral("Disconnected"));
    EXPECT_FALSE(main->statusBar()->currentMessage().contains(QStringLiteral("Status")));

    first->session().Host = "127.0.0.1";
    first->session().Port = server.serverPort();
    first->session().Connect();
    // Connect returns before the connection is made, which is why this state can be seen without
    // waiting.
    EXPECT_EQ(main->statusLabel()->text(), QStringLiteral("Connecting\u2026"));
    const QString connected = QStringLiteral("Connected to 127.0.0.1:%1").arg(server.serverPort());
    // The label changes from the event loop, so the condition is polled, for up to 20 seconds on a
    // slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->statusLabel()->text() == connected; }, 20000));
    // Changing the field while connected must not alter the label. It is compared with the
    // original port again below, after switching away and back.
    first->session().Port = 1;  // for the next connection only
    // The client can learn that it is connected before the server has handled its side, so the
    // peer is fetched only once it is waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 20000));
    QTcpSocket* peer = server.nextPendingConnection();

    closeConnectionDialog();
    main->NewSession();
    EXPECT_EQ(main->statusLabel()->text(), QStringLiteral("Disconnected"));
    // The window list is in order of creation, so index 0 is the connected session. Activating it
    // must bring its label back, although nothing about its connection changed.
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->subWindowList()[0]);
    EXPECT_EQ(main->statusLabel()->text(), connected);

    // Ends the connection from the far side; the label has to follow without any command in the
    // main window.
    peer->close();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return main->statusLabel()->text() == QStringLiteral("Disconnected"); }, 20000));
}

// Second and later windows open at a usable size: maximized next to maximized ones, otherwise
// at two thirds of the area, one step further each; restoring and cascading keep 80 x 24 cells.
TEST_F(MainWindowTest, NewWindowsOpenAtAUsableSize) {
    // The main window gets a fixed size of 1400 by 900, so the window area is large enough for
    // sessions of 80 by 24 cells and does not depend on a stored or default placement.
    auto main = makeMain();
    main->showNormal();
    main->resize(1400, 900);
    QApplication::processEvents();
    auto add = [&] {
        closeConnectionDialog();
        main->NewSession();
        // The list is in order of creation, so its last entry is the window just made.
        return main->mdiArea()->subWindowList().back();
    };
    QMdiSubWindow* first = add();
    EXPECT_TRUE(first->isMaximized());
    QMdiSubWindow* second = add();
    EXPECT_TRUE(second->isMaximized());

    auto* session = qobject_cast<SessionWindow*>(second->widget());
    const CellSize cell = session->session().Terminal().CharSize();
    // Measures in cells of the terminal and not in pixels, so the limit holds for whatever font is
    // in use.
    auto usable = [&](QMdiSubWindow* w) {
        auto* s = qobject_cast<SessionWindow*>(w->widget());
        return s->session().Terminal().Columns() >= 80 && s->session().Terminal().Rows() >= 24;
    };
    ASSERT_GT(cell.width, 0);

    // Born maximized, neither had a normal size: the area restored the first as the second
    // came, and the player restores the second.
    second->showNormal();
    QApplication::processEvents();
    for (QMdiSubWindow* w : {first, second}) {
        EXPECT_FALSE(w->isMaximized());
        EXPECT_TRUE(usable(w)) << w->size().width() << "x" << w->size().height();
    }

    const QSize area = main->mdiArea()->viewport()->size();
    QMdiSubWindow* third = add();
    EXPECT_FALSE(third->isMaximized());
    EXPECT_TRUE(usable(third));
    // Each side is two thirds of the area unless the size hint is larger: an area 1200 wide gives
    // 800, but with a hint of 900 it gives 900. Two pixels are allowed for rounding.
    EXPECT_NEAR(third->width(), std::max(area.width() * 2 / 3, third->sizeHint().width()), 2);
    EXPECT_NEAR(third->height(), std::max(area.height() * 2 / 3, third->sizeHint().height()), 2);
    QMdiSubWindow* fourth = add();
    // The fourth window opens lower than the third, so the third's top edge stays in sight, but it
    // must still lie wholly inside the area.
    EXPECT_GT(fourth->y(), third->y());
    EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(fourth->geometry()));

    // Cascading may resize the windows, so the cell limit is checked again on all four.
    main->m_windowCascadeAction->trigger();
    QApplication::processEvents();
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList()) {
        EXPECT_TRUE(usable(w)) << w->windowTitle().toStdString();
    }
}

// A name typed without an extension gets ".xml", so the open dialog's filter shows it again.
TEST_F(MainWindowTest, SaveAddsTheExtensionANameLacks) {
    struct Case {
        std::string typed;
        std::string written;
    };
    // A lone dot at the end counts as no extension and is replaced, not doubled: "dot." becomes
    // "dot.xml". Another extension, as in "other.ses", is kept.
    for (const Case& c : {Case{"plain", "plain.xml"}, Case{"dot.", "dot.xml"},
                          Case{"kept.xml", "kept.xml"}, Case{"other.ses", "other.ses"}}) {
        auto main = makeMain();
        closeConnectionDialog();
        main->NewSession();
        main->activeSession()->session().SetSessionName("Named");
        answers = {QString::fromStdString(path(c.typed))};
        main->m_fileSaveAsAction->trigger();
        EXPECT_TRUE(std::filesystem::exists(path(c.written))) << c.typed;
        // The session has to remember the name as written, not as typed, or the next save would go
        // to a different file.
        EXPECT_EQ(main->activeSession()->session().FileName, path(c.written)) << c.typed;
        // Takes the name away again, so that the session is no longer one to be saved when the
        // window goes at the end of the turn.
        main->activeSession()->session().SetSessionName("");
    }
}

// Closing a changed session asks Save / Don't Save / Cancel; Cancel keeps it (and the
// program) open, and a cancelled save dialog counts as Cancel.
TEST_F(MainWindowTest, ClosingAChangedSessionAsksSaveDontSaveCancel) {
    const std::string file = sessionFile("world.xml", "World");
    const auto question = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    auto main = makeMain();
    closeConnectionDialog();
    main->NewSession();
    SessionWindow* fresh = main->activeSession();
    fresh->session().SetSessionName("Fresh");  // named in the dialog, never saved
    closeConnectionDialog();
    main->OpenFile(QString::fromStdString(file));
    SessionWindow* loaded = main->activeSession();
    // Loading a file and giving it a connection dialog that is closed untouched must not count as
    // a change.
    EXPECT_FALSE(loaded->hasUnsavedChanges());

    // Unchanged: nothing asked, whether or not Save on Exit is on.
    main->m_fileSaveOnExitAction->trigger();
    ASSERT_FALSE(application().saveOnExit);
    EXPECT_FALSE(loaded->needsSaveQuestion());
    // Any edit would do; the text "kill $1" is looked for in the written file at the end.
    loaded->session().CmdHandler().Aliases().Add("k", "^k (.*)$", "kill $1", false, true, false);
    EXPECT_TRUE(loaded->hasUnsavedChanges());

    buttonAnswers = {QMessageBox::Cancel};
    // The session window sits inside an MDI subwindow, so the parent is what gets closed. A result
    // of false means that the close was refused.
    EXPECT_FALSE(loaded->parentWidget()->close());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Save the changes to 'World'?"));
    EXPECT_EQ(messages[0].buttons, question);

    // Exit asks once for both; a save dialog cancelled stops the exit.
    messages.clear();
    buttonAnswers = {QMessageBox::Save};
    cancelSave = true;
    EXPECT_FALSE(main->close());
    ASSERT_EQ(messages.size(), 1u);
    // Both names are in one question: 'Fresh' because it was never saved, 'World' because of the
    // added alias.
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Save the changes to the sessions 'Fresh', 'World'?"));
    // The answer was Save, but the cancelled file dialog stops the whole exit, so neither window
    // may have been closed on the way.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);

    // Save writes the loaded one in place; the fresh one goes through the dialog.
    messages.clear();
    cancelSave = false;
    // The typed name lacks an extension, so the file to look for afterwards is "fresh.xml".
    answers = {QString::fromStdString(path("fresh"))};
    buttonAnswers = {QMessageBox::Save};
    EXPECT_TRUE(main->close());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(path("fresh.xml")));
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The alias is searched for in the file itself, which shows that the change was written and
    // not merely marked as saved.
    EXPECT_NE(written.find("kill $1"), std::string::npos);
}

TEST_F(MainWindowTest, DontSaveClosesWithoutWriting) {
    const std::string file = sessionFile("world.xml", "World");
    // Noted before the session is opened, so that loading as well as closing is covered by the
    // comparison below. The contents are searched too, as a timestamp alone can be too coarse to
    // show a quick write.
    const auto before = std::filesystem::last_write_time(file);
    auto main = makeMain();
    // Save on Exit has to be off for the question to come up, and the prepared Discard answer is
    // for that question.
    main->m_fileSaveOnExitAction->trigger();
    closeConnectionDialog();
    main->OpenFile(QString::fromStdString(file));
    main->activeSession()->session().CmdHandler().Aliases().Add("k", "^k (.*)$", "kill $1", false,
                                                                true, false);
    buttonAnswers = {QMessageBox::Discard};
    main->m_fileCloseAction->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("kill $1"), std::string::npos);
}

TEST_F(MainWindowTest, ClosingANamedSessionSavesItWhenSaveOnExitIsOn) {
    const std::string file = sessionFile("keep.xml", "Keep");
    auto main = makeMain();
    closeConnectionDialog();
    main->OpenFile(QString::fromStdString(file));
    // The file is deleted while its session is open, so finding it after the close proves that it
    // was written again, although nothing in the session had been edited.
    std::filesystem::remove(file);
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(std::filesystem::exists(file));  // saved in place, no dialog
    EXPECT_TRUE(dialogs.empty());
}

// The program's own services replace the sound and the shell only: the file, colour and font
// dialogs that the script manager and the options dialog open must still be there (an empty one
// ended the program on the script manager's Add).
TEST_F(MainWindowTest, ProgramServicesKeepTheFileColourAndFontDialogs) {
    auto main = makeMain();
    main->installMediaServices();
    // Taken after the installation, so it shows the set of services the program ends up with. The
    // members are tested for being set; none is called, so no real dialog or sound starts.
    const DialogServices& s = dialogServices();
    EXPECT_TRUE(s.beep && s.shellOpen && s.registerScriptFileType && s.runProgram && s.message);
    EXPECT_TRUE(s.chooseOpenFile);
    EXPECT_TRUE(s.chooseColor);
    EXPECT_TRUE(s.chooseFont);
}

// A save that cannot be written (its folder has gone) is never dropped in silence: Save As keeps
// the file name the session had, and closing asks before the changes are thrown away.
TEST_F(MainWindowTest, AFailedSaveKeepsTheFileNameAndClosingAsksFirst) {
    std::filesystem::create_directories(root / "gone");
    const std::string file = sessionFile("gone/keep.xml", "Keep");
    auto main = makeMain();
    closeConnectionDialog();
    main->OpenFile(QString::fromStdString(file));
    // The reference belongs to the session window, so it is not used after the close that succeeds
    // at the end.
    Session& session = main->activeSession()->session();

    // The folder "missing" was never created, so the write fails. The session must go on pointing
    // at its old file and not at the one that could not be made.
    answers = {QString::fromStdString(path("missing/other.xml"))};
    main->m_fileSaveAsAction->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(session.FileName, file);

    // Now the session's own folder goes as well, so saving in place fails just as Save As did.
    std::filesystem::remove_all(root / "gone");
    main->m_fileSaveAllAction->trigger();  // Save All goes through the same guard
    EXPECT_EQ(session.FileName, file);

    // The recorder answers Ok, not Yes: the session stays, and so does the program.
    messages.clear();
    // Save on Exit is on here, so closing tries to save, fails and asks. Any answer other than Yes
    // keeps the session and makes close() return false.
    EXPECT_FALSE(main->close());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages[0].text.startsWith("Error saving file: " + QString::fromStdString(file)));
    EXPECT_TRUE(messages[0].text.endsWith("Close the session anyway?"));
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    // Yes closes it without the file.
    DialogServices yes = dialogServices();
    yes.message = [](QWidget*, QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Yes;
    };
    setDialogServices(yes);
    EXPECT_TRUE(main->close());
    // The session closed without its file, so Yes neither retried the save successfully nor
    // brought the folder back.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace kestrune
