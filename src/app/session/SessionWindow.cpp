/*
 * Joins one core Session to the terminal view, splitter and command box that show it, and answers
 * the callbacks the session makes to it as observer. Commands go from the box through
 * EvaluateCommand into the session; what the session writes comes back through TerminalWritten,
 * which feeds the speech, the masking of the box and the screen dump. Resizes, drags and
 * appearance changes all lay out through layOutGuarded, working from m_commandBoxHeight. Save
 * remembers the text it wrote, so that closing can tell whether anything changed. The observer is
 * attached once the controls exist and detached before they go, because the callbacks use them.
 */
#include "app/session/SessionWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

#include "app/dialogs/ConnectionDialog.h"
#include "app/dialogs/DialogServices.h"
#include "app/dialogs/LogDialog.h"
#include "app/dialogs/OptionPages.h"
#include "app/session/Colors.h"
#include "app/session/CommandBox.h"
#include "app/session/CommandBoxSplitter.h"
#include "app/session/FindBar.h"
#include "app/session/SessionSpeech.h"
#include "app/session/TerminalView.h"
#include "app/session/VirtualKeys.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "base/Error.h"
#include "core/persistence/SessionFileWriter.h"
#include "core/persistence/SettingsStore.h"
#include "core/session/SessionFileBinding.h"
#include "core/terminal/Terminal.h"
#include "platform/secrets/QtKeychainSecretStore.h"

