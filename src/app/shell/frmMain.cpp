#include "app/shell/frmMain.h"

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
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cmath>
#include <string>

#include "app/dialogs/DialogServices.h"
#include "app/platform/audio/SdlAudio.h"
#include "app/platform/net/QtSocket.h"
#include "app/platform/shell/QtShellServices.h"
#include "app/platform/shell/widgets/MessageBoxReporter.h"
#include "app/session/CmdBox.h"
#include "app/session/frmSession.h"
#include "app/shell/Application.h"
#include "app/shell/ScriptApplication.h"
#include "app/shell/VersionCheck.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmRecent.h"
#include "core/Error.h"
#include "core/commands/CommandHandler.h"
#include "core/media/MediaHandler.h"
#include "core/persistence/RecentCollection.h"
#include "core/persistence/RegistryHandler.h"
#include "core/persistence/clsUserSettings.h"
#include "core/ports/ShellServices.h"
#include "core/scripting/ScriptHandler.h"

namespace kestrune {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kFallbackLeft = 1000;
constexpr int kFallbackTop = 1000;
constexpr int kFallbackWidth = 6500;
constexpr int kFallbackHeight = 6500;

// One part of a command line as RunShellCommand splits it again: quoted, so blanks in a path
// stay inside it, with an inner quote doubled.
std::string commandLinePart(const std::string& text) {
    std::string part = "\"";
    for (const char c : text) {
        part += c == '"' ? "\"\"" : std::string(1, c);
    }
    return part + "\"";
}

QString systemOpenDialog(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

frmMain::OpenDialog& openDialog() {
    static frmMain::OpenDialog dialog = systemOpenDialog;
    return dialog;
}

enum class EditIcon { Cut, Copy, Paste };

// The desktop theme's edit icons when it has them; otherwise simple ones drawn here, since Qt's
// own style offers none for cut, copy and paste.
QIcon editIcon(EditIcon kind) {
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

std::int32_t numberSetting(const char* name) {
    const SettingValue v = RegistryHandler().GetSetting(HKEY_LOCAL_MACHINE, kSettingsKey, name);
    if (const auto* n = std::get_if<std::int32_t>(&v)) {
        return *n;
    }
    throw Error(kErrRegistryType, "UnKnown data type.", "frmMain.Load");
}

}  // namespace

void frmMain::setOpenDialog(OpenDialog dialog) {
    openDialog() = dialog ? std::move(dialog) : OpenDialog(systemOpenDialog);
}

QString frmMain::sessionFilter() {
    return QStringLiteral("Kestrune Sessions (*.xml);;All Files (*.*)");
}

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent),
      m_mdiArea(new QMdiArea(this)),
      m_appFolder(QCoreApplication::applicationDirPath()) {
    application().mainWindow = this;
    setWindowTitle(QStringLiteral("Kestrune"));
    setWindowIcon(QIcon(m_appFolder + QStringLiteral("/kestrune.png")));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::updateMenus);

    showAbout = [](QWidget* owner) { frmAbout(owner).exec(); };
    checkVersion = [](QWidget* owner) { kestrune::checkVersion(owner); };
    openDocumentation = [] { openOnlineDocumentation(); };

    createActions();
    createMenus();
    createToolBar();
    statusBar()->addWidget(new QLabel(QStringLiteral("Status"), this));
    resize(480, 331);  // 7200 x 4965 twips
    loadSettings();
    updateMenus();
}

frmMain::~frmMain() {
    // Sessions may still reach Media while their windows go; the area's children go first.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    delete m_mdiArea;
    m_mdiArea = nullptr;
    if (application().mainWindow == this) {
        application().mainWindow = nullptr;
    }
}

MediaHandler& frmMain::Media() {
    if (!m_media) {
        m_audio = std::make_unique<platform::SdlAudio>();
        m_shell = std::make_unique<platform::QtShellServices>();
        m_reporter = std::make_unique<platform::MessageBoxReporter>(this);
        m_media = std::make_unique<MediaHandler>(*m_audio, *m_audio, *m_shell, *m_reporter);
        m_media->SetScriptOpenerLookup([] { return AssociatedOpenCommand(".krs"); });
    }
    return *m_media;
}

