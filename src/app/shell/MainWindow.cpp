/*
 * Runs the program's main window: an area of session windows with the menus, toolbar and status
 * line that act on the active one. Menu actions find their target through activeSession at the
 * moment they are triggered, and activating another window refreshes the enabled states and the
 * status text. New and opened sessions both pass through AddSessionWindow, which wires up the
 * window, places it and registers its session for Save All. Placement is read from the settings in
 * the constructor and written back in closeEvent, after the user has answered the save question
 * and the session windows have closed. Sound and shell calls share one media handler that is
 * created on first use.
 */
#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cmath>
#include <string>

#include "app/dialogs/DialogServices.h"
#include "app/session/CommandBox.h"
#include "app/session/SessionWindow.h"
#include "app/shell/AboutDialog.h"
#include "app/shell/Application.h"
#include "app/shell/RecentSessionsDialog.h"
#include "app/shell/ScriptApplication.h"
#include "app/shell/VersionCheck.h"
#include "base/Error.h"
#include "core/commands/CommandHandler.h"
#include "core/media/MediaHandler.h"
#include "core/persistence/RecentSessionList.h"
#include "core/persistence/SettingsStore.h"
#include "core/ports/ShellServices.h"
#include "core/scripting/ScriptHandler.h"
#include "core/session/SessionFileBinding.h"
#include "platform/audio/SdlAudio.h"
#include "platform/net/QtSocket.h"
#include "platform/shell/QtShellServices.h"
#include "platform/shell/widgets/MessageBoxReporter.h"

namespace kestrune {

namespace {

// The stored placement is in twips, 1440 to the inch, which makes 15 to a pixel at 96 dots per
// inch. loadSettings divides by this and storeSettings multiplies, so both must use the same
// factor.
constexpr int kTwipsPerPixel = 15;
// Without a stored placement (the first start) the window takes this share of the screen,
// centred: a small square window would wrap a MUD's 80 columns at once.
constexpr double kFirstStartShare = 0.8;
// New session windows next to normal ones: this share of the area, each one step further down
// and to the right.
constexpr double kNewWindowShare = 2.0 / 3.0;

// One part of a command line as RunShellCommand splits it again: quoted, so blanks in a path
// stay inside it, with an inner quote doubled.
std::string commandLinePart(const std::string& text) {
    std::string part = "\"";
    // A path such as C:\My Games\a.exe only gains the outer quotes, while a"b becomes "a""b".
    for (const char c : text) {
        part += c == '"' ? "\"\"" : std::string(1, c);
    }
    return part + "\"";
}

QString systemOpenDialog(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

// The static lives as long as the process, so a dialog set through setOpenDialog applies to all
// main windows, and it can be set before one exists.
MainWindow::OpenDialog& openDialog() {
    static MainWindow::OpenDialog dialog = systemOpenDialog;
    return dialog;
}

enum class EditIcon { Cut, Copy, Paste };

// The desktop theme's edit icons when it has them; otherwise simple ones drawn here, since Qt's
// own style offers none for cut, copy and paste.
QIcon editIcon(EditIcon kind) {
    // Indexed by the value of EditIcon, so the names must stay in the order of the enumerators.
    static const char* const kThemeNames[] = {"edit-cut", "edit-copy", "edit-paste"};
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(kThemeNames[static_cast<int>(kind)]));
    if (!themed.isNull()) {
        return themed;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    switch (kind) {
        case EditIcon::Cut:  // scissors: two blades crossing over two rings
            p.drawLine(QPointF(4, 1), QPointF(11, 10));
            p.drawLine(QPointF(12, 1), QPointF(5, 10));
            p.drawEllipse(QPointF(4, 12.5), 2.5, 2.5);
            p.drawEllipse(QPointF(12, 12.5), 2.5, 2.5);
            break;
        case EditIcon::Copy:  // two sheets
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
            break;
        case EditIcon::Paste:  // a clipboard with a sheet
            p.setBrush(QColor(190, 140, 70));
            p.drawRect(QRectF(2.5, 2.5, 11, 12.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 5.5, 7, 8));
            p.setBrush(QColor(120, 120, 120));
            p.drawRect(QRectF(5.5, 1, 5, 3));
            break;
    }
    return QIcon(pixmap);
}

// Accepts only a value held as a 32-bit number. A setting of another type ends in the throw, which
// loadSettings catches and answers with the fallback placement.
std::int32_t numberSetting(const char* name) {
    const SettingValue v = SettingsStore().GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name);
    if (const auto* n = std::get_if<std::int32_t>(&v)) {
        return *n;
    }
    throw Error(kErrRegistryType, "UnKnown data type.", "frmMain.Load");
}

}  // namespace

// An empty function brings the system's own dialog back, so open can call the stored one without
// checking it.
void MainWindow::setOpenDialog(OpenDialog dialog) {
    openDialog() = dialog ? std::move(dialog) : OpenDialog(systemOpenDialog);
}

QString MainWindow::sessionFilter() {
    return QStringLiteral("Kestrune Sessions (*.xml);;All Files (*.*)");
}

// The order of the calls matters: the menus and the toolbar take the actions made by
// createActions, updateStatus writes to m_status, and loadSettings sets the check mark of the Save
// on Exit action. The closing updateMenus disables the session commands, as no session window is
// open yet.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      m_mdiArea(new QMdiArea(this)),
      m_appFolder(QCoreApplication::applicationDirPath()) {
    application().mainWindow = this;
    // A settings file another program holds locked is reported once, naming the file; the box
    // opens from the event loop, not from inside the settings call that gave up waiting.
    SetSettingsWarningHandler([this](const std::string& message) {
        // Set at once, although the box itself waits for the event loop. startUp reads the flag
        // right after preparing the settings and then leaves out its own message about the same
        // trouble.
        m_settingsLockReported = true;
        const QString text = QString::fromStdString(message);
        QMetaObject::invokeMethod(
            this, [this, text] { showMessage(this, QMessageBox::Warning, text); },
            Qt::QueuedConnection);
    });
    setWindowTitle(QStringLiteral("Kestrune"));
    setWindowIcon(QIcon(m_appFolder + QStringLiteral("/kestrune.png")));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::updateMenus);

