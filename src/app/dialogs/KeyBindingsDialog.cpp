#include "app/dialogs/KeyBindingsDialog.h"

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

#include "app/dialogs/DialogServices.h"
#include "app/dialogs/DialogWidgets.h"
#include "app/dialogs/EditTargets.h"
#include "app/dialogs/KeyCapture.h"

namespace kestrune {

namespace {

constexpr int kKeyRole = Qt::UserRole;
const QString kNewRow = QStringLiteral(" < New > ");

// Shift, Ctrl and Alt alone name no combination.
bool isModifierKey(std::int16_t keyCode) {
    return keyCode >= 16 && keyCode <= 18;
}

}  // namespace

KeyBindingsDialog::KeyBindingsDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Key Bindings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    ListView = new QTreeWidget(this);
    ListView->setColumnCount(2);
    ListView->setHeaderLabels({QStringLiteral("Keybinding"), QStringLiteral("Command")});
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->header()->setSectionsClickable(false);
    ListView->setMinimumSize(twips(this, 5895), twips(this, 5295));

    Label3 = new QLabel(QStringLiteral("Key combination:"), this);
    KeyCombination = new QLineEdit(this);
    KeyCombination->setMinimumWidth(twips(this, 3495));
    Label4 = new QLabel(QStringLiteral("Commands:"), this);
    Commands = new QPlainTextEdit(this);
    Commands->setMinimumHeight(twips(this, 3255));
    DeleteButton = new QPushButton(QStringLiteral("D&elete"), this);
    UpdateButton = new QPushButton(QStringLiteral("&Add"), this);
    DoneButton = new QPushButton(QStringLiteral("&Done"), this);
    for (QPushButton* button : {DeleteButton, UpdateButton, DoneButton}) {
        button->setMinimumWidth(twips(this, 1215));
        button->setAutoDefault(false);
    }

    auto* buttons = new QGridLayout;
    buttons->addWidget(DeleteButton, 0, 0, Qt::AlignLeft);
    buttons->addWidget(UpdateButton, 0, 2);
    buttons->addWidget(DoneButton, 1, 2);
    buttons->setColumnStretch(1, 1);

    auto* editor = new QVBoxLayout;
    editor->addWidget(Label3);
    editor->addWidget(KeyCombination);
    editor->addWidget(Label4);
    editor->addWidget(Commands, 1);
    editor->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListView, 1);
    layout->addLayout(editor);

    insertEscapeOnEscapeKey(Commands);
    KeyCombination->installEventFilter(this);

    connect(ListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (!m_selecting && current)
                    rowClicked(current);
            });
    connect(UpdateButton, &QPushButton::clicked, this, [this] {
        ApplyEdits();
        RefreshList();
        LoadEditor();
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        const std::int32_t index = CurrentIndex();
        if (index < 0 || !m_bindings)
            return;
        m_bindings->Remove(index);
        m_editPending = false;
        RefreshList();
        LoadEditor();
    });
    connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
}

void KeyBindingsDialog::BindTo(Session* SessionForm, KeyBindingEditTarget& bindings) {
    m_session = SessionForm;
    m_bindings = &bindings;
    RefreshList();
    selectRow(ListView->topLevelItem(0));
    LoadEditor();
}

void KeyBindingsDialog::RefreshList() {
    if (!m_bindings)
        return;
    const int count = m_bindings->Count();
    m_selecting = true;
    while (ListView->topLevelItemCount() > count + 1)
        delete ListView->takeTopLevelItem(ListView->topLevelItemCount() - 1);
    while (ListView->topLevelItemCount() < count + 1)
        new QTreeWidgetItem(ListView);
    m_selecting = false;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        row->setText(0, fromCp1252(m_bindings->GetKeyCombination(m_bindings->KeyCode(i),
                                                                 m_bindings->Shift(i))));
        row->setText(1, listCommandText(m_bindings->Command(i)));
        row->setData(0, kKeyRole, i);
    }
    QTreeWidgetItem* newRow = ListView->topLevelItem(count);
    newRow->setText(0, kNewRow);
    newRow->setText(1, QString());
    newRow->setData(0, kKeyRole, -1);
}

void KeyBindingsDialog::selectRow(QTreeWidgetItem* row) {
    m_selecting = true;
    ListView->setCurrentItem(row);
    if (row)
        row->setSelected(true);
    m_selecting = false;
}

std::int32_t KeyBindingsDialog::CurrentIndex() {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (!selected.isEmpty())
        return selected.first()->data(0, kKeyRole).toInt();
    const int count = ListView->topLevelItemCount();
    if (count == 0)
        return -1;
    QTreeWidgetItem* last = ListView->topLevelItem(count - 1);
    rowClicked(last);
    return last->data(0, kKeyRole).toInt();
}

void KeyBindingsDialog::LoadEditor() {
    if (!m_bindings)
        return;
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    const std::int32_t index =
        selected.isEmpty() ? CurrentIndex() : selected.first()->data(0, kKeyRole).toInt();
    m_editPending = true;
    if (index < 0 || index >= m_bindings->Count()) {
        UpdateButton->setText(QStringLiteral("&Add"));
        KeyCombination->clear();
        Commands->clear();
        DeleteButton->setEnabled(false);
        return;
    }
    UpdateButton->setText(QStringLiteral("&Update"));
    EditKeyCode = m_bindings->KeyCode(index);
    EditShift = m_bindings->Shift(index);
    KeyCombination->setText(fromCp1252(m_bindings->GetKeyCombination(EditKeyCode, EditShift)));
    Commands->setPlainText(editorText(m_bindings->Command(index)));
    DeleteButton->setEnabled(true);
    EditIndex = index;
}

void KeyBindingsDialog::ApplyEdits() {
    if (!m_bindings || !m_editPending)
        return;
    if (KeyCombination->text().trimmed().isEmpty()) {
        dialogServices().beep(2);
        return;
    }
    const std::string command = commandFromEditor(Commands->toPlainText());
    if (UpdateButton->text() == QLatin1String("&Update")) {
        if (EditIndex >= 0 && EditIndex < m_bindings->Count())
            m_bindings->Update(EditIndex, EditKeyCode, EditShift, command);
    } else {
        m_bindings->Add(EditKeyCode, EditShift, command);
    }
    RefreshList();
}

void KeyBindingsDialog::rowClicked(QTreeWidgetItem* row) {
    selectRow(row);
    ApplyEdits();
    LoadEditor();
}

void KeyBindingsDialog::done(int result) {
    ApplyEdits();
    m_editPending = false;
    QDialog::done(result);
}

bool KeyBindingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != KeyCombination)
        return QDialog::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (type) {
        case QEvent::ShortcutOverride:
            // While capturing, Alt+letter is a combination, not a button's access key.
            event->accept();
            return true;
        case QEvent::KeyPress:
            // Tab still moves on; every other key is captured when it is released.
            return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        case QEvent::KeyRelease: {
            if (key->isAutoRepeat())
                return true;
            const CapturedKey captured = captureKey(*key);
            if (captured.keyCode == 0 || isModifierKey(captured.keyCode))
                return true;
            EditKeyCode = captured.keyCode;
            EditShift = captured.shift;
            KeyCombination->setText(
                fromCp1252(m_bindings ? m_bindings->GetKeyCombination(EditKeyCode, EditShift)
                                      : std::string()));
            return true;
        }
        default:
            return QDialog::eventFilter(watched, event);
    }
}

void KeyBindingsDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel: Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrune
