/*
 * Adds the screen-reader entries to the View menu and ties them to two places: the shared
 * ScreenReaderMode settings and the speech object of the active session. The two checkable entries
 * write settings, and followSettings() copies the settings back to the check marks whenever the
 * mode reports a change. The reading keys look up the active session at the moment they are
 * pressed and do nothing when there is none.
 */
#include "app/shell/ScreenReaderMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/dialogs/SpeechOptionsDialog.h"
#include "app/session/ScreenReaderMode.h"
#include "app/session/SessionSpeech.h"
#include "app/session/SessionWindow.h"
#include "app/shell/MainWindow.h"

namespace kestrune {

ScreenReaderMenu::ScreenReaderMenu(QMenu* view, MainWindow* window)
    : QObject(window), m_window(window) {
    ScreenReaderMode& mode = ScreenReaderMode::instance();
    view->addSeparator();
    m_mode = view->addAction(QStringLiteral("Screen Rea&der Mode"));
    m_mode->setObjectName(QStringLiteral("mnuScreenReader"));
    m_mode->setCheckable(true);
    // Uses triggered, which setChecked() does not emit, so followSettings() can update the check
    // mark without writing the settings again.
    connect(m_mode, &QAction::triggered, this, [](bool on) {
        // Changes one field in a copy of the current settings, so the other fields keep their
        // values.
        ScreenReaderSettings s = ScreenReaderMode::instance().settings();
        s.enabled = on;
        ScreenReaderMode::instance().setSettings(s);
    });
    m_speakOutput = view->addAction(QStringLiteral("S&peak New Output"));
    m_speakOutput->setCheckable(true);
    connect(m_speakOutput, &QAction::triggered, this, [](bool on) {
        ScreenReaderSettings s = ScreenReaderMode::instance().settings();
        s.speakOutput = on;
        ScreenReaderMode::instance().setSettings(s);
    });
    view->addAction(QStringLiteral("Speech &Options..."), this, &ScreenReaderMenu::showOptions);

    QMenu* review = view->addMenu(QStringLiteral("Re&view Output"));
    // Pairs each entry with the SessionSpeech method it calls; Alt+Up, for example, runs
    // readPrevious() on the active session's speech.
    struct Item {
        const char* text;
        QKeySequence keys;
        void (SessionSpeech::*read)();
    };
    const Item items[] = {
        {"Read &Previous Line", QKeySequence(Qt::ALT | Qt::Key_Up), &SessionSpeech::readPrevious},
        {"Read &Current Line", QKeySequence(Qt::ALT | Qt::Key_Right), &SessionSpeech::readCurrent},
        {"Read &Next Line", QKeySequence(Qt::ALT | Qt::Key_Down), &SessionSpeech::readNext},
        {"Read N&ewest Line", QKeySequence(Qt::ALT | Qt::Key_End), &SessionSpeech::readNewest},
        {"&Stop Speech", QKeySequence(Qt::ALT | Qt::Key_Left), &SessionSpeech::stop},
    };
    for (const Item& item : items) {
        // The method pointer is captured by value because the items array is gone once the
        // constructor returns.
        QAction* a =
            review->addAction(QString::fromLatin1(item.text), this, [this, read = item.read] {
                if (SessionWindow* s = m_window->activeSession()) {
                    (s->speech()->*read)();
                }
            });
        a->setShortcut(item.keys);
    }
    QAction* copy = review->addAction(QStringLiteral("Cop&y Last Lines"), this, [this] {
        if (SessionWindow* s = m_window->activeSession()) {
            s->speech()->copyLastLines();
        }
    });
    copy->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));

    connect(&mode, &ScreenReaderMode::changed, this, &ScreenReaderMenu::followSettings);
    // The signal reports later changes only, so the first state of the check marks is set here.
    followSettings();
}

void ScreenReaderMenu::followSettings() {
    const ScreenReaderSettings& s = ScreenReaderMode::instance().settings();
    m_mode->setChecked(s.enabled);
    m_speakOutput->setChecked(s.speakOutput);
}

void ScreenReaderMenu::showOptions() {
    ScreenReaderMode& mode = ScreenReaderMode::instance();
    SpeechOptionsDialog dialog(mode.settings(), mode.voiceNames(), m_window);
    // A cancelled dialog leaves the settings untouched.
    if (dialog.exec() == QDialog::Accepted) {
        mode.setSettings(dialog.settings());
    }
}

}  // namespace kestrune
