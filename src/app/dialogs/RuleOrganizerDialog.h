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

    void BindTo(Session* SessionForm, RuleEditTarget& Collection);

    void LoadEditor();
    void ApplyEdits();
    void RefreshList();
    std::int32_t CurrentIndex();

    // The controls, under their names, for the session window and the tests.
    QTreeWidget* ListView = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtPattern = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* txtCommand = nullptr;
    QCheckBox* CaseSensitive = nullptr;
    QCheckBox* Active = nullptr;
    QCheckBox* SimpleSyntax = nullptr;
    QPushButton* cmdUpPriority = nullptr;
    QPushButton* cmdDownPriority = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* DoneButton = nullptr;

    std::int32_t EditIndex = -1;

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
