/*
 * Shows a session's script modules as rows with a check mark, a name and a path, and turns the
 * player's actions into calls on the module list. Adding, removing, renaming and checking reach
 * that list at once, while the arrows change the rows alone until writeRowsBack hands over their
 * order. RefreshScripts writes the rows back, applies the changes and refills the rows; closing in
 * any way writes them back too. m_filling marks changes made by the dialog itself, so that
 * rowChanged does not take them for the player's.
 */
#include "app/dialogs/ScriptManagerDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/DialogServices.h"
#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/EditTargets.h"

#include <algorithm>

namespace kestrune {

namespace {

// The name a row had before the player edited its label, and its last check mark.
constexpr int kNameRole = Qt::UserRole;
// itemChanged does not tell what a cell held before, so rowChanged compares the row with these
// copies.
constexpr int kCheckedRole = Qt::UserRole + 1;
constexpr int kPathColumn = 1;

const QString kScriptFilter = QStringLiteral("Kestrune Script (*.krs);;All Files (*)");

// Only the module name is an editable label; the path cell is not.
class NameOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The editable flag covers the whole row, so the path cell has to be refused here; a null
        // editor means the view opens none.
        if (index.column() != 0)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

// The file's name without its folder and without everything from its first ".".
QString moduleName(const QString& path) {
    // "scripts/combat.v2.krs" gives "combat", the same as "combat.krs" would; a file named ".krs"
    // gives an empty name.
    const QString file = QFileInfo(path).fileName();
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

}  // namespace

ScriptManagerDialog::ScriptManagerDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Scripts"));
    setModal(true);

    auto button = [this](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // Keeps Enter from pressing one of the buttons.
        b->setAutoDefault(false);
        b->setMinimumWidth(twips(this, 1095));
        return b;
    };
    m_addButton = button(QStringLiteral("&Add"));
    m_removeButton = button(QStringLiteral("&Remove"));
    m_editButton = button(QStringLiteral("&Edit"));
    m_refreshButton = button(QStringLiteral("&Reload"));
    m_closeButton = button(QStringLiteral("&Done"));
    m_moveUpButton = new QPushButton(QString(QChar(0x2191)), this);
    m_moveDownButton = new QPushButton(QString(QChar(0x2193)), this);
    for (QPushButton* arrow : {m_moveUpButton, m_moveDownButton}) {
        QFont font = arrow->font();
        font.setPointSize(12);
        arrow->setFont(font);
        arrow->setAutoDefault(false);
        arrow->setFixedWidth(twips(this, 495));
    }
    m_moveUpButton->setToolTip(QStringLiteral("Move up"));
    m_moveDownButton->setToolTip(QStringLiteral("Move down"));

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Modules"), QStringLiteral("Path")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; having the list as parent is what frees it.
    m_list->setItemDelegate(new NameOnlyDelegate(m_list));
    // A click on the selected row or the platform's edit key opens the label; a double click is
    // not among the triggers.
    m_list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setMinimumSize(twips(this, 5295), twips(this, 4455));

    m_menu = new QMenu(QStringLiteral("Script"), this);
    m_menu->addAction(QStringLiteral("Add"), this, &ScriptManagerDialog::AddScript);
    m_menu->addAction(QStringLiteral("Remove"), this, &ScriptManagerDialog::RemoveScript);
    m_menu->addAction(QStringLiteral("Edit"), this, &ScriptManagerDialog::EditScript);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Refresh"), this, &ScriptManagerDialog::RefreshScripts);
    // "Close" closes the window like its close box: the rows are written back, no reload.
    m_menu->addAction(QStringLiteral("Close"), this, &QDialog::reject);

    auto* arrows = new QHBoxLayout;
    arrows->addWidget(m_moveUpButton);
    arrows->addWidget(m_moveDownButton);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addWidget(m_editButton);
    buttons->addSpacing(twips(this, 225));
    buttons->addLayout(arrows);
    buttons->addStretch(1);
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);

