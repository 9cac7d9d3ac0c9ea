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
constexpr int kCheckedRole = Qt::UserRole + 1;
constexpr int kPathColumn = 1;

const QString kScriptFilter = QStringLiteral("Kestrune Script (*.krs);;All Files (*)");

// Only the module name is an editable label; the path cell is not.
class NameOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != 0)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
};

// The file's name without its folder and without everything from its first ".".
QString moduleName(const QString& path) {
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
        b->setAutoDefault(false);
        b->setMinimumWidth(twips(this, 1095));
        return b;
    };
    AddButton = button(QStringLiteral("&Add"));
    RemoveButton = button(QStringLiteral("&Remove"));
    EditButton = button(QStringLiteral("&Edit"));
    RefreshButton = button(QStringLiteral("&Reload"));
    CloseButton = button(QStringLiteral("&Done"));
    MoveUpButton = new QPushButton(QString(QChar(0x2191)), this);
    MoveDownButton = new QPushButton(QString(QChar(0x2193)), this);
    for (QPushButton* arrow : {MoveUpButton, MoveDownButton}) {
        QFont font = arrow->font();
        font.setPointSize(12);
        arrow->setFont(font);
        arrow->setAutoDefault(false);
        arrow->setFixedWidth(twips(this, 495));
    }
    MoveUpButton->setToolTip(QStringLiteral("Move up"));
    MoveDownButton->setToolTip(QStringLiteral("Move down"));

    ScriptList = new QTreeWidget(this);
    ScriptList->setColumnCount(2);
    ScriptList->setHeaderLabels({QStringLiteral("Modules"), QStringLiteral("Path")});
    ScriptList->setRootIsDecorated(false);
    ScriptList->setAllColumnsShowFocus(true);
    ScriptList->setSelectionMode(QAbstractItemView::SingleSelection);
    ScriptList->setItemDelegate(new NameOnlyDelegate(ScriptList));
    ScriptList->setEditTriggers(QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    ScriptList->setContextMenuPolicy(Qt::CustomContextMenu);
    ScriptList->setMinimumSize(twips(this, 5295), twips(this, 4455));

    ScriptMenu = new QMenu(QStringLiteral("Script"), this);
    ScriptMenu->addAction(QStringLiteral("Add"), this, &ScriptManagerDialog::AddScript);
    ScriptMenu->addAction(QStringLiteral("Remove"), this, &ScriptManagerDialog::RemoveScript);
    ScriptMenu->addAction(QStringLiteral("Edit"), this, &ScriptManagerDialog::EditScript);
    ScriptMenu->addSeparator();
    ScriptMenu->addAction(QStringLiteral("Refresh"), this, &ScriptManagerDialog::RefreshScripts);
    // "Close" closes the window like its close box: the rows are written back, no reload.
    ScriptMenu->addAction(QStringLiteral("Close"), this, &QDialog::reject);

    auto* arrows = new QHBoxLayout;
    arrows->addWidget(MoveUpButton);
    arrows->addWidget(MoveDownButton);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addWidget(EditButton);
    buttons->addSpacing(twips(this, 225));
    buttons->addLayout(arrows);
    buttons->addStretch(1);
    buttons->addWidget(RefreshButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(ScriptList, 1);

    connect(AddButton, &QPushButton::clicked, this, &ScriptManagerDialog::AddScript);
    connect(RemoveButton, &QPushButton::clicked, this, &ScriptManagerDialog::RemoveScript);
    connect(EditButton, &QPushButton::clicked, this, &ScriptManagerDialog::EditScript);
    connect(MoveUpButton, &QPushButton::clicked, this, [this] { MoveScript(-1); });
    connect(MoveDownButton, &QPushButton::clicked, this, [this] { MoveScript(+1); });
    connect(RefreshButton, &QPushButton::clicked, this, &ScriptManagerDialog::RefreshScripts);
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        RefreshScripts();
        accept();
    });
    connect(ScriptList, &QTreeWidget::itemChanged, this, &ScriptManagerDialog::rowChanged);
    connect(ScriptList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ScriptMenu->popup(ScriptList->viewport()->mapToGlobal(at));
    });
}

void ScriptManagerDialog::BindTo(Session* SessionForm, ScriptEditTarget& scripts) {
    m_session = SessionForm;
    m_scripts = &scripts;
    fillRows();
}

void ScriptManagerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int modules = ScriptList->columnWidth(0);
    ScriptList->setColumnWidth(kPathColumn, ScriptList->width() - twips(this, 90) - modules);
}

QTreeWidgetItem* ScriptManagerDialog::makeRow(const QString& name, const QString& path,
                                              bool checked) {
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    row->setText(0, name);
    row->setText(kPathColumn, path);
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    row->setData(0, kNameRole, name);
    row->setData(0, kCheckedRole, checked);
    return row;
}

void ScriptManagerDialog::fillRows() {
    if (!m_scripts)
        return;
    m_filling = true;
    ScriptList->clear();
    for (std::int32_t i = 0; i < m_scripts->Count(); ++i) {
        const ScriptModuleFields module = m_scripts->Module(i);
        ScriptList->addTopLevelItem(
            makeRow(fromCp1252(module.name), fromCp1252(module.fileName), module.enabled));
    }
    m_filling = false;
}

void ScriptManagerDialog::writeRowsBack() {
    if (!m_scripts)
        return;
    // Add moves a module of the same name to the end, so the list ends in the rows' order.
    for (int i = 0; i < ScriptList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ScriptList->topLevelItem(i);
        m_scripts->Add({toCp1252(row->text(0)), toCp1252(row->text(kPathColumn)),
                        row->checkState(0) == Qt::Checked});
    }
}

QTreeWidgetItem* ScriptManagerDialog::selectedRow() const {
    return ScriptList->selectedItems().value(0);
}

void ScriptManagerDialog::AddScript() {
    if (!m_scripts)
        return;
    const QString path =
        dialogServices().chooseOpenFile(this, QStringLiteral("Open"), kScriptFilter);
    if (path.isEmpty())
        return;
    m_scripts->Add({toCp1252(moduleName(path)), m_scripts->CollapsePath(toCp1252(path)), true});
    fillRows();
}

void ScriptManagerDialog::RemoveScript() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !m_scripts)
        return;
    m_scripts->Remove(toCp1252(row->text(0)));
    fillRows();
}

void ScriptManagerDialog::EditScript() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !m_scripts)
        return;
    // The row's own path: after the arrows the rows no longer follow the module list's order.
    const std::string path = m_scripts->ExpandPath(toCp1252(row->text(kPathColumn)));
    DialogServices& services = dialogServices();
    if (services.shellOpen(path) != kNoAssociation)
        return;
    const QString program =
        services.chooseOpenFile(this, QStringLiteral("Open with"), QStringLiteral("All Files (*)"));
    if (program.isEmpty())
        return;
    if (QFileInfo(fromCp1252(path)).suffix().compare(QLatin1String("krs"), Qt::CaseInsensitive) ==
        0) {
        services.registerScriptFileType(toCp1252(program));
        services.shellOpen(path);
        return;
    }
    showMessage(this, QMessageBox::Warning,
                QStringLiteral("Warning. Not a valid script extention."));
    services.runProgram(toCp1252(program), path);
}

void ScriptManagerDialog::MoveScript(int direction) {
    QTreeWidgetItem* row = selectedRow();
    if (!row)
        return;
    const int from = ScriptList->indexOfTopLevelItem(row);
    const int to = std::clamp(from + direction, 0, ScriptList->topLevelItemCount() - 1);
    m_filling = true;
    ScriptList->takeTopLevelItem(from);
    ScriptList->insertTopLevelItem(to, row);
    m_filling = false;
    ScriptList->setCurrentItem(row);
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

void ScriptManagerDialog::rowChanged(QTreeWidgetItem* row, int column) {
    if (m_filling || column != 0 || !m_scripts)
        return;
    const QString oldName = row->data(0, kNameRole).toString();
    if (row->text(0) != oldName) {
        const QString newName = row->text(0).trimmed();
        m_filling = true;
        if (newName.isEmpty()) {
            row->setText(0, oldName);
        } else {
            m_scripts->Rename(toCp1252(oldName), toCp1252(newName));
            row->setText(0, newName);
            row->setData(0, kNameRole, newName);
        }
        m_filling = false;
    }
    const bool checked = row->checkState(0) == Qt::Checked;
    if (checked != row->data(0, kCheckedRole).toBool()) {
        row->setData(0, kCheckedRole, checked);
        m_scripts->SetEnabled(toCp1252(row->text(0)), checked);
    }
}

void ScriptManagerDialog::done(int result) {
    writeRowsBack();
    QDialog::done(result);
}

}  // namespace kestrune
