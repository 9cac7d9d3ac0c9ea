#include "app/session/Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <utility>

namespace kestrune {

// One notification: role notification, named by its text.
class Notice : public QWidget {
    Q_OBJECT

public:
    explicit Notice(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(0, 0);
        hide();
    }

    QString text;
};

namespace {

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(Notice* n) : QAccessibleWidget(n, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return static_cast<Notice*>(widget())->text;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* noticeFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Notice::staticMetaObject.className())) {
        if (auto* n = qobject_cast<Notice*>(object)) {
            return new NoticeAccessible(n);
        }
    }
    return nullptr;
}

}  // namespace

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(noticeFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
    for (int i = 0; i < kNotices; ++i) {
        m_notices.push_back(new Notice(this));
    }
}

QString Announcement::text() const {
    return m_notices[(m_next + m_notices.size() - 1) % m_notices.size()]->text;
}

void Announcement::announce(const QString& text) {
    Notice* notice = m_notices[m_next];
    m_next = (m_next + 1) % m_notices.size();
    notice->setVisible(false);
    notice->text = text;
    QAccessibleEvent nameChanged(notice, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    // Shown only inside a shown window: a notice of a window not on the screen would open as a
    // window of its own.
    if (parentWidget() != nullptr) {
        notice->setVisible(true);
    }
}

AnnouncementSpeech::AnnouncementSpeech(Announcement& announcement,
                                       std::function<Speech*()> ownSpeech)
    : m_announcement(announcement), m_ownSpeech(std::move(ownSpeech)) {}

void AnnouncementSpeech::Say(const std::string& utf8) {
    if (Speech* own = m_ownSpeech()) {
        own->Say(utf8);
    } else if (!(quiet && quiet())) {
        m_announcement.announce(QString::fromStdString(utf8));
    }
}

void AnnouncementSpeech::Stop() {
    // The screen reader has a stop key of its own; only the program's synthesizer is ours to stop.
    if (Speech* own = m_ownSpeech()) {
        own->Stop();
    }
}

bool AnnouncementSpeech::Speaking() const {
    Speech* own = m_ownSpeech();
    return own != nullptr && own->Speaking();
}

}  // namespace kestrune

#include "Announcement.moc"