    connect(m_addButton, &QPushButton::clicked, this, &ScriptManagerDialog::AddScript);
    connect(m_removeButton, &QPushButton::clicked, this, &ScriptManagerDialog::RemoveScript);
    connect(m_editButton, &QPushButton::clicked, this, &ScriptManagerDialog::EditScript);
    connect(m_moveUpButton, &QPushButton::clicked, this, [this] { MoveScript(-1); });
    connect(m_moveDownButton, &QPushButton::clicked, this, [this] { MoveScript(+1); });
    connect(m_refreshButton, &QPushButton::clicked, this, &ScriptManagerDialog::RefreshScripts);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // The reload comes first and refills the rows, so the write-back in done, reached through
        // accept, hands over the list as reloaded.
        RefreshScripts();
        accept();
    });
    connect(m_list, &QTreeWidget::itemChanged, this, &ScriptManagerDialog::rowChanged);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });
}

// Keeps a pointer to `scripts`, which must outlive the dialog's closing, since done writes the
// rows into it.
void ScriptManagerDialog::BindTo(Session* session, ScriptEditTarget& scripts) {
    m_session = session;
    m_scripts = &scripts;
    fillRows();
}

void ScriptManagerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int modules = m_list->columnWidth(0);
    // The path column takes what the module column and the margin leave over: 600 wide with a
    // margin of 6 and 100 for modules gives 494.
    m_list->setColumnWidth(kPathColumn, m_list->width() - twips(this, 90) - modules);
}

QTreeWidgetItem* ScriptManagerDialog::makeRow(const QString& name, const QString& path,
                                              bool checked) {
    // Made without a parent, so the row belongs to the caller until a list takes it.
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    row->setText(0, name);
    row->setText(kPathColumn, path);
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // Both copies start out equal to what the row shows, so rowChanged finds no difference until
    // the player makes one.
    row->setData(0, kNameRole, name);
    row->setData(0, kCheckedRole, checked);
    return row;
}

// Rebuilds the rows from the module list. Row pointers and the selection are gone afterwards, and
// the rows follow the module list's order, so an order set with the arrows lasts only if
// writeRowsBack ran before.
void ScriptManagerDialog::fillRows() {
    if (!m_scripts)
        return;
    m_filling = true;
    m_list->clear();
    for (std::int32_t i = 0; i < m_scripts->Count(); ++i) {
        const ScriptModuleFields module = m_scripts->Module(i);
        m_list->addTopLevelItem(makeRow(QString::fromStdString(module.name),
                                        QString::fromStdString(module.fileName), module.enabled));
    }
    m_filling = false;
}

void ScriptManagerDialog::writeRowsBack() {
    if (!m_scripts)
        return;
    // Add moves a module of the same name to the end, so the list ends in the rows' order.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        // With modules A, B, C and rows C, A, B, adding C leaves A, B, C, adding A gives B, C, A
        // and adding B gives C, A, B. This works because each row is written, not just the moved
        // ones.
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        m_scripts->Add({row->text(0).toStdString(), row->text(kPathColumn).toStdString(),
                        row->checkState(0) == Qt::Checked});
    }
}

QTreeWidgetItem* ScriptManagerDialog::selectedRow() const {
    // Null when nothing is selected, which the callers check for.
    return m_list->selectedItems().value(0);
}

void ScriptManagerDialog::AddScript() {
    if (!m_scripts)
        return;
    const QString path =
        dialogServices().chooseOpenFile(this, QStringLiteral("Open"), kScriptFilter);
    if (path.isEmpty())
        return;
    // The path is stored collapsed; EditScript expands it again before opening the file.
    m_scripts->Add(
        {moduleName(path).toStdString(), m_scripts->CollapsePath(path.toStdString()), true});
    fillRows();
}

void ScriptManagerDialog::RemoveScript() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !m_scripts)
        return;
    // Modules are addressed by name. fillRows deletes `row`, so the name has to be read before it.
    m_scripts->Remove(row->text(0).toStdString());
    fillRows();
}

