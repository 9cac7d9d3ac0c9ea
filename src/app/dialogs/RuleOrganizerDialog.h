#pragma once

#include <cstdint>

#include "app/dialogs/OrganizerPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrune {

class RuleEditTarget;
class Session;

// The rule organizer: edits one rule collection (aliases, actions or substitutes) of a session.
// Every change goes straight into the collection; closing the dialog in any way applies the
// pending edits, and there is no cancel.
class RuleOrganizerDialog : public OrganizerPage {
    Q_OBJECT

public:
    explicit RuleOrganizerDialog(QWidget* owner = nullptr);

    void BindTo(Session* session, RuleEditTarget& collection);

    void LoadEditor();
    void ApplyEdits() override;
    void RefreshList();
    std::int32_t CurrentIndex();

    // The controls, public for the session window and the tests.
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

    std::int32_t m_editIndex = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void sizeColumns();
    void rowClicked(QTreeWidgetItem* row) override;
    void headerClicked(int column);
    void updateClicked();
    void deleteClicked();
    void movePriority(int direction);
    QTreeWidgetItem* addRow();

    Session* m_session = nullptr;
    RuleEditTarget* m_collection = nullptr;
    int m_sortColumn = 0;
    bool m_descending = false;
};

}  // namespace kestrune