    // These three are members that the Help actions call when triggered, so assigning another
    // function later changes what the menu does without touching the actions.
    showAbout = [](QWidget* owner) { AboutDialog(owner).exec(); };
    // The namespace has to be written out, since the plain name would find the member being
    // assigned here.
    checkVersion = [](QWidget* owner) { kestrune::checkVersion(owner); };
    openDocumentation = [] { openOnlineDocumentation(); };

    createActions();
    createMenus();
    createToolBar();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ConnectionStatus"));
    statusBar()->addWidget(m_status);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::updateStatus);
    resize(480, 331);  // 7200 x 4965 twips
    // The size set above is only a starting point. The stored values are applied one at a time on
    // top of it, and one that cannot be read replaces it with the centred fallback.
    loadSettings();
    updateMenus();
}

// The warning handler captures this window, so it is removed first. The area's signals are cut
// before the area is deleted, because windows going away would still activate others and call
// updateMenus and updateStatus on a half-destroyed window. Deleting the area here, not leaving it
// to the base class, makes the session windows go while this class's members still exist.
MainWindow::~MainWindow() {
    SetSettingsWarningHandler(nullptr);
    // Sessions may still reach Media while their windows go; the area's children go first.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    delete m_mdiArea;
    m_mdiArea = nullptr;
    // closeEvent may have cleared the pointer already, and another main window may have registered
    // itself since; only this window's own entry is removed.
    if (application().mainWindow == this) {
        application().mainWindow = nullptr;
    }
}

// Builds the handler and the objects it works with on the first call and returns the same one
// afterwards. The audio object is passed twice because it fills two of the handler's roles, and
// the reporter gets this window as its parent.
MediaHandler& MainWindow::Media() {
    if (!m_media) {
        m_audio = std::make_unique<platform::SdlAudio>();
        m_shell = std::make_unique<platform::QtShellServices>();
        m_reporter = std::make_unique<platform::MessageBoxReporter>(this);
        m_media = std::make_unique<MediaHandler>(*m_audio, *m_audio, *m_shell, *m_reporter);
        m_media->SetScriptOpenerLookup([] { return AssociatedOpenCommand(".krs"); });
    }
    return *m_media;
}

// Routes the services used by the dialogs to this window's media handler. The functions capture
// this window, so they must not be called after it is gone. Nothing is created here: the handler
// comes into being when a service first needs it. Install them before startUp if its opening beep
// is to go through this handler.
void MainWindow::installMediaServices() {
    DialogServices services;
    services.beep = [this](int n) { Media().Beep(n); };
    services.shellOpen = [this](const std::string& path) {
        Media().ShellOpen(path);
        // The result is read back from the handler after the open call, so the two calls have to
        // stay in this order.
        return Media().LastShellError();
    };
    services.registerScriptFileType = [](const std::string& program) {
        RegisterScriptFileType(program);
    };
    // Through the media service, so a program that cannot start is reported to the player.
    services.runProgram = [this](const std::string& program, const std::string& argument) {
        Media().RunShellCommand(commandLinePart(program) + " " + commandLinePart(argument),
                                static_cast<std::int32_t>(WindowStyle::MaximizedFocus));
    };
    setDialogServices(std::move(services));
}

