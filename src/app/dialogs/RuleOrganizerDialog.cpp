/*
 * Edits the rules of one collection through a list and a set of fields. BindTo fills the list,
 * LoadEditor copies the selected rule into the fields, ApplyEdits writes the fields back to the
 * rule at m_editIndex or adds a new one, and RefreshList brings the rows in line with the
 * collection. Whatever replaces the fields must run ApplyEdits first, or clear m_editPending when
 * the edit is to be dropped. Rows are matched to rules by key and not by their place on screen, so
 * sorting the list leaves the collection alone.
 */
#include "app/dialogs/RuleOrganizerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/DialogServices.h"
#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/EditTargets.h"
#include "base/Error.h"

namespace kestrune {

namespace {

// The last column; sizeColumns counts on the three text columns lying before it.
constexpr int kPriorityColumn = 3;
// The number Part of the rule layer gives a pattern that does not compile.
constexpr std::int32_t kBadPattern = errorNumber(0xA);

// The priority as text, right-aligned in five places so that sorting by text sorts by number.
QString priorityText(std::int32_t key) {
    // 7 becomes four spaces and "7", 12 three spaces and "12"; a space sorts before a digit, so 7
    // comes before 12. This holds up to 99999.
    return QStringLiteral("%1").arg(key, 5);
}

}  // namespace

RuleOrganizerDialog::RuleOrganizerDialog(QWidget* owner) : OrganizerPage(owner) {
    // Stands until BindTo picks the title by the collection's class name.
    setWindowTitle(QStringLiteral("Aliases"));
    buildControls();
}

// Order matters here: the grid takes buttons from makeButtons, and placeBesideList and
// connectRowClicks need the list from makeList.
void RuleOrganizerDialog::buildControls() {
    makeList({QStringLiteral("Name"), QStringLiteral("Pattern"), QStringLiteral("Command"),
              QStringLiteral("Priority")});
    // sectionClicked comes from clickable sections alone. The list's own sorting stays off, as
    // headerClicked orders the rows itself.
    m_list->header()->setSectionsClickable(true);
    // Otherwise the priority column would take up the spare width and override sizeColumns.
    m_list->header()->setStretchLastSection(false);
    m_list->setMinimumSize(twips(this, 5895), twips(this, 5295));

    m_nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    m_name = new QLineEdit(this);
    m_patternLabel = new QLabel(QStringLiteral("&Pattern:"), this);
    m_pattern = new QLineEdit(this);
    m_commandsLabel = new QLabel(QStringLiteral("Co&mmands:"), this);
    m_commands = new QPlainTextEdit(this);
    // The labels name the boxes for a screen reader; Tab leaves the command box rather than
    // typing a tab, so the keyboard alone gets past it.
    m_nameLabel->setBuddy(m_name);
    m_patternLabel->setBuddy(m_pattern);
    m_commandsLabel->setBuddy(m_commands);
    m_commands->setTabChangesFocus(true);
    m_commands->setMinimumHeight(twips(this, 2535));
    m_caseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), this);
    m_active = new QCheckBox(QStringLiteral("Active"), this);
    m_active->setChecked(true);
    m_simpleSyntax = new QCheckBox(QStringLiteral("Simple Pattern"), this);
    m_priorityUpButton = new QPushButton(QString(QChar(0x25B2)), this);
    m_priorityDownButton = new QPushButton(QString(QChar(0x25BC)), this);
    for (QPushButton* arrow : {m_priorityUpButton, m_priorityDownButton})
        arrow->setFixedSize(twips(this, 375), twips(this, 375));
    m_priorityUpButton->setToolTip(QStringLiteral("Higher priority"));
    m_priorityDownButton->setToolTip(QStringLiteral("Lower priority"));
    m_priorityUpButton->setAccessibleName(m_priorityUpButton->toolTip());
    m_priorityDownButton->setAccessibleName(m_priorityDownButton->toolTip());
    makeButtons();

    auto* buttons = new QGridLayout;
    buttons->addWidget(m_priorityUpButton, 0, 0, Qt::AlignTop);
    buttons->addWidget(m_caseSensitive, 0, 1);
    buttons->addWidget(m_active, 1, 1);
    buttons->addWidget(m_simpleSyntax, 2, 1);
    // Two rows high and aligned to the bottom, which puts it right above Done in row 3.
    buttons->addWidget(m_updateButton, 1, 2, 2, 1, Qt::AlignBottom);
    buttons->addWidget(m_priorityDownButton, 3, 0);
    buttons->addWidget(m_deleteButton, 3, 1, Qt::AlignLeft);
    buttons->addWidget(m_doneButton, 3, 2);
    buttons->setColumnStretch(1, 1);

    auto* editor = new QVBoxLayout;
    editor->addWidget(m_nameLabel);
    editor->addWidget(m_name);
    editor->addWidget(m_patternLabel);
    editor->addWidget(m_pattern);
    editor->addWidget(m_commandsLabel);
    editor->addWidget(m_commands, 1);
    editor->addLayout(buttons);

    placeBesideList(editor);

    insertEscapeOnEscapeKey(m_commands);
    // Lets eventFilter see the focus leave the pattern box.
    m_pattern->installEventFilter(this);
    // Tab follows the layout: the list, the three boxes, then the button grid row by row.
    QWidget* order[] = {
        m_list,          m_name,      m_pattern,      m_commands,     m_priorityUpButton,
        m_caseSensitive, m_active,    m_simpleSyntax, m_updateButton, m_priorityDownButton,
        m_deleteButton,  m_doneButton};
    // Each call links one pair, so the twelve widgets take eleven calls, made from front to back.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connectRowClicks();
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            &RuleOrganizerDialog::headerClicked);
    connect(m_updateButton, &QPushButton::clicked, this, &RuleOrganizerDialog::updateClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &RuleOrganizerDialog::deleteClicked);
    // Up is -1 because a lower position shows the smaller number in the priority column.
    connect(m_priorityUpButton, &QPushButton::clicked, this, [this] { movePriority(-1); });
    connect(m_priorityDownButton, &QPushButton::clicked, this, [this] { movePriority(+1); });
}

