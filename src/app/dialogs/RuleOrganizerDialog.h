#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

class RuleEditTarget;
class Session;

// The rule organizer: edits one rule collection (aliases, actions or substitutes) of a session.
// Every change goes straight into the collection; closing the dialog in any way applies the
// pending edits, and there is no cancel.
class RuleOrganizerDialog : public QDialog {
    Q_OBJECT

public:
    explicit RuleOrganizerDialog(QWidget* owner = nullptr);

    void BindTo(Session* session, RuleEditTarget& collection);

    void LoadEditor();
    void ApplyEdits();
    void RefreshList();
    std::int32_t CurrentIndex();

    // The controls, public for the session window and the tests.
    QTreeWidget* m_list = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLineEdit* m_pattern = nullptr;
    QLabel* m_commandsLabel = nullptr;
    QPlainTextEdit* m_commands = nullptr;
    QCheckBox* m_caseSensitive = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_simpleSyntax = nullptr;
    QPushButton* m_priorityUpButton = nullptr;
    QPushButton* m_priorityDownButton = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_doneButton = nullptr;

    std::int32_t m_editIndex = -1;

    // The row that stands for the rule at `position` (-1: the new-rule row).
    QTreeWidgetItem* rowForPosition(std::int32_t position) const;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void sizeColumns();
    void rowClicked(QTreeWidgetItem* row);
    void headerClicked(int column);
    void updateClicked();
    void deleteClicked();
    void movePriority(int direction);
    void selectRow(QTreeWidgetItem* row);
    QTreeWidgetItem* addRow();

    Session* m_session = nullptr;
    RuleEditTarget* m_collection = nullptr;
    int m_sortColumn = 0;
    bool m_descending = false;
    // Set while the dialog itself moves the selection, so only the player's clicks apply edits.
    bool m_selecting = false;
    // False once the rule loaded into the fields has been deleted: nothing is pending then.
    bool m_editPending = false;
};

}  // namespace kestrune
