#include "app/session/frmSession.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

#include "app/dialogs/DialogServices.h"
#include "app/dialogs/OptionPages.h"
#include "app/dialogs/frmConnection.h"
#include "app/session/CmdBox.h"
#include "app/session/Colors.h"
#include "app/session/ResizeBar.h"
#include "app/session/TerminalView.h"
#include "app/session/VirtualKeys.h"
#include "app/shell/Application.h"
#include "app/shell/frmMain.h"
#include "core/Error.h"
#include "core/terminal/Terminal.h"

namespace kestrune {

namespace {

constexpr double kTwipsPerPixel = 15.0;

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

frmSession::SaveDialog& saveDialog() {
    static frmSession::SaveDialog dialog = systemSaveDialog;
    return dialog;
}

}  // namespace

void frmSession::setSaveDialog(SaveDialog dialog) {
    saveDialog() = dialog ? std::move(dialog) : SaveDialog(systemSaveDialog);
}

QString frmSession::saveFilter() {
    return QStringLiteral("Kestrune Sessions (*.xml);;All Files (*.*)");
}

frmSession::frmSession(std::unique_ptr<Socket> socket, QWidget* parent)
    : QWidget(parent), m_session(std::make_unique<Session>(std::move(socket))) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_session->Terminal().SetClipboard(&m_clipboard);

    m_view = new TerminalView(m_session->Terminal(), this);
    m_view->openAddress = [](const std::string& address) { dialogServices().shellOpen(address); };
    m_bar = new ResizeBar(this);
    m_bar->SetBackColor(bgrOf(palette().color(QPalette::Window)));
    m_cmdBox = new CmdBox(this);
    m_cmdBox->recordAllowed = [this] { return m_session->Terminal().LocalEcho(); };
    m_cmdBox->send = [this](const std::string& command) { m_session->EvaluateCommand(command); };
    setFocusProxy(m_cmdBox);

    // The window previews every key pressed in it, before the focused control sees it.
    m_view->installEventFilter(this);
    m_cmdBox->installEventFilter(this);
    connect(m_bar, &ResizeBar::ResizeStart, this, &frmSession::onResizeStart);
    connect(m_bar, &ResizeBar::ResizeMove, this, &frmSession::onResizeMove);
    connect(m_bar, &ResizeBar::ResizeEnd, this, &frmSession::onResizeEnd);

    m_screenDump = qEnvironmentVariable("KESTRUNE_SCREEN_DUMP");
    m_session->SetObserver(this);
    m_session->SetRecentSessions(&recentSessionsSink());
    applyAppearance();
    resize(640, 400);
}

frmSession::~frmSession() {
    m_session->SetObserver(nullptr);
    m_session->Terminal().SetClipboard(nullptr);
    // The view goes before the model it paints.
    delete m_view;
    m_view = nullptr;
}

bool frmSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (const int vk = virtualKeyOf(*key); vk != 0) {
            m_session->KeyDown(vk, shiftMaskFromQt(key->modifiers()));
        }
    }
    return QWidget::eventFilter(watched, event);  // never swallowed
}

void frmSession::applyAppearance() {
    CmdBoxAppearanceChanged(m_session->CmdBox());
}

void frmSession::TerminalWritten(std::string_view) {
    if (m_screenDump.isEmpty() || m_dumpQueued) {
        return;
    }
    m_dumpQueued = true;
    QTimer::singleShot(0, this, &frmSession::writeScreenDump);
}

void frmSession::writeScreenDump() {
    m_dumpQueued = false;
    const Terminal& t = m_session->Terminal();
    QString text;
    for (std::int32_t r = 0; r < t.Rows(); ++r)
        text += fromCp1252(t.LiveRowText(r)) + QLatin1Char('\n');
    QFile file(m_screenDump);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text.toUtf8());
    }
}

void frmSession::CaptionChanged(const std::string& caption) {
    setWindowTitle(fromCp1252(caption));
}

void frmSession::CmdBoxAppearanceChanged(const CmdBoxAppearance& appearance) {
    QPalette pal = m_cmdBox->palette();
    pal.setColor(QPalette::Base, colorOf(appearance.backColor));
    pal.setColor(QPalette::Text, colorOf(appearance.foreColor));
    m_cmdBox->setPalette(pal);
    m_cmdBoxHeight = std::max(0, static_cast<int>(std::lround(appearance.height / kTwipsPerPixel)));
    layOutGuarded();
}

void frmSession::LayoutRequested() {
    layOutGuarded();
}

std::optional<std::string> frmSession::ChooseSaveFileName(const std::string& title,
                                                          const std::string& fileName) {
    // File names travel as the file system's own bytes; only the title is Windows-1252 text.
    const auto chosen =
        saveDialog()(this, fromCp1252(title), QString::fromStdString(fileName), saveFilter());
    if (!chosen) {
        return std::nullopt;
    }
    return chosen->toStdString();
}