void frmMain::installMediaServices() {
    DialogServices services;
    services.beep = [this](int n) { Media().Beep(n); };
    services.shellOpen = [this](const std::string& path) {
        Media().ShellOpen(path);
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

void frmMain::createActions() {
    auto make = [this](const QString& text, auto slot, const QKeySequence& key = {}) {
        auto* action = new QAction(text, this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto onActive = [this](void (frmSession::*method)()) {
        return [this, method] {
            // Edit commands never report errors, also not the lack of a session window.
            if (frmSession* s = activeSession()) {
                try {
                    (s->*method)();
                } catch (const std::exception&) {
                }
            }
        };
    };
    auto page = [this](int n) { return [this, n] { showOptions(n); }; };

    mnuFileNew = make(QStringLiteral("&New"), &frmMain::NewSession, QKeySequence::New);
    mnuFileNew->setToolTip(QStringLiteral("New"));
    mnuFileNew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    mnuFileOpen = make(QStringLiteral("&Open..."), &frmMain::open, QKeySequence::Open);
    mnuFileOpen->setToolTip(QStringLiteral("Open"));
    mnuFileOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    mnuFileClose = make(QStringLiteral("&Close"), &frmMain::closeActive);
    mnuFileSave = make(QStringLiteral("&Save"), &frmMain::save, QKeySequence::Save);
    mnuFileSave->setToolTip(QStringLiteral("Save"));
    mnuFileSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    mnuFileSaveAs = make(QStringLiteral("Save &As..."), &frmMain::saveAs);
    mnuFileSaveAll = make(QStringLiteral("Save A&ll"), &frmMain::saveAll);
    mnuFileSaveOnExit = new QAction(QStringLiteral("Save on Exit"), this);
    mnuFileSaveOnExit->setCheckable(true);
    mnuFileSaveOnExit->setChecked(true);
    connect(mnuFileSaveOnExit, &QAction::toggled, this,
            [](bool on) { application().blnSaveOnExit = on; });
    mnuFileRecent = make(QStringLiteral("Recent Sessions"), &frmMain::showRecentSessions);
    mnuFileExit = make(QStringLiteral("E&xit"), &QWidget::close);

    mnuEditCut = new QAction(editIcon(EditIcon::Cut), QStringLiteral("Cu&t"), this);
    mnuEditCut->setShortcut(QKeySequence::Cut);
    connect(mnuEditCut, &QAction::triggered, this, onActive(&frmSession::Cut));
    mnuEditCopy = new QAction(editIcon(EditIcon::Copy), QStringLiteral("&Copy"), this);
    mnuEditCopy->setShortcut(QKeySequence::Copy);
    connect(mnuEditCopy, &QAction::triggered, this, onActive(&frmSession::Copy));
    mnuEditPaste = new QAction(editIcon(EditIcon::Paste), QStringLiteral("&Paste"), this);
    mnuEditPaste->setShortcut(QKeySequence::Paste);
    connect(mnuEditPaste, &QAction::triggered, this, onActive(&frmSession::Paste));
    mnuEditCut->setToolTip(QStringLiteral("Cut"));
    mnuEditCopy->setToolTip(QStringLiteral("Copy"));
    mnuEditPaste->setToolTip(QStringLiteral("Paste"));

    mnuViewToolbar = new QAction(QStringLiteral("&Toolbar"), this);
    mnuViewStatusBar = new QAction(QStringLiteral("Status &Bar"), this);
    for (QAction* a : {mnuViewToolbar, mnuViewStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    connect(mnuViewStatusBar, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    mnuViewRefresh = new QAction(QStringLiteral("&Refresh"), this);

    struct PageItem {
        QAction** action;
        const char* text;
        int page;
        Qt::Key key;
    };
    const PageItem pages[] = {
        {&mnuSessionAliases, "&Aliases", 1, Qt::Key_F5},
        {&mnuSessionActions, "A&ctions", 2, Qt::Key_F6},
        {&mnuSessionSubstitutes, "&Substitutes", 3, Qt::Key_F7},
        {&mnuSessionKeyBindings, "&Key bindings", 5, Qt::Key_unknown},
        {&mnuSessionScript, "&Script", 4, Qt::Key_F8},
        {&mnuSessionOptions, "&Options", 6, Qt::Key_unknown},
        {&mnuSessionConnection, "&Connection", 0, Qt::Key_F4},
    };
    for (const PageItem& item : pages) {
        *item.action = new QAction(QString::fromLatin1(item.text), this);
        if (item.key != Qt::Key_unknown) {
            (*item.action)->setShortcut(QKeySequence(item.key));
        }
        connect(*item.action, &QAction::triggered, this, page(item.page));
    }

    mnuWindowCascade = make(QStringLiteral("&Cascade"), [this] { m_mdiArea->cascadeSubWindows(); });
    mnuWindowTileHorizontal = make(QStringLiteral("Tile &Horizontal"), [this] {
        // Qt tiles in a grid; stack the windows top to bottom instead.
        const auto windows = m_mdiArea->subWindowList();
        const QRect area = m_mdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        for (int i = 0; i < n; ++i) {
            windows[i]->showNormal();
            windows[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
        }
    });
    mnuWindowTileVertical = make(QStringLiteral("Tile &Vertical"), [this] {
        const auto windows = m_mdiArea->subWindowList();
        const QRect area = m_mdiArea->viewport()->rect();
        const int n = static_cast<int>(windows.size());
        for (int i = 0; i < n; ++i) {
            windows[i]->showNormal();
            windows[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
    });
    mnuWindowArrangeIcons = make(QStringLiteral("&Arrange Icons"), [this] {
        int x = 0;
        for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
            if (w->isMinimized()) {
                w->move(x, m_mdiArea->viewport()->height() - w->height());
                x += w->width();
            }
        }
    });

    mnuHelpOnlineDocumentation =
        make(QStringLiteral("&Online Documentation"), [this] { openDocumentation(); });
    mnuHelpCheckVersion = make(QStringLiteral("&Check version"), [this] { checkVersion(this); });
    mnuHelpAbout = make(QStringLiteral("&About "), [this] { showAbout(this); });
}

void frmMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({mnuFileNew, mnuFileOpen, mnuFileClose});
    file->addSeparator();
    file->addActions({mnuFileSave, mnuFileSaveAs, mnuFileSaveAll, mnuFileSaveOnExit});
    file->addSeparator();
    file->addAction(mnuFileRecent);
    file->addSeparator();
    file->addAction(mnuFileExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addActions({mnuEditCut, mnuEditCopy, mnuEditPaste});

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addActions({mnuViewToolbar, mnuViewStatusBar});
    view->addSeparator();
    view->addAction(mnuViewRefresh);

    QMenu* session = menuBar()->addMenu(QStringLiteral("&Session"));
    session->addActions({mnuSessionAliases, mnuSessionActions, mnuSessionSubstitutes,
                         mnuSessionKeyBindings, mnuSessionScript});
    session->addSeparator();
    session->addActions({mnuSessionOptions, mnuSessionConnection});

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMain::updateWindowMenu);
    updateWindowMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({mnuHelpOnlineDocumentation, mnuHelpCheckVersion, mnuHelpAbout});
}

void frmMain::createToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->addActions({mnuFileNew, mnuFileOpen, mnuFileSave});
    m_toolBar->addSeparator();
    m_toolBar->addActions({mnuEditCut, mnuEditCopy, mnuEditPaste});
    connect(mnuViewToolbar, &QAction::toggled, m_toolBar, &QWidget::setVisible);
}

void frmMain::updateMenus() {
    const bool has = activeSession() != nullptr;
    for (QAction* a :
         {mnuFileClose, mnuFileSave, mnuFileSaveAs, mnuEditCut, mnuEditCopy, mnuEditPaste,
          mnuSessionAliases, mnuSessionActions, mnuSessionSubstitutes, mnuSessionKeyBindings,
          mnuSessionScript, mnuSessionOptions, mnuSessionConnection}) {
        a->setEnabled(has);
    }
}

void frmMain::updateWindowMenu() {
    m_windowMenu->clear();
    const auto windows = m_mdiArea->subWindowList();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        QAction* a =
            m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { m_mdiArea->setActiveSubWindow(w); });
    }
    if (!windows.isEmpty()) {
        m_windowMenu->addSeparator();
    }
    m_windowMenu->addActions(
        {mnuWindowCascade, mnuWindowTileHorizontal, mnuWindowTileVertical, mnuWindowArrangeIcons});
}

frmSession* frmMain::activeSession() const {
    if (QMdiSubWindow* w = m_mdiArea->activeSubWindow()) {
        return qobject_cast<frmSession*>(w->widget());
    }
    return nullptr;
}

void frmMain::loadSettings() {
    // Each value that cannot be read puts the whole placement back to the fallback; a later
    // value that can be read still applies.
    auto fallback = [this] {
        move(kFallbackLeft / kTwipsPerPixel, kFallbackTop / kTwipsPerPixel);
        resize(kFallbackWidth / kTwipsPerPixel, kFallbackHeight / kTwipsPerPixel);
    };
    auto step = [&](auto&& apply) {
        try {
            apply();
        } catch (const Error&) {
            fallback();
        }
    };
    step([&] { mnuFileSaveOnExit->setChecked(numberSetting("SaveOnExit") != 0); });
    application().blnSaveOnExit = mnuFileSaveOnExit->isChecked();
    step([&] {
        const std::int32_t state = numberSetting("MainWindowState");
        setWindowState(state == 2   ? Qt::WindowMaximized
                       : state == 1 ? Qt::WindowMinimized
                                    : Qt::WindowNoState);
    });
    step([&] { move(numberSetting("MainLeft") / kTwipsPerPixel, y()); });
    step([&] { move(x(), numberSetting("MainTop") / kTwipsPerPixel); });
    auto length = [](const char* name) {
        const std::int32_t twips = numberSetting(name);
        if (twips <= 0) {
            throw Error(380, "Invalid property value", "frmMain.Load");  // the window refuses it
        }
        return twips / kTwipsPerPixel;
    };
    step([&] { resize(length("MainWidth"), height()); });
    step([&] { resize(width(), length("MainHeight")); });
}

void frmMain::storeSettings() {
    std::vector<std::pair<std::string, SettingInput>> values;
    values.emplace_back("SaveOnExit", std::int32_t{application().blnSaveOnExit ? -1 : 0});
    if (!isMinimized()) {
        const bool maximized = isMaximized();
        const QRect normal = maximized ? geometry() : QRect(pos(), size());
        values.emplace_back("MainWindowState", std::int32_t{maximized ? 2 : 0});
        values.emplace_back("MainLeft", std::int32_t{maximized ? 0 : normal.x() * kTwipsPerPixel});
        values.emplace_back("MainTop", std::int32_t{maximized ? 0 : normal.y() * kTwipsPerPixel});
        values.emplace_back("MainWidth", std::int32_t{width() * kTwipsPerPixel});
        values.emplace_back("MainHeight", std::int32_t{height() * kTwipsPerPixel});
    }
    try {
        RegistryHandler().SetSettings(HKEY_LOCAL_MACHINE, kSettingsKey, values);
    } catch (const Error&) {
        // No settings key (start-up could not create it): nothing to keep the placement in.
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    storeSettings();
    application().mainWindow = nullptr;
    event->accept();
}

void frmMain::changeEvent(QEvent* event) {
    // While the main window was minimized the session windows skipped their layout passes.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
            if (auto* s = qobject_cast<frmSession*>(w->widget())) {
                s->UpdateLayout();
            }
        }
    }
    QMainWindow::changeEvent(event);
}

void frmMain::startUp(const QString& commandLine) {
    try {
        PrepareRegistry();
    } catch (const Error& e) {
        showMessage(this, QMessageBox::Warning,
                    QStringLiteral("Settings cannot be stored: %1").arg(fromCp1252(e.description)));
    }
    dialogServices().beep(1);
    const QString file = commandLine.trimmed();
    if (!file.isEmpty()) {
        OpenFile(file);
    } else if (recentSessions().Count() > 0) {
        showRecentSessions();
    }
}

void frmMain::showRecentSessions() {
    frmRecent picker(this);
    picker.exec();
}

frmSession* frmMain::AddSessionWindow() {
    ++m_sessionCounter;
    auto* child = new frmSession(std::make_unique<QtSocket>());
    InstallScriptHost(child->session(), std::make_unique<ScriptApplication>(*this));
    // The command handler's refusal (nesting too deep) sounds through the one media service.
    child->session().CmdHandler().SetBeep([this](std::int32_t n) { Media().Beep(n); });
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(child);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (m_sessions.Count() == 0) {
        frame->setWindowState(Qt::WindowMaximized);
    }
    child->session().SetSessionName("Session" + std::to_string(m_sessionCounter));
    child->show();
    m_mdiArea->setActiveSubWindow(frame);
    // The window hands its focus to the command box, and the dialogs opened over it return it
    // there.
    child->cmdBox()->setFocus();
    m_sessions.Add(&child->session());
    return child;
}

void frmMain::unloadQuietly(frmSession* session) {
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

void frmMain::NewSession() {
    frmSession* child = nullptr;
    bool loading = false;
    try {
        child = AddSessionWindow();
        loading = true;
        const std::string defaults = (m_appFolder + QStringLiteral("/default.xml")).toStdString();
        clsUserSettings().Load(defaults, child->session());
        loading = false;
        child->applyAppearance();
        child->session().SetSessionName("");
        child->ShowOptions(0);
    } catch (const std::exception&) {
        unloadQuietly(child);
        showMessage(this, QMessageBox::Warning,
                    loading ? QStringLiteral("File not found: default.xml")
                            : QStringLiteral("Unknown error."));
    }
}

void frmMain::OpenFile(const QString& sFile) {
    frmSession* child = nullptr;
    bool loading = false;
    try {
        child = AddSessionWindow();
        child->session().FileName = sFile.toStdString();
        loading = true;
        clsUserSettings().Load(sFile.toStdString(), child->session());
        loading = false;
        child->applyAppearance();
        child->ShowOptions(0);
        recentSessions().Add(sFile.toStdString(), child->session().SessionName());
    } catch (const std::exception& e) {
        const Error* error = dynamic_cast<const Error*>(&e);
        const QString description = fromCp1252(error ? error->description : e.what());
        if (loading) {
            showMessage(this, QMessageBox::Critical,
                        QStringLiteral("Error loading file: %1\n\n%2").arg(sFile, description));
        } else {
            showMessage(this, QMessageBox::Warning,
                        QStringLiteral("Unknown error.\n%1").arg(sFile));
        }
        unloadQuietly(child);
    }
}

void frmMain::open() {
    const QString file = openDialog()(this, QStringLiteral("Open"), sessionFilter());
    if (!file.isEmpty()) {
        OpenFile(file);
    }
}

void frmMain::closeActive() {
    if (QMdiSubWindow* w = m_mdiArea->activeSubWindow()) {
        w->close();
    }
}

void frmMain::reportSaveError(const std::exception& e) {
    const Error* error = dynamic_cast<const Error*>(&e);
    showMessage(this, QMessageBox::Critical, fromCp1252(error ? error->description : e.what()));
}

void frmMain::save() {
    if (frmSession* s = activeSession()) {
        try {
            s->Save(false);
        } catch (const std::exception& e) {
            reportSaveError(e);
        }
    }
}

void frmMain::saveAs() {
    if (frmSession* s = activeSession()) {
        try {
            s->Save(true);
        } catch (const std::exception& e) {
            reportSaveError(e);
        }
    }
}

void frmMain::saveAll() {
    try {
        for (std::int32_t i = 0; i < m_sessions.Count(); ++i) {
            frmSession::SaveKeepingFileName(*m_sessions.Item(i), false);
        }
    } catch (const std::exception& e) {
        reportSaveError(e);  // the sessions after the failing one stay unsaved
    }
}

void frmMain::showOptions(int page) {
    if (frmSession* s = activeSession()) {
        s->ShowOptions(page);
    }
}

}  // namespace kestrune