void MainWindow::createActions() {
    // Builds an action owned by the window. The slot may be a member function or a lambda; with
    // the window as receiver, Qt drops the connection when the window goes. An empty key sequence
    // leaves the action without a shortcut, which is also the case for a standard key the platform
    // does not define.
    auto make = [this](const QString& text, auto slot, const QKeySequence& key = {}) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Wraps a SessionWindow method in a slot that looks up the active session when triggered,
    // since none exists while the actions are being made. The Timers command uses it too, so an
    // exception from ShowTimers is swallowed just like one from Cut, Copy or Paste.
    auto onActive = [this](void (SessionWindow::*method)()) {
        return [this, method] {
            // Edit commands never report errors, also not the lack of a session window.
            if (SessionWindow* s = activeSession()) {
                try {
                    (s->*method)();
                } catch (const std::exception&) {
                }
            }
        };
    };
    auto page = [this](int n) { return [this, n] { showOptions(n); }; };

    m_fileNewAction = make(QStringLiteral("&New"), &MainWindow::NewSession, QKeySequence::New);
    m_fileNewAction->setToolTip(QStringLiteral("New"));
    m_fileNewAction->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_fileOpenAction = make(QStringLiteral("&Open..."), &MainWindow::open, QKeySequence::Open);
    m_fileOpenAction->setToolTip(QStringLiteral("Open"));
    m_fileOpenAction->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_fileCloseAction = make(QStringLiteral("&Close"), &MainWindow::closeActive);
    m_fileSaveAction = make(QStringLiteral("&Save"), &MainWindow::save, QKeySequence::Save);
    m_fileSaveAction->setToolTip(QStringLiteral("Save"));
    m_fileSaveAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_fileSaveAsAction = make(QStringLiteral("Save &As..."), &MainWindow::saveAs);
    m_fileSaveAllAction = make(QStringLiteral("Save A&ll"), &MainWindow::saveAll);
    m_fileSaveOnExitAction = new QAction(QStringLiteral("Save on Exit"), this);
    m_fileSaveOnExitAction->setCheckable(true);
    m_fileSaveOnExitAction->setChecked(true);
    // Connected after the initial setChecked, so that call does not reach the shared state.
    // loadSettings copies the value there itself.
    connect(m_fileSaveOnExitAction, &QAction::toggled, this,
            [](bool on) { application().saveOnExit = on; });
    m_fileRecentAction = make(QStringLiteral("Recent Sessions"), &MainWindow::showRecentSessions);
    // Exit only closes the window, so it goes through closeEvent and its save question just like
    // the title bar's close button.
    m_fileExitAction = make(QStringLiteral("E&xit"), &QWidget::close);

    m_editCutAction = new QAction(editIcon(EditIcon::Cut), QStringLiteral("Cu&t"), this);
    m_editCutAction->setShortcut(QKeySequence::Cut);
    connect(m_editCutAction, &QAction::triggered, this, onActive(&SessionWindow::Cut));
    m_editCopyAction = new QAction(editIcon(EditIcon::Copy), QStringLiteral("&Copy"), this);
    m_editCopyAction->setShortcut(QKeySequence::Copy);
    connect(m_editCopyAction, &QAction::triggered, this, onActive(&SessionWindow::Copy));
    m_editPasteAction = new QAction(editIcon(EditIcon::Paste), QStringLiteral("&Paste"), this);
    m_editPasteAction->setShortcut(QKeySequence::Paste);
    connect(m_editPasteAction, &QAction::triggered, this, onActive(&SessionWindow::Paste));
    m_editCutAction->setToolTip(QStringLiteral("Cut"));
    m_editCopyAction->setToolTip(QStringLiteral("Copy"));
    m_editPasteAction->setToolTip(QStringLiteral("Paste"));

    m_viewToolbarAction = new QAction(QStringLiteral("&Toolbar"), this);
    m_viewStatusBarAction = new QAction(QStringLiteral("Status &Bar"), this);
    for (QAction* a : {m_viewToolbarAction, m_viewStatusBarAction}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // The matching connection for the toolbar is made in createToolBar, because the toolbar does
    // not exist yet at this point.
    connect(m_viewStatusBarAction, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    m_viewRefreshAction = new QAction(QStringLiteral("&Refresh"), this);

    // Ties an action member to its text, its options page and its shortcut. The member is held by
    // address so that the loop below can fill it in. Key_unknown stands for no shortcut, and the
    // page number is what showOptions hands to the session window, so it must not be taken from
    // the position in the table.
    struct PageItem {
        QAction** action;
        const char* text;
        int page;
        Qt::Key key;
    };
    const PageItem pages[] = {
        {&m_sessionAliasesAction, "&Aliases", 1, Qt::Key_F5},
        {&m_sessionActionsAction, "A&ctions", 2, Qt::Key_F6},
        {&m_sessionSubstitutesAction, "&Substitutes", 3, Qt::Key_F7},
        {&m_sessionKeyBindingsAction, "&Key bindings", 5, Qt::Key_unknown},
        {&m_sessionScriptAction, "&Script", 4, Qt::Key_F8},
        {&m_sessionOptionsAction, "&Options", 6, Qt::Key_unknown},
        {&m_sessionConnectionAction, "&Connection", 0, Qt::Key_F4},
    };
    for (const PageItem& item : pages) {
        *item.action = new QAction(QString::fromLatin1(item.text), this);
        if (item.key != Qt::Key_unknown) {
            (*item.action)->setShortcut(QKeySequence(item.key));
        }
        // The slot keeps its own copy of the page number, so it does not depend on the table,
        // which ends with this function.
        connect(*item.action, &QAction::triggered, this, page(item.page));
    }

    m_sessionTimersAction = make(QStringLiteral("&Timers"), onActive(&SessionWindow::ShowTimers));

    m_sessionServerInfoAction = make(QStringLiteral("Server &information"), [this] {
        SessionWindow* s = activeSession();
        if (s == nullptr) {
            return;
        }
        // What the server said about itself through MSSP, one variable a line.
        QString text;
        for (const auto& [name, value] : s->session().Telnet().ServerInfo()) {
            text += QString::fromStdString(name) + QStringLiteral(": ") +
                    QString::fromStdString(value) + u'\n';
        }
        // Nothing was received, so the box explains that instead of appearing blank.
        if (text.isEmpty()) {
            text = QStringLiteral("The server has sent no information about itself (MSSP).");
        }
        showMessage(this, QMessageBox::Information, text);
    });

    m_windowCascadeAction = make(QStringLiteral("&Cascade"), [this] {
        m_mdiArea->cascadeSubWindows();
        // Qt chooses the cascade sizes itself; windows that came out smaller than their size hint
        // are enlarged again, as far as the area allows.
        for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
            keepUsable(w);
        }
    });
    m_windowTileHorizontalAction = make(QStringLiteral("Tile &Horizontal"), [this] {
        // Qt tiles in a grid; stack the windows top to bottom instead.
        const auto windows = m_mdiArea->subWindowList();
        const QRect area = m_mdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        // With 3 windows in an area 600 high the tops are 0, 200 and 400 and each height is 200.
        // Integer division may leave a few pixels free at the bottom, as with 100 pixels for 3
        // windows: tops 0, 33 and 66, each 33 high. Without windows the loop does not run, so
        // nothing is divided by zero.
        for (int i = 0; i < n; ++i) {
            // Minimized and maximized windows are restored first, so they take part in the tiling.
            // The geometry has to come second, because restoring may set off keepUsable through
            // windowStateChanged, and the tile's size must be the last one applied.
            windows[i]->showNormal();
            windows[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        }
    });
    m_windowTileVerticalAction = make(QStringLiteral("Tile &Vertical"), [this] {
        const auto windows = m_mdiArea->subWindowList();
        const QRect area = m_mdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        // Same scheme with columns: 3 windows in a width of 800 start at 0, 266 and 533 and are
        // each 266 wide, which leaves single pixels between some of them.
        for (int i = 0; i < n; ++i) {
            windows[i]->showNormal();
            windows[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
    });
    m_windowArrangeIconsAction = make(QStringLiteral("&Arrange Icons"), [this] {
        // Lines the minimized windows up in one row along the bottom edge, each starting where the
        // one before ends. Windows in other states keep their place and take no room in the row.
        int x = 0;
        for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
            if (w->isMinimized()) {
                w->move(x, m_mdiArea->viewport()->height() - w->height());
                x += w->width();
            }
        }
    });

    m_helpOnlineDocumentationAction =
        make(QStringLiteral("&Online Documentation"), [this] { openDocumentation(); });
    m_helpCheckVersionAction =
        make(QStringLiteral("&Check version"), [this] { checkVersion(this); });
    m_helpAboutAction = make(QStringLiteral("&About "), [this] { showAbout(this); });
}

void MainWindow::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({m_fileNewAction, m_fileOpenAction, m_fileCloseAction});
    file->addSeparator();
    file->addActions(
        {m_fileSaveAction, m_fileSaveAsAction, m_fileSaveAllAction, m_fileSaveOnExitAction});
    file->addSeparator();
    file->addAction(m_fileRecentAction);
    file->addSeparator();
    file->addAction(m_fileExitAction);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addActions({m_editCutAction, m_editCopyAction, m_editPasteAction});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addActions({m_viewToolbarAction, m_viewStatusBarAction});
    view->addSeparator();
    view->addAction(m_viewRefreshAction);

    QMenu* session = menuBar()->addMenu(QStringLiteral("&Session"));
    session->addActions({m_sessionAliasesAction, m_sessionActionsAction, m_sessionSubstitutesAction,
                         m_sessionTimersAction, m_sessionKeyBindingsAction, m_sessionScriptAction});
    session->addSeparator();
    session->addActions({m_sessionOptionsAction, m_sessionConnectionAction});
    session->addSeparator();
    session->addAction(m_sessionServerInfoAction);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    // Session windows come, go and change their titles, so the list is built afresh each time the
    // menu is about to open. The call below fills it for the first time.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);
    updateWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions(
        {m_helpOnlineDocumentationAction, m_helpCheckVersionAction, m_helpAboutAction});
}

// Uses the same action objects as the menus, so enabling or disabling one in updateMenus changes
// the menu entry and the button together.
void MainWindow::createToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->addActions({m_fileNewAction, m_fileOpenAction, m_fileSaveAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_editCutAction, m_editCopyAction, m_editPasteAction});
    connect(m_viewToolbarAction, &QAction::toggled, m_toolBar, &QWidget::setVisible);
}

// Runs on each change of the active window, also when the last one has gone and no session is
// left. Save All is not switched here, since it works on the list of sessions and not on the
// active one.
void MainWindow::updateMenus() {
    const bool has = activeSession() != nullptr;
    for (QAction* a :
         {m_fileCloseAction, m_fileSaveAction, m_fileSaveAsAction, m_editCutAction,
          m_editCopyAction, m_editPasteAction, m_sessionAliasesAction, m_sessionActionsAction,
          m_sessionSubstitutesAction, m_sessionKeyBindingsAction, m_sessionScriptAction,
          m_sessionOptionsAction, m_sessionConnectionAction, m_sessionServerInfoAction}) {
        a->setEnabled(has);
    }
    m_sessionTimersAction->setEnabled(has);
}

// Called when another window becomes active and when the active session reports a new connection
// status. Without a session the text is emptied, so the status of a closed one does not linger.
void MainWindow::updateStatus() {
    const SessionWindow* s = activeSession();
    m_status->setText(s ? s->connectionStatus() : QString());
}

void MainWindow::updateWindowMenu() {
    // Clearing deletes the window entries, which the menu owns. The cascade, tile and arrange
    // actions belong to the main window, so they survive and can be added again below.
    m_windowMenu->clear();
    const auto windows = m_mdiArea->subWindowList();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        QAction* a =
            m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->activeSubWindow());
        // The entry holds a plain pointer to its window, so the list must be rebuilt before the
        // menu is shown again after a window has closed.
        connect(a, &QAction::triggered, this, [this, w] { m_mdiArea->setActiveSubWindow(w); });
    }
    if (!windows.isEmpty()) {
        m_windowMenu->addSeparator();
    }
    m_windowMenu->addActions({m_windowCascadeAction, m_windowTileHorizontalAction,
                              m_windowTileVerticalAction, m_windowArrangeIconsAction});
}