// Keeps a pointer to `collection`, which must live as long as the dialog can still apply edits to
// it. The new-item row is made and selected first, so LoadEditor starts with empty fields and the
// Add button.
void RuleOrganizerDialog::BindTo(Session* session, RuleEditTarget& collection) {
    m_session = session;
    m_collection = &collection;
    const QString kind = QString::fromStdString(collection.ClassName());
    if (kind.compare(QLatin1String("ActionCollection"), Qt::CaseInsensitive) == 0)
        setWindowTitle(QStringLiteral("Actions"));
    else if (kind.compare(QLatin1String("SubstituteCollection"), Qt::CaseInsensitive) == 0)
        setWindowTitle(QStringLiteral("Substitutes"));
    else
        setWindowTitle(QStringLiteral("Aliases"));
    m_list->setAccessibleName(windowTitle());

    m_selecting = true;
    m_list->clear();
    m_selecting = false;
    QTreeWidgetItem* newRow = addRow();
    newRow->setText(0, newRowText());
    newRow->setText(kPriorityColumn, priorityText(0));
    // Key 0 reads as position -1, which is below any count, so RefreshList never removes this row.
    newRow->setData(0, kKeyRole, 0);
    // m_collection is already the new one: an unguarded selection change would run rowClicked and
    // apply the old fields to it.
    selectRow(newRow);
    RefreshList();
    LoadEditor();
    sizeColumns();
}

QTreeWidgetItem* RuleOrganizerDialog::addRow() {
    // The list makes the first row it gets current; that is not the player's click.
    const bool selecting = m_selecting;
    m_selecting = true;
    auto* row = new QTreeWidgetItem(m_list);
    // Puts back the earlier value instead of false, so a guard held by the caller stays in force.
    m_selecting = selecting;
    row->setTextAlignment(kPriorityColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void RuleOrganizerDialog::sizeColumns() {
    const int w = m_list->width() - twips(this, 90);
    // A tenth of the list is narrower than its caption at larger fonts; the caption wins.
    const int header = m_list->header()->fontMetrics().horizontalAdvance(
                           m_list->headerItem()->text(kPriorityColumn)) +
                       twips(this, 180);
    // With w = 400 and a caption needing 60, priority is max(40, 60) = 60 and each other column
    // gets 340 / 3 = 113.
    const int priority = std::max(w / 10, header);
    for (int c = 0; c < kPriorityColumn; ++c)
        m_list->setColumnWidth(c, (w - priority) / 3);
    m_list->setColumnWidth(kPriorityColumn, priority);
}

void RuleOrganizerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Layout may have changed the list's width since BindTo sized the columns.
    sizeColumns();
}

// Returns the selected rule's position, or -1 for the new-item row or an empty list. This is more
// than a getter: with nothing selected it selects the last row on screen, applies pending edits
// and reloads the fields. After a descending sort by priority that last row is the new-item row,
// which gives -1.
std::int32_t RuleOrganizerDialog::CurrentIndex() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        return rowKey(selected.first()) - 1;
    const int count = m_list->topLevelItemCount();
    if (count == 0)
        return -1;
    // No selection (after a deletion): as if the last row had been clicked.
    QTreeWidgetItem* last = m_list->topLevelItem(count - 1);
    selectRow(last);
    // Must come before LoadEditor, which overwrites the fields. After a deletion m_editPending is
    // false and this writes nothing.
    ApplyEdits();
    LoadEditor();
    return rowKey(last) - 1;
}