namespace kestrune {

namespace {

// Converts the session's box height to pixels: 1095 twips / 15 = 73.
constexpr double kTwipsPerPixel = 15.0;

// Keeps two outcomes apart: nullopt when the player cancelled, an empty text when the dialog was
// accepted without a file.
std::optional<QString> systemSaveDialog(QWidget* parent, const QString& title,
                                        const QString& fileName, const QString& filter) {
    QFileDialog dialog(parent, title, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // saving over the old file is the point
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

// Hands out the pointer itself by reference, so setSecretStore can assign through it. Null stands
// for the desktop keyring.
SecretStore*& chosenSecretStore() {
    static SecretStore* store = nullptr;
    return store;
}

// The keyring is static because each session keeps the address it is given here; it has to live as
// long as any window. The choice is read when a window is built, so a later setSecretStore leaves
// open windows with the store they have.
SecretStore& secretStore() {
    static QtKeychainSecretStore keyring;
    return chosenSecretStore() ? *chosenSecretStore() : keyring;
}

SessionWindow::SaveDialog& saveDialog() {
    static SessionWindow::SaveDialog dialog = systemSaveDialog;
    return dialog;
}

// Clipboard text (CR LF between lines, as the core keeps it) as the command box takes it: one
// line break each, where a CR of its own would make a second.
QString boxText(const std::string& clipboardText) {
    // "a\r\nb" becomes "a\nb"; a CR without an LF after it stays as it is.
    return QString::fromStdString(clipboardText)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

void SessionWindow::setSecretStore(SecretStore* store) {
    chosenSecretStore() = store;
}

// An empty function brings back the system dialog, so the stored one can always be called.
void SessionWindow::setSaveDialog(SaveDialog dialog) {
    saveDialog() = dialog ? std::move(dialog) : SaveDialog(systemSaveDialog);
}

QString SessionWindow::saveFilter() {
    return QStringLiteral("Kestrune Sessions (*.xml);;All Files (*.*)");
}

SessionWindow::SessionWindow(std::unique_ptr<Socket> socket, QWidget* parent)
    : QWidget(parent), m_session(std::make_unique<Session>(std::move(socket))) {
    // An accepted close also deletes the window, so nobody may hold on to a SessionWindow pointer
    // past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_session->SetScheduler(&m_scheduler);
    m_session->Terminal().SetClipboard(&m_clipboard);
    m_session->SetSecretStore(&secretStore());

    m_view = new TerminalView(m_session->Terminal(), this);
    m_view->openAddress = [](const std::string& address) { dialogServices().shellOpen(address); };
    // The output takes no text itself: what is pasted there goes to the command box, which gets
    // the focus first so the player can go on typing. The lambda reads m_commandBox only when it
    // runs, so it may be set before the box is created.
    m_view->paste = [this] {
        m_commandBox->setFocus(Qt::OtherFocusReason);
        m_commandBox->insertCommandText(boxText(m_clipboard.GetText()));
    };
    m_view->pastePrimary = [this] {
        m_commandBox->setFocus(Qt::OtherFocusReason);
        m_commandBox->insertCommandText(boxText(m_clipboard.GetPrimaryText()));
    };
    m_splitter = new CommandBoxSplitter(this);
    m_splitter->SetBackColor(bgrOf(palette().color(QPalette::Window)));
    m_commandBox = new CommandBox(this);
    // Ties recording to the terminal's local echo, the same state that masks the box in
    // followEcho: while the input is masked, recording is not allowed.
    m_commandBox->recordAllowed = [this] { return m_session->Terminal().LocalEcho(); };
    m_speech = new SessionSpeech(*m_session, m_clipboard, this);
    m_speech->setOutputFocused([this] { return m_view->hasFocus(); });
    // The two speech calls must bracket the evaluation: between them SessionSpeech drops
    // everything written, so the player does not hear the echo of their own command. Output that
    // arrives after commandDone is spoken again.
    m_commandBox->send = [this](const std::string& command) {
        m_speech->commandTyped();
        m_session->EvaluateCommand(command);
        m_speech->commandDone();
    };
    // Needs the view and the command box, whose names it sets; CaptionChanged repeats it whenever
    // the title changes.
    labelControls();
    setFocusProxy(m_commandBox);
    m_findBar = new FindBar(*m_view);
    m_findBar->closed = [this] { m_commandBox->setFocus(Qt::OtherFocusReason); };
    m_commandBox->scrollOutput = [this](int action) {
        m_view->scrollBar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    };
    m_commandBox->completionTexts = [this] { return completionTexts(); };

    // The window previews every key pressed in it, before the focused control sees it.
    m_view->installEventFilter(this);
    m_commandBox->installEventFilter(this);
    // In masked mode the keys are looked at here and not at the box, so bindings keep working
    // while a password is typed.
    m_commandBox->maskedLine()->installEventFilter(this);
    connect(m_splitter, &CommandBoxSplitter::ResizeStart, this, &SessionWindow::onResizeStart);
    connect(m_splitter, &CommandBoxSplitter::ResizeMove, this, &SessionWindow::onResizeMove);
    connect(m_splitter, &CommandBoxSplitter::ResizeEnd, this, &SessionWindow::onResizeEnd);

    // Empty when the variable is not set, and TerminalWritten then never queues a dump.
    m_screenDump = qEnvironmentVariable("KESTRUNE_SCREEN_DUMP");
    // Not earlier: the callbacks use the view, the box and m_speech without checking them for
    // null.
    m_session->SetObserver(this);
    m_session->SetRecentSessions(&recentSessionsSink());
    applyAppearance();
    resize(640, 400);
}

// The session is a member and is destroyed after this body has run. Taking the observer and the
// clipboard away first keeps it from calling into a window that is half gone.
SessionWindow::~SessionWindow() {
    m_session->SetObserver(nullptr);
    m_session->Terminal().SetClipboard(nullptr);
    // The view goes before the model it paints.
    delete m_view;
    m_view = nullptr;
}

// Bindings are tried before Ctrl+F, so a player who binds Ctrl+F gets the binding and not the find
// bar. Returning true swallows the key; otherwise it goes on to the focused control.
bool SessionWindow::eventFilter(QObject* watched, QEvent* event) {
    // A masked command box hands its keys on to the masked line, which is watched too: one look
    // at each key.
    if (event->type() == QEvent::KeyPress && !(watched == m_commandBox && m_commandBox->masked())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A bound key is the binding's alone: it neither types into the box nor goes out.
        if (const int vk = virtualKeyOf(*key);
            vk != 0 && m_session->KeyDown(vk, shiftMaskFromQt(key->modifiers()))) {
            return true;
        }
        // The modifiers must be Control alone; Ctrl+Shift+F passes through.
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            m_findBar->open();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<std::u32string> SessionWindow::completionTexts() const {
    // The last screens of output, the newest line first, then the commands typed lately.
    constexpr std::int32_t kRecentLines = 1000;
    const Terminal& t = m_session->Terminal();
    std::vector<std::u32string> texts;
    // Starts at the bottom row of the live screen and walks backwards through the ring of lines.
    for (std::int32_t i = 0, line = t.LiveLine(t.LastRow()); i < kRecentLines; ++i) {
        const ScreenLine& cells = t.Line(line);
        std::u32string text;
        for (std::int32_t c = 0; c < cells.Size(); ++c) {
            const char32_t ch = cells.At(c).ch;
            // A cell never written holds 0; as a space it keeps words on both sides apart.
            text.push_back(ch == 0 ? U' ' : ch);
        }
        texts.push_back(std::move(text));
        // Wraps from the first slot of the ring to its last: with 5000 lines and a start at 2 the
        // order is 2, 1, 0, 4999, 4998.
        line = line == 0 ? t.RingLines() - 1 : line - 1;
    }
    // Works on a copy, so walking back through it does not move the place the player has reached
    // in the box's own history. ResetDepth starts the walk at the newest command whatever that
    // place was.
    CommandHistory history = m_commandBox->history();
    history.ResetDepth();
    while (history.Older() && !history.Current().empty()) {
        texts.push_back(QString::fromStdString(history.Current()).toStdU32String());
    }
    return texts;
}

// Goes through the same handler the session calls, so a loaded file and a change made by the
// session take effect alike.
void SessionWindow::applyAppearance() {
    CmdBoxAppearanceChanged(m_session->CmdBox());
}

void SessionWindow::TerminalWritten(std::string_view plainText) {
    m_speech->written(plainText);
    followEcho();  // a WILL ECHO or WONT ECHO came with the data
    if (m_screenDump.isEmpty() || m_dumpQueued) {
        return;
    }
    // Writes that come before the event loop runs again share one dump, which then shows the
    // screen after the last of them.
    m_dumpQueued = true;
    QTimer::singleShot(0, this, &SessionWindow::writeScreenDump);
}

void SessionWindow::writeScreenDump() {
    // Cleared before the screen is read, so that output arriving later queues a new dump.
    m_dumpQueued = false;
    const Terminal& t = m_session->Terminal();
    QString text;
    for (std::int32_t r = 0; r < t.Rows(); ++r)
        text += QString::fromStdString(t.LiveRowText(r)) + QLatin1Char('\n');
    QFile file(m_screenDump);
    // Each dump replaces the one before; a file that cannot be opened is skipped silently.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text.toUtf8());
    }
}

void SessionWindow::CaptionChanged(const std::string& caption) {
    // The title has to be set first, because labelControls reads the name back from it.
    setWindowTitle(QString::fromStdString(caption));
    labelControls();
}

// Called before the line reaches the terminal. SessionSpeech announces it now and skips the next
// write it is told of, which is this same line, so it is not heard twice.
void SessionWindow::StatusLineWriting(const std::string& line) {
    m_speech->statusLine(line);
}

void SessionWindow::PromptEnded() {
    m_speech->promptEnded();
}

// A screen reader names the two controls after the session, so a player with several open
// hears which game a command goes to.
void SessionWindow::labelControls() {
    const QString name = windowTitle();
    // With the title "Hero" the box is called "Hero command"; without a title just "command".
    const QString prefix = name.isEmpty() ? QString() : name + u' ';
    m_commandBox->setAccessibleName(prefix + QStringLiteral("command"));
    m_commandBox->setAccessibleDescription(
        QStringLiteral("Enter sends the command, Page Up and Page Down walk the history"));
    m_commandBox->maskedLine()->setAccessibleName(prefix + QStringLiteral("password"));
    m_view->setAccessibleName(prefix + QStringLiteral("output"));
    m_view->setAccessibleDescription(
        QStringLiteral("What the game sent; Alt+Up and Alt+Down read it line by line"));
}

void SessionWindow::CmdBoxAppearanceChanged(const CmdBoxAppearance& appearance) {
    QPalette pal = m_commandBox->palette();
    pal.setColor(QPalette::Base, colorOf(appearance.backColor));
    pal.setColor(QPalette::Text, colorOf(appearance.foreColor));
    m_commandBox->setPalette(pal);
    // Rounds to the nearest pixel, so 1100 twips give 73, and a negative height counts as none.
    // The session's height replaces one the player set by dragging the bar.
    m_commandBoxHeight =
        std::max(0, static_cast<int>(std::lround(appearance.height / kTwipsPerPixel)));
    layOutGuarded();
}

void SessionWindow::LayoutRequested() {
    layOutGuarded();
}

// The box is masked exactly while the terminal does not echo locally. It is called after each
// write and each change of connection, the two places where the echo state is picked up.
void SessionWindow::followEcho() {
    m_commandBox->setMasked(!m_session->Terminal().LocalEcho());
}

void SessionWindow::ConnectionStateChanged(SocketState state) {
    const QString target = QString::fromStdString(m_session->Host) + QLatin1Char(':') +
                           QString::number(m_session->Port);
    // m_remote is fixed when connecting begins, so the status bar goes on naming the host actually
    // connected to even if Host is edited meanwhile.
    if (state == SocketState::Connecting) {
        m_remote = target;  // the dialog may change Host and Port for the next connection
    } else if (state == SocketState::Connected) {
        // Fills the name in only when no Connecting state came before; otherwise the one noted
        // then stands.
        if (m_remote.isEmpty()) {
            m_remote = target;
        }
    } else {
        // Every other state forgets the target, the early ones of a new attempt included;
        // Connecting sets it again.
        m_remote.clear();
    }
    followEcho();
    emit connectionStatusChanged();
}

QString SessionWindow::connectionStatus() const {
    switch (m_session->State()) {
        case SocketState::Connected:
            return QStringLiteral("Connected to %1")
                .arg(m_remote.isEmpty() ? QString::fromStdString(m_session->Host) +
                                              QLatin1Char(':') + QString::number(m_session->Port)
                                        : m_remote);
        case SocketState::ConnectionPending:
        case SocketState::ResolvingHost:
        case SocketState::HostResolved:
        case SocketState::Connecting:
            return QStringLiteral("Connecting\u2026");
        default:
            return m_session->ReconnectPending() ? QStringLiteral("Reconnecting\u2026")
                                                 : QStringLiteral("Disconnected");
    }
}

QSize SessionWindow::sizeHint() const {
    const QSize view = m_view->sizeForCells(80, 24);
    return {view.width(), view.height() + kSplitterHeight + m_commandBoxHeight};
}

// Builds the text the session would write to its file, so comparing two results shows whether
// anything worth saving differs.
std::string SessionWindow::fileText() const {
    return SessionFileWriter::BuildText(SessionFileBinding(*m_session));
}

void SessionWindow::rememberSavedState() {
    m_savedText = fileText();
}

// Compares with the remembered text first, which needs no disk access. Only if that differs is the
// file read, and equal bytes there mean another save has already stored the changes. Without a
// file name, or with a file that cannot be opened, the changes count as unsaved.
bool SessionWindow::hasUnsavedChanges() const {
    const std::string now = fileText();
    if (now == m_savedText) {
        return false;
    }
    if (m_session->FileName.empty()) {
        return true;
    }
    QFile file(QString::fromStdString(m_session->FileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray stored = file.readAll();
    return std::string_view(stored.constData(), static_cast<std::size_t>(stored.size())) != now;
}

bool SessionWindow::needsSaveQuestion() const {
    // The cheap conditions come first, since hasUnsavedChanges builds the whole file text and may
    // read the file.
    return !m_session->SessionName().empty() &&
           (!application().saveOnExit || m_session->FileName.empty()) && hasUnsavedChanges();
}

std::optional<std::string> SessionWindow::ChooseSaveFileName(const std::string& title,
                                                             const std::string& fileName) {
    // File names travel as the file system's own bytes; the title is the core's UTF-8 text.
    const auto chosen = saveDialog()(this, QString::fromStdString(title),
                                     QString::fromStdString(fileName), saveFilter());
    if (!chosen) {
        return std::nullopt;
    }
    QString name = *chosen;
    // A name typed without an extension would be hidden by the open dialog's "*.xml" filter.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('/'))) {
        // Both "hero" and "hero." become "hero.xml", while "hero.bak" keeps its own extension. An
        // empty name or one ending in a slash is left alone.
        name += name.endsWith(QLatin1Char('.')) ? QStringLiteral("xml") : QStringLiteral(".xml");
    }
    return name.toStdString();
}

// Places the controls from the bottom up: box, bar, and the view in what remains. In a window 400
// pixels high with a 73 pixel box, the box starts at 327, the bar at 324, and the view gets the
// 324 pixels above. Sizes are held at 0 when the window is too small for all three.
void SessionWindow::UpdateLayout() {
    const int H = height();
    const int W = width();
    m_commandBox->hide();
    const int boxTop =
        H - m_commandBoxHeight - kCommandBoxLeft;  // the gap below equals the left margin
    const int boxWidth = std::max(0, W - 2 * kCommandBoxLeft);
    m_commandBox->setGeometry(kCommandBoxLeft, boxTop, boxWidth, m_commandBoxHeight);
    m_commandBox->show();
    const int barTop = boxTop - kSplitterHeight;
    m_splitter->setGeometry(kCommandBoxLeft, barTop, boxWidth, kSplitterHeight);
    m_view->setGeometry(kTerminalLeft, kTerminalTop, std::max(0, W - 2 * kTerminalLeft),
                        std::max(0, barTop - kTerminalTop));
}

// Looks at the top-level window, the frame around this widget if it has one, and the widget
// itself, since any of them can be minimized on its own.
bool SessionWindow::minimized() const {
    const QWidget* frame = parentWidget();
    return window()->isMinimized() || (frame != nullptr && frame->isMinimized()) || isMinimized();
}

void SessionWindow::layOutGuarded() {
    // Moving the controls raises further resize events; one pass at a time.
    if (minimized() || m_layoutGuard) {
        return;
    }
    m_layoutGuard = true;
    UpdateLayout();
    m_layoutGuard = false;
}

void SessionWindow::resizeEvent(QResizeEvent*) {
    layOutGuarded();
}

void SessionWindow::changeEvent(QEvent* event) {
    // Restoring a minimized window changes no size, so no resize event would lay it out.
    if (event->type() == QEvent::WindowStateChange) {
        layOutGuarded();
    }
    QWidget::changeEvent(event);
}

void SessionWindow::onResizeStart(int, int) {
    m_dragStarted = 1;
}

void SessionWindow::onResizeMove(int, int y) {
    m_splitter->move(m_splitter->x(), y);  // only the bar follows; the rest waits for the release
}

// Does nothing unless the drag is to be applied and onResizeStart was seen before. y is the bar's
// new top, so with a height of 400 and y at 320 the box gets 80 pixels.
void SessionWindow::onResizeEnd(bool apply, int, int y) {
    if (!apply || m_dragStarted == 0) {
        return;
    }
    const int H = height();
    int h = H - y;
    // The bar was dropped below the window's bottom edge: the box shrinks to nothing.
    if (h < 0) {
        h = kTerminalTop;
    }
    // The bar was dropped above the top: the box takes everything but the bar's own height, so the
    // bar stays in reach.
    if (h > H - kSplitterHeight) {
        h = H - kSplitterHeight;
    }
    m_commandBoxHeight = h;
    layOutGuarded();
}

void SessionWindow::focusInEvent(QFocusEvent* event) {
    m_commandBox->setFocus(event->reason());
}

// Acts on the child that has the focus within this window, which Qt remembers even while a menu is
// open. The masked line matches neither branch, so a password is not copied.
void SessionWindow::Copy() {
    QWidget* active = focusWidget();
    if (active == m_commandBox) {
        m_clipboard.Clear();
        m_clipboard.SetText(m_commandBox->textCursor().selectedText().toStdString());
    } else if (active == m_view) {
        m_session->Terminal().Copy();
    }
}

// Text in the output cannot be removed; with the focus there this only copies.
void SessionWindow::Cut() {
    Copy();
    if (focusWidget() == m_commandBox) {
        m_commandBox->textCursor().removeSelectedText();
    }
}

// Unlike the view's own paste, this does not move the focus, and with the focus in the output it
// does nothing.
void SessionWindow::Paste() {
    const QWidget* active = focusWidget();
    if (active == m_commandBox || active == m_commandBox->maskedLine()) {
        m_commandBox->insertCommandText(boxText(m_clipboard.GetText()));
    }
}

bool SessionWindow::SaveKeepingFileName(Session& session, bool saveAs) {
    const std::string previous = session.FileName;
    try {
        return session.Save(saveAs);
    } catch (...) {
        session.FileName = previous;
        // Rethrows the same exception object, so callers such as saveBeforeClosing can still tell
        // an Error from other exceptions.
        throw;
    }
}

bool SessionWindow::Save(bool saveAs) {
    const bool saved = SaveKeepingFileName(*m_session, saveAs);
    // Only a completed write renews the remembered text; after a cancel or an exception the
    // changes still count as unsaved.
    if (saved) {
        rememberSavedState();
    }
    return saved;
}

void SessionWindow::ShowOptions(int page) {
    m_session->ShowOptions(page);  // checks the page, then comes back to OptionsRequested
}

void SessionWindow::ShowTimers() {
    // Opens the page directly, because ShowOptions accepts only 0 to 6.
    showOptionPage(this, *m_session, 7);
}

namespace {

// The certificates the player trusts: one value per "HOST:PORT", its SHA-256 fingerprint.
constexpr std::string_view kCertificatesKey = "Software\\Kestrune\\Certificates";

}  // namespace

// The value name must be put together just as CertificateRefused does it, "HOST:PORT", or a stored
// pin is not found. An empty result means no pin, also when the stored value is not a text.
std::string SessionWindow::TrustedFingerprint(const std::string& host, std::int32_t port) {
    try {
        const SettingValue value = SettingsStore().GetSetting(HKEY_LOCAL_MACHINE, kCertificatesKey,
                                                              host + ":" + std::to_string(port));
        if (const auto* text = std::get_if<std::string>(&value)) {
            return *text;
        }
    } catch (const Error&) {
        // No pin stored for it: the certificate must pass the system's check.
    }
    return {};
}

void SessionWindow::CertificateRefused(const std::string& fingerprint, const std::string& problem) {
    const std::string where = m_session->Host + ":" + std::to_string(m_session->Port);
    // One arg call with all three texts replaces the markers in a single pass, so a "%1" inside
    // the problem text is not taken for a marker.
    const QString text = QStringLiteral("Trust this certificate for %1?\n\n%2\n\nSHA-256: %3")
                             .arg(QString::fromStdString(where), QString::fromStdString(problem),
                                  QString::fromStdString(fingerprint));
    // Asked after the refusal has been handled, not from inside the socket's signal.
    QTimer::singleShot(0, this, [this, text, where, fingerprint] {
        if (showMessage(this, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes) {
            return;
        }
        try {
            SettingsStore store;
            store.CreateKey(HKEY_LOCAL_MACHINE, kCertificatesKey);
            store.SetSetting(HKEY_LOCAL_MACHINE, kCertificatesKey, where, fingerprint);
        } catch (const Error& e) {
            showMessage(this, QMessageBox::Warning, QString::fromStdString(e.description));
            // Without a stored pin a new attempt would meet the same refusal, so none is made.
            return;
        }
        // Connects again now that TrustedFingerprint can return the accepted fingerprint.
        m_session->Connect();
    });
}

void SessionWindow::showLogDialog() {
    LogDialog dialog(*m_session, this);
    dialog.exec();
}

void SessionWindow::reconnect() {
    m_session->Reconnect();
}

void SessionWindow::disconnectSession() {
    m_session->Disconnect();
}

void SessionWindow::OptionsRequested(std::int32_t page) {
    // A script may be running below this call (Session.ShowOptions), and the dialog's event loop
    // runs more (socket data, timers). Closing the window meanwhile frees nothing: it goes by a
    // deferred delete, which Qt holds back until the loop that posted it has ended.
    if (page == 0) {
        ConnectionDialog dialog(this);
        dialog.BindTo(*m_session);
        dialog.exec();
        return;
    }
    // A false result leaves the palette, the layout and the view untouched.
    if (showOptionPage(this, *m_session, page)) {
        applyAppearance();
        m_view->update();
    }
}

void SessionWindow::CopyRequested() {
    Copy();
}

void SessionWindow::CutRequested() {
    Cut();
}

void SessionWindow::PasteRequested() {
    Paste();
}

// Save reports a cancelled dialog by returning false, which stops the close. A failed write
// arrives as an exception and becomes a question, where Yes returns true although nothing was
// written.
bool SessionWindow::saveBeforeClosing() {
    try {
        return Save(false);
    } catch (const std::exception& e) {
        // Dropping the error would close the window on changes that were never written;
        // the player decides, and the window (and the program with it) stays on a No.
        const auto* error = dynamic_cast<const Error*>(&e);
        const QString text =
            QStringLiteral("Error saving file: %1\n\n%2\n\nClose the session anyway?")
                .arg(QString::fromStdString(m_session->FileName),
                     QString::fromStdString(error ? error->description : e.what()));
        return showMessage(this, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
}

// Takes one of three ways: the question was settled by Exit, the player is asked now, or "Save on
// Exit" writes the file without asking. A session without a name, or one with nothing to save and
// that option off, simply closes.
void SessionWindow::closeEvent(QCloseEvent* event) {
    if (m_closeDecided) {
        // Exit asked already and saved what the player wanted saved.
    } else if (needsSaveQuestion()) {
        const QString text = QStringLiteral("Save the changes to '%1'?")
                                 .arg(QString::fromStdString(m_session->SessionName()));
        const auto answer =
            showMessage(this, QMessageBox::Question, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Escape or closing the message box counts as Cancel, because only Save and Discard let
        // the close go on.
        if ((answer != QMessageBox::Save && answer != QMessageBox::Discard) ||
            (answer == QMessageBox::Save && !saveBeforeClosing())) {
            event->ignore();
            return;
        }
    } else if (!m_session->SessionName().empty() && application().saveOnExit &&
               !m_session->FileName.empty() && !saveBeforeClosing()) {
        event->ignore();
        return;
    }
    // Left until nothing can stop the close any more, so a window that stays open also stays in
    // the list of sessions.
    if (MainWindow* main = application().mainWindow) {
        main->Sessions().Remove(m_session.get());
    }
    event->accept();
}

}  // namespace kestrune
