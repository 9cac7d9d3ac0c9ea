#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/session/Session.h"
#include "platform/gui/QtClipboard.h"
#include "platform/time/QtScheduler.h"

namespace kestrune {

class CommandBox;
class CommandBoxSplitter;
class FindBar;
class TerminalView;

// One session window: the terminal on top, the splitter bar, the command box at the bottom,
// wrapped around the core session model that holds the connection, the rules and the data
// paths. The window forwards input to the model and lays out its three controls.
// Scripts see the session as "Session" (TypeName "frmSession").
class SessionWindow : public QWidget, private SessionObserver {
    Q_OBJECT

public:
    // Layout sizes in pixels (twips / 15): the splitter is 45 twips high, the command box 1095.
    static constexpr int kSplitterHeight = 3;
    static constexpr int kCommandBoxLeft = 0;
    static constexpr int kTerminalLeft = 0;
    static constexpr int kTerminalTop = 0;

    explicit SessionWindow(std::unique_ptr<Socket> socket, QWidget* parent = nullptr);
    ~SessionWindow() override;

    Session& session() { return *m_session; }
    // The keyring every new window's session keeps its stored login's password in; nullptr
    // brings back the desktop keyring (QtKeychain). Tests give a fake.
    static void setSecretStore(SecretStore* store);
    TerminalView* terminalView() const { return m_view; }
    CommandBox* commandBox() const { return m_commandBox; }
    CommandBoxSplitter* splitter() const { return m_splitter; }
    FindBar* findBar() const { return m_findBar; }

    void Copy();
    void Cut();
    void Paste();
    void UpdateLayout();
    // Returns false when nothing was written (dialog cancelled); a failed write throws.
    bool Save(bool saveAs);
    // Session::Save that keeps the session's file name when the write fails, so the next save
    // (the one at exit too) and the %SessionPath% of its modules stay with the file it came from.
    static bool SaveKeepingFileName(Session& session, bool saveAs);
    // 0 connection dialog, 1-6 the editors, modally. Any other page raises error 5 (the
    // session's own rule, which scripts reach as well).
    void ShowOptions(int page);
    // The rule organizer's timers page, modally (the menu's; scripts reach timers directly).
    void ShowTimers();
    // Applies the session's command box appearance and palette after a file or a dialog
    // changed them.
    void applyAppearance();

    // What the session would write now, remembered as what its file holds: after loading and
    // after each save through this window.
    void rememberSavedState();
    // Whether the session holds something its file does not: it differs from what was last
    // loaded or saved here, and from the file on disk (a save elsewhere, Save All, counts).
    bool hasUnsavedChanges() const;
    // Whether closing must ask Save / Don't Save / Cancel: a named session with unsaved changes
    // that "Save on Exit" would not write by itself (it is off, or there is no file yet).
    bool needsSaveQuestion() const;
    // Saves before the window closes. Returns whether closing may go on: false when the save
    // dialog was cancelled, or the write failed and the player kept the window.
    bool saveBeforeClosing();
    // The question was answered already (Exit asks once for every window): the next close
    // neither asks nor saves.
    void setCloseDecided() { m_closeDecided = true; }

    // 80 x 24 cells in the session's font, with the command box below.
    QSize sizeHint() const override;
    // "Connected to HOST:PORT", "Connecting…" or "Disconnected", for the status bar.
    QString connectionStatus() const;

    // The save dialog; tests replace it. Returns the chosen name, an empty text, or nullopt when
    // cancelled.
    using SaveDialog = std::function<std::optional<QString>(
        QWidget* parent, const QString& title, const QString& fileName, const QString& filter)>;
    static void setSaveDialog(SaveDialog dialog);

    // The save dialog's filter, in Qt's notation of "Kestrune Sessions (*.xml)|*.xml|All Files
    // (*.*)|*.*".
    static QString saveFilter();

signals:
    void connectionStatusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // SessionObserver
    void TerminalWritten(std::string_view plainText) override;
    void CaptionChanged(const std::string& caption) override;
    void CmdBoxAppearanceChanged(const CmdBoxAppearance& appearance) override;
    void LayoutRequested() override;
    void ConnectionStateChanged(SocketState state) override;
    void CopyRequested() override;
    void CutRequested() override;
    void PasteRequested() override;
    void OptionsRequested(std::int32_t page) override;
    std::optional<std::string> ChooseSaveFileName(const std::string& title,
                                                  const std::string& fileName) override;
    void CertificateRefused(const std::string& fingerprint, const std::string& problem) override;
    std::string TrustedFingerprint(const std::string& host, std::int32_t port) override;

    void writeScreenDump();
    std::vector<std::u32string> completionTexts() const;
    void followEcho();
    std::string fileText() const;
    void layOutGuarded();
    bool minimized() const;
    void onResizeStart(int x, int y);
    void onResizeMove(int x, int y);
    void onResizeEnd(bool apply, int x, int y);

    QtClipboard m_clipboard;
    // Declared before the session, which keeps a pointer to it, so it outlives the session.
    QtScheduler m_scheduler;
    std::unique_ptr<Session> m_session;
    TerminalView* m_view = nullptr;
    CommandBoxSplitter* m_splitter = nullptr;
    CommandBox* m_commandBox = nullptr;
    FindBar* m_findBar = nullptr;
    int m_commandBoxHeight = 73;  // 1095 twips
    int m_dragStarted = 0;
    bool m_layoutGuard = false;
    bool m_closeDecided = false;
    std::string m_savedText;
    QString m_remote;  // HOST:PORT of the connection being made or held
    // Test-only: KESTRUNE_SCREEN_DUMP names a file that gets the live screen as text after
    // output arrives, so an end-to-end test can see what a real window shows.
    QString m_screenDump;
    bool m_dumpQueued = false;
};

}  // namespace kestrune