void RuleOrganizerDialog::LoadEditor() {
    if (!m_collection)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // CurrentIndex calls LoadEditor in turn, but with a row selected by then, so the nesting ends
    // after one level and the outer call loads the same rule again.
    const std::int32_t index = selected.isEmpty() ? CurrentIndex() : rowKey(selected.first()) - 1;
    // Loaded fields count as pending whether or not they get changed; ApplyEdits does not compare
    // them with the stored rule.
    m_editPending = true;
    // m_editIndex keeps its old value in this branch, which does no harm to an add: ApplyEdits
    // reads it in update mode alone.
    if (index < 0 || index >= m_collection->Count()) {
        m_updateButton->setText(QStringLiteral("&Add"));
        m_active->setChecked(true);
        m_caseSensitive->setChecked(false);
        m_simpleSyntax->setChecked(true);
        m_name->clear();
        m_pattern->clear();
        m_commands->clear();
        m_deleteButton->setEnabled(false);
        return;
    }
    const RuleFields rule = m_collection->Item(index);
    // The caption doubles as the mode: ApplyEdits compares it with this exact text to choose
    // between updating and adding.
    m_updateButton->setText(QStringLiteral("&Update"));
    m_active->setChecked(rule.enabled);
    m_caseSensitive->setChecked(rule.caseSensitive);
    m_simpleSyntax->setChecked(rule.simple);
    m_pattern->setText(QString::fromStdString(rule.pattern));
    m_name->setText(QString::fromStdString(rule.name));
    m_commands->setPlainText(editorText(rule.command));
    m_deleteButton->setEnabled(true);
    // Remembered apart from the selection, which has already moved on when rowClicked applies the
    // edits.
    m_editIndex = index;
}

void RuleOrganizerDialog::ApplyEdits() {
    if (!m_collection || !m_editPending)
        return;
    const std::string name = m_name->text().toStdString();
    const std::string pattern = m_pattern->text().toStdString();
    // Blank name and pattern mean there is nothing to add, and in update mode the stored rule
    // stays as it is. An empty name with a pattern of spaces returns silently; a name of spaces
    // beeps.
    if (trimmedSpaces(name + pattern).empty()) {
        if (!name.empty())
            dialogServices().beep(2);
        return;
    }
    try {
        if (m_updateButton->text() == QLatin1String("&Update")) {
            // The collection may have shrunk since the rule was loaded.
            if (m_editIndex < 0 || m_editIndex >= m_collection->Count()) {
                QApplication::beep();
                return;
            }
            m_collection->SetEnabled(m_editIndex, m_active->isChecked());
            m_collection->SetCaseSensitive(m_editIndex, m_caseSensitive->isChecked());
            // If this throws, the two flags above are already written, while name, simple and
            // command keep their old values.
            m_collection->SetPattern(m_editIndex, pattern);
            m_collection->SetName(m_editIndex, name);
            m_collection->SetSimple(m_editIndex, m_simpleSyntax->isChecked());
            m_collection->SetCommand(m_editIndex, commandFromEditor(m_commands->toPlainText()));
        } else {
            RuleFields rule;
            // Adding trims the name, so " north " is stored as "north"; updating passes it on as
            // typed.
            rule.name = trimmedSpaces(name);
            rule.pattern = pattern;
            rule.command = commandFromEditor(m_commands->toPlainText());
            rule.caseSensitive = m_caseSensitive->isChecked();
            rule.enabled = m_active->isChecked();
            rule.simple = m_simpleSyntax->isChecked();
            m_collection->Add(rule);
        }
    } catch (const Error& e) {
        // What was written before the pattern stays written; the list shows it.
        RefreshList();
        if (e.number == kBadPattern)
            showMessage(this, QMessageBox::Critical,
                        QStringLiteral("Syntax error in regexp pattern."));
        else
            QApplication::beep();
        return;
    } catch (const std::exception&) {
        // No handler here rethrows, since an exception must not pass from a slot into Qt's event
        // loop.
        RefreshList();
        QApplication::beep();
        return;
    }
    RefreshList();
}

