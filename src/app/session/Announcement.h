#pragma once

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/ports/Speech.h"

namespace kestrune {

// What the screen reader is told while the focus is elsewhere. A screen reader reads insertions
// only in the object that has the focus, and the player's focus is the command box; a notification
// that becomes showing is spoken wherever the focus is (Orca says "notification" and the name).
// The screen reader asks for the name some time after the event, so texts told close together
// each go to a notification of their own, taken in turn from a few; one told again is hidden and
// shown anew, as a second text on a showing one would raise no event.
class Announcement : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNotices = 8;

    explicit Announcement(QWidget* parent);

    void announce(const QString& text);
    // The last text told.
    QString text() const;

private:
    std::vector<class Notice*> m_notices;
    std::size_t m_next = 0;
};

// The speech port a session's announcer speaks through: the program's own synthesizer when the
// player chose that it speaks the output, the screen reader through the notification otherwise.
// Only one of them says a line, so nothing is heard twice.
class AnnouncementSpeech : public Speech {
public:
    AnnouncementSpeech(Announcement& announcement, std::function<Speech*()> ownSpeech);

    // While this holds (the output view has the focus), the screen reader hears the output
    // through its text-inserted events already: the notification stays quiet.
    std::function<bool()> quiet;

    void Say(const std::string& utf8) override;
    void Stop() override;
    bool Speaking() const override;

private:
    Announcement& m_announcement;
    std::function<Speech*()> m_ownSpeech;  // nullptr: the screen reader speaks
};

}  // namespace kestrune
