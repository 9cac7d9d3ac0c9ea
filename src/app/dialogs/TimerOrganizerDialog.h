#pragma once

#include <cstdint>

#include "app/dialogs/OrganizerPage.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrune {

class TimerCollection;

// The rule organizer's page for timers: a list of the session's timers beside the fields of the
// one being edited. As on the other pages every change goes straight into the collection,
// closing in any way applies the pending edits, and there is no cancel. Timers keep firing
// while it is open.
class TimerOrganizerDialog : public OrganizerPage {
    Q_OBJECT

public:
    explicit TimerOrganizerDialog(QWidget* owner = nullptr);

    void BindTo(TimerCollection& timers);

    void LoadEditor();
    void ApplyEdits() override;
    void RefreshList();
    // The position of the timer in the fields, -1 for the new-timer row.
    std::int32_t CurrentIndex() const;

    // The controls, public for the session window and the tests.
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_interval = nullptr;
    QPlainTextEdit* m_commands = nullptr;
    QCheckBox* m_repeat = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_offline = nullptr;

    enum Column { kName, kInterval, kRepeat, kActive, kOffline, kCommand, kColumns };

private:
    void buildControls();
    void rowClicked(QTreeWidgetItem* row) override;
    void updateClicked();
    void deleteClicked();

    TimerCollection* m_timers = nullptr;
    std::int32_t m_editIndex = -1;
    // The Active box as loaded: a once timer that fired meanwhile stays off unless the player
    // ticks the box again.
    bool m_loadedEnabled = true;
};

}  // namespace kestrune
