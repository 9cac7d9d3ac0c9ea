#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

// What the rule organizer's pages (the rule collections, the timers) have in common: a list of
// the collection's items whose rows carry their item's position + 1 (0 for the new-item row),
// fields whose edits go straight into the collection, closing in any way applies the pending
// edits, and there is no cancel.
class OrganizerPage : public QDialog {
    Q_OBJECT

public:
    explicit OrganizerPage(QWidget* owner);

    // Writes the fields into the collection, if an edit is pending.
    virtual void ApplyEdits() = 0;

    QTreeWidget* m_list = nullptr;
    // Add (Update while an item is loaded), Delete and Done.
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_doneButton = nullptr;

    // The row that stands for the item at `position` (-1: the new-item row).
    QTreeWidgetItem* rowForPosition(std::int32_t position) const;

public slots:
    void done(int result) override;

protected:
    static constexpr int kKeyRole = Qt::UserRole;
    static QString newRowText();
    static std::int32_t rowKey(const QTreeWidgetItem* row);
    static std::string trimmedSpaces(const std::string& text);

    void keyPressEvent(QKeyEvent* event) override;
    // The player moved to `row` in the list (not the dialog itself).
    virtual void rowClicked(QTreeWidgetItem* row) = 0;
    // The list with one column a caption, a single row selected, whole rows focused.
    void makeList(const QStringList& captions);
    // The three buttons, none of them a default button; Done accepts.
    void makeButtons();
    // The list on the left, growing, and `editor` beside it; the page keeps its size.
    void placeBesideList(QLayout* editor);
    void connectRowClicks();
    void selectRow(QTreeWidgetItem* row);

    // Set while the dialog itself moves the selection, so only the player's clicks apply edits.
    bool m_selecting = false;
    // False once the item loaded into the fields has been deleted: nothing is pending then.
    bool m_editPending = false;
};

}  // namespace kestrune
