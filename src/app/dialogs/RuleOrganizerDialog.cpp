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
#include "core/Error.h"

namespace kestrune {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kPriorityColumn = 3;
// The number Part of the rule layer gives a pattern that does not compile.
constexpr std::int32_t kBadPattern = errorNumber(0xA);
const QString kNewRow = QStringLiteral(" < New > ");

// The priority as text, right-aligned in five places so that sorting by text sorts by number.
QString priorityText(std::int32_t key) {
    return QStringLiteral("%1").arg(key, 5);
}

std::int32_t rowKey(const QTreeWidgetItem* row) {
    return row->data(0, kKeyRole).toInt();
}

std::string trimmedSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

RuleOrganizerDialog::RuleOrganizerDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Aliases"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
}

void RuleOrganizerDialog::buildControls() {
    ListView = new QTreeWidget(this);
    ListView->setColumnCount(4);
    ListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Pattern"),
                               QStringLiteral("Command"), QStringLiteral("Priority")});
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->header()->setSectionsClickable(true);
    ListView->header()->setStretchLastSection(false);
    ListView->setMinimumSize(twips(this, 5895), twips(this, 5295));

    lblName = new QLabel(QStringLiteral("Name:"), this);
    txtName = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("Pattern:"), this);
    txtPattern = new QLineEdit(this);
    Label4 = new QLabel(QStringLiteral("Commands:"), this);
    txtCommand = new QPlainTextEdit(this);
    txtCommand->setMinimumHeight(twips(this, 2535));
    CaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), this);
    Active = new QCheckBox(QStringLiteral("Active"), this);
    Active->setChecked(true);
    SimpleSyntax = new QCheckBox(QStringLiteral("Simple Pattern"), this);
    cmdUpPriority = new QPushButton(QString(QChar(0x25B2)), this);
    cmdDownPriority = new QPushButton(QString(QChar(0x25BC)), this);
    for (QPushButton* arrow : {cmdUpPriority, cmdDownPriority})
        arrow->setFixedSize(twips(this, 375), twips(this, 375));
    cmdUpPriority->setToolTip(QStringLiteral("Higher priority"));
    cmdDownPriority->setToolTip(QStringLiteral("Lower priority"));
    UpdateButton = new QPushButton(QStringLiteral("&Add"), this);
    DeleteButton = new QPushButton(QStringLiteral("D&elete"), this);
    DoneButton = new QPushButton(QStringLiteral("&Done"), this);
    for (QPushButton* button : {UpdateButton, DeleteButton, DoneButton}) {
        button->setMinimumWidth(twips(this, 1215));
        button->setAutoDefault(false);
    }

    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdUpPriority, 0, 0, Qt::AlignTop);
    buttons->addWidget(CaseSensitive, 0, 1);
    buttons->addWidget(Active, 1, 1);
    buttons->addWidget(SimpleSyntax, 2, 1);
    buttons->addWidget(UpdateButton, 1, 2, 2, 1, Qt::AlignBottom);
    buttons->addWidget(cmdDownPriority, 3, 0);
    buttons->addWidget(DeleteButton, 3, 1, Qt::AlignLeft);
    buttons->addWidget(DoneButton, 3, 2);
    buttons->setColumnStretch(1, 1);

    auto* editor = new QVBoxLayout;
    editor->addWidget(lblName);
    editor->addWidget(txtName);
    editor->addWidget(Label3);
    editor->addWidget(txtPattern);
    editor->addWidget(Label4);
    editor->addWidget(txtCommand, 1);
    editor->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListView, 1);
    layout->addLayout(editor);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    insertEscapeOnEscapeKey(txtCommand);
    txtPattern->installEventFilter(this);

    connect(ListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (!m_selecting && current)
                    rowClicked(current);
            });
    connect(ListView->header(), &QHeaderView::sectionClicked, this,
            &RuleOrganizerDialog::headerClicked);
    connect(UpdateButton, &QPushButton::clicked, this, &RuleOrganizerDialog::updateClicked);
    connect(DeleteButton, &QPushButton::clicked, this, &RuleOrganizerDialog::deleteClicked);
    connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdUpPriority, &QPushButton::clicked, this, [this] { movePriority(-1); });
    connect(cmdDownPriority, &QPushButton::clicked, this, [this] { movePriority(+1); });
}