// Tries the program associated with the file first. With no association the player picks a
// program, which is registered for the script file type if the file has that suffix and otherwise
// just run with this file.
void ScriptManagerDialog::EditScript() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !m_scripts)
        return;
    // The row's own path: after the arrows the rows no longer follow the module list's order.
    const std::string path = m_scripts->ExpandPath(row->text(kPathColumn).toStdString());
    DialogServices& services = dialogServices();
    // Any other result ends the matter here, so the player is asked for a program in this one
    // case.
    if (services.shellOpen(path) != kNoAssociation)
        return;
    const QString program =
        services.chooseOpenFile(this, QStringLiteral("Open with"), QStringLiteral("All Files (*)"));
    if (program.isEmpty())
        return;
    // suffix is the part after the last ".", so "combat.v2.krs" counts as a script although its
    // module name ends at the first.
    if (QFileInfo(QString::fromStdString(path))
            .suffix()
            .compare(QLatin1String("krs"), Qt::CaseInsensitive) == 0) {
        // Registered before the second shellOpen, which relies on the association.
        services.registerScriptFileType(program.toStdString());
        services.shellOpen(path);
        return;
    }
    showMessage(this, QMessageBox::Warning,
                QStringLiteral("Warning. Not a valid script extention."));
    // The warning does not stop the file from being opened; the program is used this once and not
    // registered.
    services.runProgram(program.toStdString(), path);
}

// Moves the row on screen alone; the module list learns the new order from writeRowsBack.
void ScriptManagerDialog::MoveScript(int direction) {
    QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    const int from = m_list->indexOfTopLevelItem(row);
    // At either end the row stays put: in a list of five, row 4 moved down gives 5, clamped to 4.
    const int to = std::clamp(from + direction, 0, m_list->topLevelItemCount() - 1);
    m_filling = true;
    // Taking the row out does not delete it, so the same item, with its stored name and check
    // mark, goes back in.
    m_list->takeTopLevelItem(from);
    m_list->insertTopLevelItem(to, row);
    m_filling = false;
    // Taking the row out dropped its selection; selecting it again lets the next arrow press move
    // the same row.
    m_list->setCurrentItem(row);
    row->setSelected(true);
}

void ScriptManagerDialog::RefreshScripts() {
    // The rows' order is taken over first, so an order set with the arrows is the one reloaded,
    // and the rows then show the list as the reload left it.
    writeRowsBack();
    if (m_scripts)
        m_scripts->ApplyChanges();
    fillRows();
}

// Handles both a finished label edit and a click on the check mark, as itemChanged reports the two
// alike.
void ScriptManagerDialog::rowChanged(QTreeWidgetItem* row, int column) {
    if (m_filling || column != 0 || !m_scripts)
        return;
    const QString oldName = row->data(0, kNameRole).toString();
    if (row->text(0) != oldName) {
        const QString newName = row->text(0).trimmed();
        // setText and setData below emit itemChanged again, and the guard stops those calls at the
        // top.
        m_filling = true;
        if (newName.isEmpty()) {
            // A blank label is no name: the old one returns and the module list is not touched.
            row->setText(0, oldName);
        } else {
            m_scripts->Rename(oldName.toStdString(), newName.toStdString());
            row->setText(0, newName);
            // The new name becomes the one that the next rename starts from.
            row->setData(0, kNameRole, newName);
        }
        m_filling = false;
    }
    const bool checked = row->checkState(0) == Qt::Checked;
    if (checked != row->data(0, kCheckedRole).toBool()) {
        // Stored before SetEnabled and without the guard: the itemChanged it emits comes back in
        // here, finds name and check mark unchanged and does nothing. SetEnabled uses the row's
        // text, which after a rename is already the new name.
        row->setData(0, kCheckedRole, checked);
        m_scripts->SetEnabled(row->text(0).toStdString(), checked);
    }
}

void ScriptManagerDialog::done(int result) {
    // Runs for Done, the close box and the menu's Close alike, so the order set with the arrows is
    // kept even without a reload.
    writeRowsBack();
    QDialog::done(result);
}

}  // namespace kestrune
