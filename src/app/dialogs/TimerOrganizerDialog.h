#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

class TimerCollection;

// The rule organizer's page for timers: a list of the session's timers beside the fields of the
// one being edited. As on the other pages every change goes straight into the collection,
// closing in any way applies the pending edits, and there is no cancel. Timers keep firing
// while it is open.
class TimerOrganizerDialog : public QDialog {
    Q_OBJECT

public:
    explicit TimerOrganizerDialog(QWidget* owner = nullptr);

    void BindTo(TimerCollection& timers);

    void LoadEditor();
    void ApplyEdits();
    void RefreshList();
    // The position of the timer in the fields, -1 for the new-timer row.
    std::int32_t CurrentIndex() const;

    // The controls, public for the session window and the tests.
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_interval = nullptr;
    QPlainTextEdit* m_commands = nullptr;
    QCheckBox* m_repeat = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_offline = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_doneButton = nullptr;

    // The row that stands for the timer at `position` (-1: the new-timer row).
    QTreeWidgetItem* rowForPosition(std::int32_t position) const;

    enum Column { kName, kInterval, kRepeat, kActive, kOffline, kCommand, kColumns };

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void rowClicked(QTreeWidgetItem* row);
    void updateClicked();
    void deleteClicked();
    void selectRow(QTreeWidgetItem* row);

    TimerCollection* m_timers = nullptr;
    std::int32_t m_editIndex = -1;
    bool m_selecting = false;
    bool m_editPending = false;
    // The Active box as loaded: a once timer that fired meanwhile stays off unless the player
    // ticks the box again.
    bool m_loadedEnabled = true;
};

}  // namespace kestrune