void RuleOrganizerDialog::BindTo(Session* SessionForm, RuleEditTarget& Collection) {
    m_session = SessionForm;
    m_collection = &Collection;
    const QString kind = QString::fromStdString(Collection.ClassName());
    if (kind.compare(QLatin1String("ActionCollection"), Qt::CaseInsensitive) == 0)
        setWindowTitle(QStringLiteral("Actions"));
    else if (kind.compare(QLatin1String("SubstituteCollection"), Qt::CaseInsensitive) == 0)
        setWindowTitle(QStringLiteral("Substitutes"));
    else
        setWindowTitle(QStringLiteral("Aliases"));

    m_selecting = true;
    ListView->clear();
    m_selecting = false;
    QTreeWidgetItem* newRow = addRow();
    newRow->setText(0, kNewRow);
    newRow->setText(kPriorityColumn, priorityText(0));
    newRow->setData(0, kKeyRole, 0);
    selectRow(newRow);
    RefreshList();
    LoadEditor();
    sizeColumns();
}

QTreeWidgetItem* RuleOrganizerDialog::addRow() {
    // The list makes the first row it gets current; that is not the player's click.
    const bool selecting = m_selecting;
    m_selecting = true;
    auto* row = new QTreeWidgetItem(ListView);
    m_selecting = selecting;
    row->setTextAlignment(kPriorityColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void RuleOrganizerDialog::sizeColumns() {
    const int w = ListView->width() - twips(this, 90);
    // A tenth of the list is narrower than its caption at larger fonts; the caption wins.
    const int header = ListView->header()->fontMetrics().horizontalAdvance(
                           ListView->headerItem()->text(kPriorityColumn)) +
                       twips(this, 180);
    const int priority = std::max(w / 10, header);
    for (int c = 0; c < kPriorityColumn; ++c)
        ListView->setColumnWidth(c, (w - priority) / 3);
    ListView->setColumnWidth(kPriorityColumn, priority);
}

void RuleOrganizerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    sizeColumns();
}

QTreeWidgetItem* RuleOrganizerDialog::rowForPosition(std::int32_t position) const {
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        if (rowKey(row) - 1 == position)
            return row;
    }
    return nullptr;
}

void RuleOrganizerDialog::selectRow(QTreeWidgetItem* row) {
    m_selecting = true;
    ListView->setCurrentItem(row);
    if (row)
        row->setSelected(true);
    m_selecting = false;
}

std::int32_t RuleOrganizerDialog::CurrentIndex() {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (!selected.isEmpty())
        return rowKey(selected.first()) - 1;
    const int count = ListView->topLevelItemCount();
    if (count == 0)
        return -1;
    // No selection (after a deletion): as if the last row had been clicked.
    QTreeWidgetItem* last = ListView->topLevelItem(count - 1);
    selectRow(last);
    ApplyEdits();
    LoadEditor();
    return rowKey(last) - 1;
}

void RuleOrganizerDialog::LoadEditor() {
    if (!m_collection)
        return;
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    const std::int32_t index = selected.isEmpty() ? CurrentIndex() : rowKey(selected.first()) - 1;
    m_editPending = true;
    if (index < 0 || index >= m_collection->Count()) {
        UpdateButton->setText(QStringLiteral("&Add"));
        Active->setChecked(true);
        CaseSensitive->setChecked(false);
        SimpleSyntax->setChecked(true);
        txtName->clear();
        txtPattern->clear();
        txtCommand->clear();
        DeleteButton->setEnabled(false);
        return;
    }
    const RuleFields rule = m_collection->Item(index);
    UpdateButton->setText(QStringLiteral("&Update"));
    Active->setChecked(rule.enabled);
    CaseSensitive->setChecked(rule.caseSensitive);
    SimpleSyntax->setChecked(rule.simple);
    txtPattern->setText(fromCp1252(rule.pattern));
    txtName->setText(fromCp1252(rule.name));
    txtCommand->setPlainText(editorText(rule.command));
    DeleteButton->setEnabled(true);
    EditIndex = index;
}