void frmSession::UpdateLayout() {
    const int H = height();
    const int W = width();
    m_cmdBox->hide();
    const int cmdTop = H - m_cmdBoxHeight - kCmdBoxLeft;  // the gap below equals the left margin
    const int cmdWidth = std::max(0, W - 2 * kCmdBoxLeft);
    m_cmdBox->setGeometry(kCmdBoxLeft, cmdTop, cmdWidth, m_cmdBoxHeight);
    m_cmdBox->show();
    const int barTop = cmdTop - kSplitterHeight;
    m_bar->setGeometry(kCmdBoxLeft, barTop, cmdWidth, kSplitterHeight);
    m_view->setGeometry(kTerminalLeft, kTerminalTop, std::max(0, W - 2 * kTerminalLeft),
                        std::max(0, barTop - kTerminalTop));
}

bool frmSession::minimized() const {
    const QWidget* frame = parentWidget();
    return window()->isMinimized() || (frame != nullptr && frame->isMinimized()) || isMinimized();
}

void frmSession::layOutGuarded() {
    // Moving the controls raises further resize events; one pass at a time.
    if (minimized() || m_layoutGuard) {
        return;
    }
    m_layoutGuard = true;
    UpdateLayout();
    m_layoutGuard = false;
}

void frmSession::resizeEvent(QResizeEvent*) {
    layOutGuarded();
}

void frmSession::changeEvent(QEvent* event) {
    // Restoring a minimized window changes no size, so no resize event would lay it out.
    if (event->type() == QEvent::WindowStateChange) {
        layOutGuarded();
    }
    QWidget::changeEvent(event);
}

void frmSession::onResizeStart(int, int) {
    m_dragStarted = 1;
}

void frmSession::onResizeMove(int, int y) {
    m_bar->move(m_bar->x(), y);  // only the bar follows; the rest waits for the release
}

void frmSession::onResizeEnd(bool bApply, int, int y) {
    if (!bApply || m_dragStarted == 0) {
        return;
    }
    const int H = height();
    int h = H - y;
    if (h < 0) {
        h = kTerminalTop;
    }
    if (h > H - kSplitterHeight) {
        h = H - kSplitterHeight;
    }
    m_cmdBoxHeight = h;
    layOutGuarded();
}

void frmSession::focusInEvent(QFocusEvent* event) {
    m_cmdBox->setFocus(event->reason());
}

void frmSession::Copy() {
    QWidget* active = focusWidget();
    if (active == m_cmdBox) {
        m_clipboard.Clear();
        m_clipboard.SetText(toCp1252(m_cmdBox->textCursor().selectedText()));
    } else if (active == m_view) {
        m_session->Terminal().Copy();
    }
}

void frmSession::Cut() {
    Copy();
    if (focusWidget() == m_cmdBox) {
        m_cmdBox->textCursor().removeSelectedText();
    }
}

void frmSession::Paste() {
    if (focusWidget() == m_cmdBox) {
        m_cmdBox->insertPlainText(fromCp1252(m_clipboard.GetText()));
    }
}

bool frmSession::SaveKeepingFileName(Session& session, bool blnSaveAs) {
    const std::string previous = session.FileName;
    try {
        return session.Save(blnSaveAs);
    } catch (...) {
        session.FileName = previous;
        throw;
    }
}

bool frmSession::Save(bool blnSaveAs) {
    return SaveKeepingFileName(*m_session, blnSaveAs);
}

void frmSession::ShowOptions(int OptionPage) {
    m_session->ShowOptions(OptionPage);  // checks the page, then comes back to OptionsRequested
}

void frmSession::OptionsRequested(std::int32_t page) {
    // A script may be running below this call (Session.ShowOptions), and the dialog's event loop
    // runs more (socket data, timers). Closing the window meanwhile frees nothing: it goes by a
    // deferred delete, which Qt holds back until the loop that posted it has ended.
    if (page == 0) {
        frmConnection dialog(this);
        dialog.BindTo(*m_session);
        dialog.exec();
        return;
    }
    if (showOptionPage(this, *m_session, page)) {
        applyAppearance();
        m_view->update();
    }
}

void frmSession::CopyRequested() {
    Copy();
}

void frmSession::CutRequested() {
    Cut();
}

void frmSession::PasteRequested() {
    Paste();
}

void frmSession::closeEvent(QCloseEvent* event) {
    if (!m_session->SessionName().empty() && application().blnSaveOnExit) {
        try {
            Save(false);
        } catch (const std::exception& e) {
            // Dropping the error would close the window on changes that were never written;
            // the player decides, and the window (and the program with it) stays on a No.
            const auto* error = dynamic_cast<const Error*>(&e);
            const QString text =
                QStringLiteral("Error saving file: %1\n\n%2\n\nClose the session anyway?")
                    .arg(QString::fromStdString(m_session->FileName),
                         fromCp1252(error ? error->description : e.what()));
            if (showMessage(this, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No) !=
                QMessageBox::Yes) {
                event->ignore();
                return;
            }
        }
    }
    if (frmMain* main = application().mainWindow) {
        main->Sessions().Remove(m_session.get());
    }
    event->accept();
}

}  // namespace kestrune