// Null when no window is active and also when the active one holds some other widget, so callers
// have to check the result.
SessionWindow* MainWindow::activeSession() const {
    if (QMdiSubWindow* w = m_mdiArea->activeSubWindow()) {
        return qobject_cast<SessionWindow*>(w->widget());
    }
    return nullptr;
}

void MainWindow::loadSettings() {
    // Each value that cannot be read puts the whole placement back to the fallback; a later
    // value that can be read still applies.
    auto fallback = [this] {
        // On a screen with 1920 x 1080 pixels available this gives a window of 1536 x 864 at 192,
        // 108. If Qt reports no screen at all, 1024 x 768 is assumed.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QSize size(static_cast<int>(available.width() * kFirstStartShare),
                         static_cast<int>(available.height() * kFirstStartShare));
        resize(size);
        move(available.x() + (available.width() - size.width()) / 2,
             available.y() + (available.height() - size.height()) / 2);
    };
    auto step = [&](auto&& apply) {
        try {
            apply();
        } catch (const Error&) {
            fallback();
        }
    };
    step([&] { m_fileSaveOnExitAction->setChecked(numberSetting("SaveOnExit") != 0); });
    // The toggled signal comes only when the check mark changes. A stored yes matches the initial
    // state and sends none, so the shared value is set here explicitly.
    application().saveOnExit = m_fileSaveOnExitAction->isChecked();
    step([&] {
        const std::int32_t state = numberSetting("MainWindowState");
        setWindowState(state == 2   ? Qt::WindowMaximized
                       : state == 1 ? Qt::WindowMinimized
                                    : Qt::WindowNoState);
    });
    // Each step changes one coordinate and keeps the other as it is. A stored left of 1500 twips
    // moves the window to x = 100; if the top then cannot be read, the fallback centres the
    // window, and the stored width and height are still applied after that.
    step([&] { move(numberSetting("MainLeft") / kTwipsPerPixel, y()); });
    step([&] { move(x(), numberSetting("MainTop") / kTwipsPerPixel); });
    auto length = [](const char* name) {
        const std::int32_t twips = numberSetting(name);
        // A size of zero or less is treated like an unreadable one: the Error is caught by step,
        // which applies the fallback.
        if (twips <= 0) {
            throw Error(380, "Invalid property value", "frmMain.Load");  // the window refuses it
        }
        return twips / kTwipsPerPixel;
    };
    step([&] { resize(length("MainWidth"), height()); });
    step([&] { resize(width(), length("MainHeight")); });
}

