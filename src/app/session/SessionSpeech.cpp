#include "app/session/SessionSpeech.h"

#include "app/dialogs/DialogServices.h"
#include "app/session/ScreenReaderMode.h"
#include "core/ports/Clipboard.h"
#include "core/ports/Speech.h"
#include "core/session/Session.h"

namespace kestrune {

SessionSpeech::SessionSpeech(Session& session, Clipboard& clipboard, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_clipboard(clipboard),
      m_announcement(new Announcement(qobject_cast<QWidget*>(parent))),
      m_sink(*m_announcement,
             [this] { return m_ownSpeech ? &ScreenReaderMode::instance().speech() : nullptr; }),
      m_announcer(m_sink, [this] { return m_clock.elapsed(); }),
      m_review(session.Terminal()) {
    m_clock.start();
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, [this] { schedule(m_announcer.Tick()); });
    connect(&ScreenReaderMode::instance(), &ScreenReaderMode::changed, this,
            &SessionSpeech::applySettings);
    applySettings();
}

void SessionSpeech::applySettings() {
    const ScreenReaderSettings& s = ScreenReaderMode::instance().settings();
    m_ownSpeech = s.enabled && s.speakOutput;
    m_session.SetScreenReader(s.enabled);
    // In screen-reader mode every line is told, by our speech or the screen reader's; outside it
    // only status lines and prompts are.
    m_announcer.SetSpeakOutput(s.enabled);
}

void SessionSpeech::schedule(std::int64_t delayMs) {
    if (delayMs >= 0) {
        m_tick.start(static_cast<int>(delayMs));
    }
}

void SessionSpeech::written(std::string_view plainText) {
    if (std::exchange(m_skipWrite, false) || m_inCommand) {
        return;
    }
    schedule(m_announcer.Output(std::string(plainText)));
}

void SessionSpeech::statusLine(const std::string& line) {
    std::string_view text = line;
    while (text.starts_with("\r\n")) {
        text.remove_prefix(2);
    }
    m_announcer.Status(std::string(text));
    m_skipWrite = true;
}

void SessionSpeech::promptEnded() {
    m_announcer.Prompt();
}

// The echo of the command is not news to the player who typed it: what is written while the
// command is evaluated is not said.
void SessionSpeech::commandTyped() {
    m_review.Reset();
    m_inCommand = true;
    m_announcer.CommandTyped();
    m_tick.stop();
}

void SessionSpeech::commandDone() {
    m_inCommand = false;
}

void SessionSpeech::say(const std::string& utf8) {
    // A blank line is still a line: the player hears that it is there.
    // Asked for by a key, so said even while the output has the focus.
    const std::string text = utf8.empty() ? std::string("blank") : utf8;
    if (m_ownSpeech) {
        ScreenReaderMode::instance().speech().Say(text);
    } else {
        m_announcement->announce(QString::fromStdString(text));
    }
}

void SessionSpeech::readPrevious() {
    say(m_review.Previous());
}

void SessionSpeech::readCurrent() {
    say(m_review.Current());
}

void SessionSpeech::readNext() {
    say(m_review.Next());
}

void SessionSpeech::readNewest() {
    m_review.Reset();
    say(m_review.Current());
}

void SessionSpeech::stop() {
    m_announcer.StopSpeech();
    m_tick.stop();
}

int SessionSpeech::copyLastLines() {
    const int count = ScreenReaderMode::instance().settings().copyLines;
    m_clipboard.SetText(m_review.LastLines(count));
    return count;
}

}  // namespace kestrune
