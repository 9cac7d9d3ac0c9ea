#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

#include "core/session/OpenSessionList.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kestrune {

class SessionWindow;
class MediaHandler;
class MessageReporter;
class ShellServices;
namespace platform {
class SdlAudio;
}

// The main window: a multiple-document frame holding the session windows, with the menus and
// the toolbar that act on the active one. Scripts see it as "Application" (TypeName "frmMain").
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    OpenSessionList& Sessions() { return m_sessions; }
    // Sounds, music, documents and programs; made on first use.
    MediaHandler& Media();
    // Routes the dialogs' sounds, shell opening and file-type registration through Media and the
    // settings store. The program calls it once; tests keep their recorders instead.
    void installMediaServices();
    void OpenFile(const QString& fileName);
    void NewSession();

    // What start-up does once the window is shown: settings keys, the start-up sound, then the
    // file named by the command line or the recent-sessions picker.
    void startUp(const QString& commandLine);
    void showRecentSessions();

    SessionWindow* activeSession() const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    QLabel* statusLabel() const { return m_status; }
    int sessionCounter() const { return m_sessionCounter; }
    // The folder of default.xml; the executable's folder unless tests set another.
    QString applicationFolder() const { return m_appFolder; }
    void setApplicationFolder(const QString& folder) { m_appFolder = folder; }

    // The open-file dialog; tests replace it. Returns the chosen path or an empty text.
    using OpenDialog =
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    static void setOpenDialog(OpenDialog dialog);
    static QString sessionFilter();

    // Each of these opens a modal window; tests replace them.
    std::function<void(QWidget* parent)> showAbout;
    std::function<void(QWidget* parent)> checkVersion;
    std::function<void()> openDocumentation;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void updateMenus();
    void updateStatus();
    void placeNewWindow(QMdiSubWindow* frame);
    // Grows a normal (not maximized, not minimized) session window to 80 x 24 cells where the
    // area has the room, keeping it inside the area.
    void keepUsable(QMdiSubWindow* frame);
    bool askBeforeExit();
    void updateWindowMenu();
    void loadSettings();
    void storeSettings();
    SessionWindow* AddSessionWindow();
    void unloadQuietly(SessionWindow* session);

    void open();
    void closeActive();
    void save();
    void saveAs();
    void saveAll();
    void reportSaveError(const std::exception& e);
    void showOptions(int page);

    QMdiArea* m_mdiArea;
    QMenu* m_windowMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_status = nullptr;
    OpenSessionList m_sessions;
    std::unique_ptr<platform::SdlAudio> m_audio;
    std::unique_ptr<ShellServices> m_shell;
    std::unique_ptr<MessageReporter> m_reporter;
    std::unique_ptr<MediaHandler> m_media;
    int m_sessionCounter = 0;
    QString m_appFolder;

public:
    // The menu items, public so that tests and scripts' hosts can reach them by name.
    QAction* m_fileNewAction = nullptr;
    QAction* m_fileOpenAction = nullptr;
    QAction* m_fileCloseAction = nullptr;
    QAction* m_fileSaveAction = nullptr;
    QAction* m_fileSaveAsAction = nullptr;
    QAction* m_fileSaveAllAction = nullptr;
    QAction* m_fileSaveOnExitAction = nullptr;
    QAction* m_fileRecentAction = nullptr;
    QAction* m_fileExitAction = nullptr;
    QAction* m_editCutAction = nullptr;
    QAction* m_editCopyAction = nullptr;
    QAction* m_editPasteAction = nullptr;
    QAction* m_viewToolbarAction = nullptr;
    QAction* m_viewStatusBarAction = nullptr;
    QAction* m_viewRefreshAction = nullptr;
    QAction* m_sessionAliasesAction = nullptr;
    QAction* m_sessionActionsAction = nullptr;
    QAction* m_sessionSubstitutesAction = nullptr;
    QAction* m_sessionTimersAction = nullptr;
    QAction* m_sessionKeyBindingsAction = nullptr;
    QAction* m_sessionScriptAction = nullptr;
    QAction* m_sessionOptionsAction = nullptr;
    QAction* m_sessionConnectionAction = nullptr;
    QAction* m_sessionServerInfoAction = nullptr;
    QAction* m_windowCascadeAction = nullptr;
    QAction* m_windowTileHorizontalAction = nullptr;
    QAction* m_windowTileVerticalAction = nullptr;
    QAction* m_windowArrangeIconsAction = nullptr;
    QAction* m_helpOnlineDocumentationAction = nullptr;
    QAction* m_helpCheckVersionAction = nullptr;
    QAction* m_helpAboutAction = nullptr;
    bool m_settingsLockReported = false;
};

}  // namespace kestrune