// Reuses rows instead of rebuilding the list, so the selection and the order on screen survive.
// After the first of three rules is removed, the row with key 3 goes, and those with keys 1 and 2
// show the former second and third rules.
void RuleOrganizerDialog::RefreshList() {
    if (!m_collection)
        return;
    const std::int32_t count = m_collection->Count();
    // Runs backwards because taking a row out shifts the ones after it.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        const std::int32_t position = rowKey(m_list->topLevelItem(i)) - 1;
        if (position >= count) {
            m_selecting = true;
            // takeTopLevelItem hands the row to the caller, so it has to be deleted here.
            delete m_list->takeTopLevelItem(i);
            m_selecting = false;
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        QTreeWidgetItem* row = rowForPosition(i);
        if (!row) {
            row = addRow();
            row->setData(0, kKeyRole, i + 1);
        }
        const RuleFields rule = m_collection->Item(i);
        row->setText(0, QString::fromStdString(rule.name));
        row->setText(1, QString::fromStdString(rule.pattern));
        row->setText(2, listCommandText(rule.command));
        row->setText(kPriorityColumn, priorityText(i + 1));
    }
}

void RuleOrganizerDialog::rowClicked(QTreeWidgetItem* row) {
    // The selection is settled first, ApplyEdits then writes to the rule that was loaded before,
    // and LoadEditor replaces the fields last.
    selectRow(row);
    ApplyEdits();
    LoadEditor();
}

void RuleOrganizerDialog::headerClicked(int column) {
    // A second click on the same column flips the direction; another column takes over the current
    // one.
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    // Read before the rows are taken out, since that drops the selection; it is null when nothing
    // is selected.
    QTreeWidgetItem* current = m_list->selectedItems().value(0);
    QList<QTreeWidgetItem*> rows;
    m_selecting = true;
    while (m_list->topLevelItemCount() > 0)
        rows << m_list->takeTopLevelItem(0);
    // The list compares captions without letter case, as the platform's list view did.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // Equal texts give false in either direction, as a sort's comparison must, and the stable
        // sort keeps such rows in their previous order.
        const int order = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        return m_descending ? order > 0 : order < 0;
    });
    m_list->addTopLevelItems(rows);
    m_selecting = false;
    if (current)
        selectRow(current);
}

void RuleOrganizerDialog::updateClicked() {
    ApplyEdits();
    RefreshList();
    // After an add the new-item row is still selected, so this empties the fields for the next
    // rule; after an update it shows what the collection stored.
    LoadEditor();
}

void RuleOrganizerDialog::deleteClicked() {
    const std::int32_t index = CurrentIndex();
    if (index < 0 || !m_collection)
        return;
    m_collection->Remove(index);
    // The fields still hold the removed rule: applying them would overwrite its successor.
    m_editPending = false;
    m_selecting = true;
    // With no selection LoadEditor goes through CurrentIndex to the last row; otherwise the old
    // row, now standing for the successor, would stay selected.
    m_list->clearSelection();
    m_selecting = false;
    RefreshList();
    LoadEditor();
}

void RuleOrganizerDialog::movePriority(int direction) {
    if (!m_collection)
        return;
    const std::int32_t current = CurrentIndex();
    const std::int32_t target = current + direction;
    if (current < 0 || target < 0 || target >= m_collection->Count())
        return;
    // Applied before the swap, while m_editIndex still matches the rule in the fields.
    ApplyEdits();
    m_collection->Swap(current, target);
    // Rows keep their keys and the rules change places. Moving position 2 up gives target 1, so
    // the row with key 2 is selected and m_editIndex becomes 1; the fields still show the moved
    // rule and need no reload.
    selectRow(rowForPosition(target));
    m_editIndex = target;
    RefreshList();
}

bool RuleOrganizerDialog::eventFilter(QObject* watched, QEvent* event) {
    // A rule left without a name takes its pattern as the name. A name of spaces counts as filled
    // in.
    if (watched == m_pattern && event->type() == QEvent::FocusOut && m_name->text().isEmpty())
        m_name->setText(m_pattern->text());
    return QDialog::eventFilter(watched, event);
}

}  // namespace kestrune