void MainWindow::storeSettings() {
    std::vector<std::pair<std::string, SettingInput>> values;
    // Yes is stored as -1; loadSettings takes any number other than 0 as yes.
    values.emplace_back("SaveOnExit", std::int32_t{application().saveOnExit ? -1 : 0});
    // A minimized window has no useful position or size, so only Save on Exit is written and the
    // placement values are left out.
    if (!isMinimized()) {
        const bool maximized = isMaximized();
        // For a normal window pos is used because it includes the window frame, just as the move
        // in loadSettings does; the position therefore comes back unchanged. A maximized window is
        // stored with left and top 0 and its present size.
        const QRect normal = maximized ? geometry() : QRect(pos(), size());
        values.emplace_back("MainWindowState", std::int32_t{maximized ? 2 : 0});
        values.emplace_back("MainLeft", std::int32_t{maximized ? 0 : normal.x() * kTwipsPerPixel});
        values.emplace_back("MainTop", std::int32_t{maximized ? 0 : normal.y() * kTwipsPerPixel});
        values.emplace_back("MainWidth", std::int32_t{width() * kTwipsPerPixel});
        values.emplace_back("MainHeight", std::int32_t{height() * kTwipsPerPixel});
    }
    try {
        SettingsStore().SetSettings(HKEY_LOCAL_MACHINE, kSettingsKey, values);
    } catch (const Error&) {
        // No settings key (start-up could not create it): nothing to keep the placement in.
    }
}