void RuleOrganizerDialog::ApplyEdits() {
    if (!m_collection || !m_editPending)
        return;
    const std::string name = toCp1252(txtName->text());
    const std::string pattern = toCp1252(txtPattern->text());
    if (trimmedSpaces(name + pattern).empty()) {
        if (!name.empty())
            dialogServices().beep(2);
        return;
    }
    try {
        if (UpdateButton->text() == QLatin1String("&Update")) {
            if (EditIndex < 0 || EditIndex >= m_collection->Count()) {
                QApplication::beep();
                return;
            }
            m_collection->SetEnabled(EditIndex, Active->isChecked());
            m_collection->SetCaseSensitive(EditIndex, CaseSensitive->isChecked());
            m_collection->SetPattern(EditIndex, pattern);
            m_collection->SetName(EditIndex, name);
            m_collection->SetSimple(EditIndex, SimpleSyntax->isChecked());
            m_collection->SetCommand(EditIndex, commandFromEditor(txtCommand->toPlainText()));
        } else {
            RuleFields rule;
            rule.name = trimmedSpaces(name);
            rule.pattern = pattern;
            rule.command = commandFromEditor(txtCommand->toPlainText());
            rule.caseSensitive = CaseSensitive->isChecked();
            rule.enabled = Active->isChecked();
            rule.simple = SimpleSyntax->isChecked();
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
        RefreshList();
        QApplication::beep();
        return;
    }
    RefreshList();
}

void RuleOrganizerDialog::RefreshList() {
    if (!m_collection)
        return;
    const std::int32_t count = m_collection->Count();
    for (int i = ListView->topLevelItemCount() - 1; i >= 0; --i) {
        const std::int32_t position = rowKey(ListView->topLevelItem(i)) - 1;
        if (position >= count) {
            m_selecting = true;
            delete ListView->takeTopLevelItem(i);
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
        row->setText(0, fromCp1252(rule.name));
        row->setText(1, fromCp1252(rule.pattern));
        row->setText(2, listCommandText(rule.command));
        row->setText(kPriorityColumn, priorityText(i + 1));
    }
}

void RuleOrganizerDialog::rowClicked(QTreeWidgetItem* row) {
    selectRow(row);
    ApplyEdits();
    LoadEditor();
}

void RuleOrganizerDialog::headerClicked(int column) {
    if (column == m_sortColumn)
        m_descending = !m_descending;
    m_sortColumn = column;
    QTreeWidgetItem* current = ListView->selectedItems().value(0);
    QList<QTreeWidgetItem*> rows;
    m_selecting = true;
    while (ListView->topLevelItemCount() > 0)
        rows << ListView->takeTopLevelItem(0);
    // The list compares captions without letter case, as the platform's list view did.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int order = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        return m_descending ? order > 0 : order < 0;
    });
    ListView->addTopLevelItems(rows);
    m_selecting = false;
    if (current)
        selectRow(current);
}

void RuleOrganizerDialog::updateClicked() {
    ApplyEdits();
    RefreshList();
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
    ListView->clearSelection();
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
    ApplyEdits();
    m_collection->Swap(current, target);
    selectRow(rowForPosition(target));
    EditIndex = target;
    RefreshList();
}

void RuleOrganizerDialog::done(int result) {
    ApplyEdits();
    m_editPending = false;
    QDialog::done(result);
}

bool RuleOrganizerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPattern && event->type() == QEvent::FocusOut && txtName->text().isEmpty())
        txtName->setText(txtPattern->text());
    return QDialog::eventFilter(watched, event);
}

void RuleOrganizerDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel: Escape does not close the organizer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrune
