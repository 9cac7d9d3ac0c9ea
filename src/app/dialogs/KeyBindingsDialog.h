#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

class KeyBindingEditTarget;
class Session;

// The key bindings dialog: the player presses a key combination in a box instead of typing its
// name. Changes go straight into the session's bindings; closing applies the pending edits.
class KeyBindingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit KeyBindingsDialog(QWidget* owner = nullptr);

    void BindTo(Session* session, KeyBindingEditTarget& bindings);

    void RefreshList();
    void LoadEditor();
    void ApplyEdits();
    std::int32_t CurrentIndex();

    QTreeWidget* m_list = nullptr;
    QLabel* m_keyCombinationLabel = nullptr;
    QLineEdit* m_keyCombination = nullptr;
    QLabel* m_commandsLabel = nullptr;
    QPlainTextEdit* m_commands = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_doneButton = nullptr;

    std::int32_t m_editIndex = -1;
    std::int16_t m_editKeyCode = 0;
    std::int16_t m_editShift = 0;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowClicked(QTreeWidgetItem* row);
    void selectRow(QTreeWidgetItem* row);

    Session* m_session = nullptr;
    KeyBindingEditTarget* m_bindings = nullptr;
    bool m_selecting = false;
    bool m_editPending = false;
};

}  // namespace kestrune