// Returns false if the exit must not go on: the question was cancelled or a session was not saved.
// The sessions are marked as decided only after all the saves have succeeded, so after an
// abandoned exit none of them carries the mark. With nothing to save it returns true without
// asking.
bool MainWindow::askBeforeExit() {
    std::vector<SessionWindow*> changed;
    QStringList names;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        if (auto* s = qobject_cast<SessionWindow*>(w->widget()); s && s->needsSaveQuestion()) {
            changed.push_back(s);
            names << QStringLiteral("'%1'").arg(QString::fromStdString(s->session().SessionName()));
        }
    }
    if (changed.empty()) {
        return true;
    }
    // One question for all of them, not one per window.
    const QString text = changed.size() == 1
                             ? QStringLiteral("Save the changes to %1?").arg(names.front())
                             : QStringLiteral("Save the changes to the sessions %1?")
                                   .arg(names.join(QStringLiteral(", ")));
    const auto answer = showMessage(this, QMessageBox::Question, text,
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Only Save and Discard let the exit go on; any other answer keeps the program open.
    if (answer != QMessageBox::Save && answer != QMessageBox::Discard) {
        return false;
    }
    if (answer == QMessageBox::Save) {
        for (SessionWindow* s : changed) {
            if (!s->saveBeforeClosing()) {
                return false;  // those saved so far stay saved and no longer ask
            }
        }
    }
    for (SessionWindow* s : changed) {
        s->setCloseDecided();
    }
    return true;
}

// First the question, then the closing of the session windows, and last the settings, so an exit
// that is called off writes nothing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!askBeforeExit()) {
        event->ignore();
        return;
    }
    m_mdiArea->closeAllSubWindows();
    // A session window that refused to close is still in the list, and then the main window stays
    // open too.
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    storeSettings();
    application().mainWindow = nullptr;
    event->accept();
}

// Leaving the minimized state makes the session windows catch up on their layout. Changes between
// normal and maximized pass through here as well, and the base class gets the event in each case.
void MainWindow::changeEvent(QEvent* event) {
    // While the main window was minimized the session windows skipped their layout passes.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
            if (auto* s = qobject_cast<SessionWindow*>(w->widget())) {
                s->UpdateLayout();
            }
        }
    }
    QMainWindow::changeEvent(event);
}

// Prepares the settings, beeps, and then opens a session file or offers the recent ones. A failure
// in preparing the settings is reported but does not stop the start. The whole trimmed command
// line counts as one file name, so blanks inside a path need no special care; the recent-sessions
// dialog appears only if no file is given and the list has entries.
void MainWindow::startUp(const QString& commandLine) {
    try {
        PrepareRegistry();
    } catch (const Error& e) {
        if (!m_settingsLockReported) {
            showMessage(this, QMessageBox::Warning,
                        QStringLiteral("Settings cannot be stored: %1")
                            .arg(QString::fromStdString(e.description)));
        }
    }
    dialogServices().beep(1);
    const QString file = commandLine.trimmed();
    if (!file.isEmpty()) {
        OpenFile(file);
    } else if (recentSessions().Count() > 0) {
        showRecentSessions();
    }
}

