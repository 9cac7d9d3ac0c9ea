#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <string>
#include <string_view>

#include "app/session/Announcement.h"
#include "core/session/OutputAnnouncer.h"
#include "core/terminal/OutputReview.h"

namespace kestrune {

class Session;
class Clipboard;

// What one session window says aloud: in screen-reader mode its status lines, prompts and (when
// the player chose so) its new output, paced by the announcer; and, in any mode, the lines the
// player reviews with the keys of View > Screen Reader.
class SessionSpeech : public QObject {
    Q_OBJECT

public:
    SessionSpeech(Session& session, Clipboard& clipboard, QObject* parent = nullptr);

    // What the session wrote to its terminal (UTF-8 plain text, LF ending lines).
    void written(std::string_view plainText);
    void statusLine(const std::string& line);
    void promptEnded();
    // Around the evaluation of a command the player typed.
    void commandTyped();
    void commandDone();

    void readPrevious();
    void readCurrent();
    void readNext();
    void readNewest();
    void stop();
    // Puts the newest lines on the clipboard, as many as the settings say; returns how many.
    int copyLastLines();

    const OutputReview& review() const { return m_review; }
    // What the screen reader is told while the focus is elsewhere than the output.
    Announcement& announcement() { return *m_announcement; }
    // Holds while the output view has the focus and the screen reader reads its insertions.
    void setOutputFocused(std::function<bool()> focused) { m_sink.quiet = std::move(focused); }

private:
    void applySettings();
    void schedule(std::int64_t delayMs);
    void say(const std::string& utf8);

    Session& m_session;
    Clipboard& m_clipboard;
    QElapsedTimer m_clock;
    Announcement* m_announcement;
    AnnouncementSpeech m_sink;
    OutputAnnouncer m_announcer;
    OutputReview m_review;
    QTimer m_tick;
    bool m_ownSpeech = false;  // screen-reader mode with the program's own speech chosen
    bool m_skipWrite = false;  // the write that follows a status line
    bool m_inCommand = false;
};

}  // namespace kestrune