void MainWindow::showRecentSessions() {
    RecentSessionsDialog picker(this);
    picker.exec();
}

// Creates a session window with a socket and script host, shows it and makes it active. The script
// host is installed before the callers load a session file into the window. The result is returned
// without a loaded file, a remembered saved state or applied appearance; NewSession and OpenFile
// see to those.
SessionWindow* MainWindow::AddSessionWindow() {
    // The counter only goes up, so the default names Session1, Session2 and so on are not used
    // twice in one main window, even after a window has closed.
    ++m_sessionCounter;
    auto* child = new SessionWindow(std::make_unique<QtSocket>());
    InstallScriptHost(child->session(), std::make_unique<ScriptApplication>(*this));
    // The command handler's refusal (nesting too deep) sounds through the one media service.
    child->session().CmdHandler().SetBeep([this](std::int32_t n) { Media().Beep(n); });
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(child);
    // closeEvent counts on closed windows leaving the area's list, so they must be deleted on
    // closing and not merely hidden.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    connect(child, &SessionWindow::connectionStatusChanged, this, [this, child] {
        // A session in the background may change its connection too, but the status line belongs
        // to the active one.
        if (activeSession() == child) {
            updateStatus();
        }
    });
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this, frame](Qt::WindowStates, Qt::WindowStates now) {
                if (!(now & (Qt::WindowMaximized | Qt::WindowMinimized))) {
                    keepUsable(frame);  // restored: a window born maximized had no normal size
                }
            });
    child->session().SetSessionName("Session" + std::to_string(m_sessionCounter));
    placeNewWindow(frame);
    m_mdiArea->setActiveSubWindow(frame);
    // The window hands its focus to the command box, and the dialogs opened over it return it
    // there.
    child->commandBox()->setFocus();
    // saveAll walks this list and not the windows, so a session must be added here to be saved by
    // it.
    m_sessions.Add(&child->session());
    return child;
}

// Expects the frame to be in the area already, which is why it is skipped in the loop. If all the
// others are maximized, the new window is maximized too. A minimized one is enough to prevent
// that, but it is not counted for the offset.
void MainWindow::placeNewWindow(QMdiSubWindow* frame) {
    const auto windows = m_mdiArea->subWindowList();
    bool othersMaximized = true;
    int normal = 0;
    for (const QMdiSubWindow* w : windows) {
        if (w != frame) {
            othersMaximized = othersMaximized && w->isMaximized();
            normal += w->isMaximized() || w->isMinimized() ? 0 : 1;
        }
    }
    if (othersMaximized) {  // the first window too
        frame->showMaximized();
        return;
    }
    const QSize area = m_mdiArea->viewport()->size();
    const QSize share(static_cast<int>(area.width() * kNewWindowShare),
                      static_cast<int>(area.height() * kNewWindowShare));
    // The size hint may enlarge the share, and the area then limits the result, so the area wins
    // if the hint is larger. An area of 900 x 600 gives 600 x 400 when the hint is smaller than
    // that.
    const QSize size = share.expandedTo(frame->sizeHint()).boundedTo(area);
    // One title bar further per normal window, starting over where the next would leave the area.
    const int step = std::max(1, frame->height() - frame->widget()->height());
    const int room =
        std::max(1, std::min(area.width() - size.width(), area.height() - size.height()));
    // In an area of 900 x 600 with windows of 600 x 400 the room is 200. With a step of 30, six
    // normal windows give an offset of 180, while seven would give 210, which wraps to 9.
    const int offset = (normal * step) % (room + 1);
    frame->setGeometry(offset, offset, size.width(), size.height());
    frame->show();
}

// Enlarges a normal window to its size hint, or to the area if that is smaller, and never shrinks
// it. If the size is already enough, the position is not touched either.
void MainWindow::keepUsable(QMdiSubWindow* frame) {
    if (frame->isMaximized() || frame->isMinimized()) {
        return;
    }
    const QSize area = m_mdiArea->viewport()->size();
    const QSize size = frame->size().expandedTo(frame->sizeHint().boundedTo(area));
    if (size == frame->size()) {
        return;
    }
    // Moves the enlarged window back so that its right edge fits: at x = 700 with a new width of
    // 300 in an area 800 wide it goes to 500. The outer limit of 0 keeps the title bar reachable
    // if the window is larger than the area.
    const int x = std::max(0, std::min(frame->x(), area.width() - size.width()));
    const int y = std::max(0, std::min(frame->y(), area.height() - size.height()));
    frame->setGeometry(x, y, size.width(), size.height());
}

// Takes back a window whose setup failed. The pointer is null if AddSessionWindow itself threw,
// and then there is nothing to close. Names are cleared before closing, and the frame is closed if
// there is one, so that no empty frame stays behind in the area.
void MainWindow::unloadQuietly(SessionWindow* session) {
    if (session == nullptr) {
        return;
    }
    // Nameless, so its unload does not offer to save it.
    session->session().FileName.clear();
    session->session().SetSessionName("");
    if (QWidget* frame = session->parentWidget()) {
        frame->close();
    } else {
        session->close();
    }
}

// Fills a new window from default.xml in the program's folder. The file name of the session is not
// set, unlike in OpenFile, so the session is not tied to the defaults file. The loading flag tells
// the handler below which of its two messages applies.
void MainWindow::NewSession() {
    SessionWindow* child = nullptr;
    bool loading = false;
    try {
        child = AddSessionWindow();
        loading = true;
        const std::string defaults = (m_appFolder + QStringLiteral("/default.xml")).toStdString();
        LoadSessionFile(defaults, child->session());
        loading = false;
        child->applyAppearance();
        // Comes after loading, which may have brought in a name from the defaults, and before
        // rememberSavedState, so the empty name belongs to the state that later changes are
        // measured against.
        child->session().SetSessionName("");
        child->rememberSavedState();
        child->ShowOptions(0);
    } catch (const std::exception&) {
        unloadQuietly(child);
        showMessage(this, QMessageBox::Warning,
                    loading ? QStringLiteral("File not found: default.xml")
                            : QStringLiteral("Unknown error."));
    }
}

// Opens a session file in a new window. The session gets its file name before loading starts. If
// anything fails, the message depends on whether the load itself was running, and the window is
// removed again.
void MainWindow::OpenFile(const QString& fileName) {
    SessionWindow* child = nullptr;
    bool loading = false;
    try {
        child = AddSessionWindow();
        child->session().FileName = fileName.toStdString();
        loading = true;
        LoadSessionFile(fileName.toStdString(), child->session());
        loading = false;
        child->applyAppearance();
        child->rememberSavedState();
        child->ShowOptions(0);
        // Done last, so a file that could not be loaded does not enter the recent list. The
        // session name is read after loading, when the file has supplied it.
        recentSessions().Add(fileName.toStdString(), child->session().SessionName());
    } catch (const std::exception& e) {
        // The program's own Error carries its text in description; for other exceptions what has
        // to serve.
        const Error* error = dynamic_cast<const Error*>(&e);
        const QString description = QString::fromStdString(error ? error->description : e.what());
        if (loading) {
            showMessage(this, QMessageBox::Critical,
                        QStringLiteral("Error loading file: %1\n\n%2").arg(fileName, description));
        } else {
            showMessage(this, QMessageBox::Warning,
                        QStringLiteral("Unknown error.\n%1").arg(fileName));
        }
        unloadQuietly(child);
    }
}

void MainWindow::open() {
    const QString file = openDialog()(this, QStringLiteral("Open"), sessionFilter());
    // The dialog returns an empty name when it is cancelled, and then nothing is opened.
    if (!file.isEmpty()) {
        OpenFile(file);
    }
}

void MainWindow::closeActive() {
    if (QMdiSubWindow* w = m_mdiArea->activeSubWindow()) {
        w->close();
    }
}

void MainWindow::reportSaveError(const std::exception& e) {
    const Error* error = dynamic_cast<const Error*>(&e);
    showMessage(this, QMessageBox::Critical,
                QString::fromStdString(error ? error->description : e.what()));
}

void MainWindow::save() {
    if (SessionWindow* s = activeSession()) {
        try {
            s->Save(false);
        } catch (const std::exception& e) {
            reportSaveError(e);
        }
    }
}

void MainWindow::saveAs() {
    if (SessionWindow* s = activeSession()) {
        try {
            // The flag is the only difference from save: true asks for Save As, false for a plain
            // save.
            s->Save(true);
        } catch (const std::exception& e) {
            reportSaveError(e);
        }
    }
}

// The try block encloses the whole loop, so the first failure ends it with a single message. With
// no sessions the loop does nothing, which is why the action can stay enabled.
void MainWindow::saveAll() {
    try {
        for (std::int32_t i = 0; i < m_sessions.Count(); ++i) {
            SessionWindow::SaveKeepingFileName(*m_sessions.Item(i), false);
        }
    } catch (const std::exception& e) {
        reportSaveError(e);  // the sessions after the failing one stay unsaved
    }
}

// The page numbers come from the table in createActions. Without an active session the call does
// nothing.
void MainWindow::showOptions(int page) {
    if (SessionWindow* s = activeSession()) {
        s->ShowOptions(page);
    }
}

}  // namespace kestrune
