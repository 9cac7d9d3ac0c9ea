/*
 * Edits a binding collection through a list on the left and an editor on the right, writing
 * straight to the collection. The list has one row per binding plus a last row for a new one, and
 * each row carries its binding's position. Moving to another row, pressing the update button or
 * closing the dialog first stores the editor through ApplyEdits; LoadEditor then refills it from
 * the selected row. BindTo has to be called before any of this has an effect.
 */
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

// Item data holding the binding's position in the collection, or -1 on the row for a new binding.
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

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Keybinding"), QStringLiteral("Command")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionsClickable(false);
    m_list->setMinimumSize(twips(this, 5895), twips(this, 5295));

    m_keyCombinationLabel = new QLabel(QStringLiteral("Key combination:"), this);
    m_keyCombination = new QLineEdit(this);
    m_keyCombination->setMinimumWidth(twips(this, 3495));
    m_commandsLabel = new QLabel(QStringLiteral("Commands:"), this);
    m_commands = new QPlainTextEdit(this);
    m_commands->setMinimumHeight(twips(this, 3255));
    m_deleteButton = new QPushButton(QStringLiteral("D&elete"), this);
    m_updateButton = new QPushButton(QStringLiteral("&Add"), this);
    m_doneButton = new QPushButton(QStringLiteral("&Done"), this);
    for (QPushButton* button : {m_deleteButton, m_updateButton, m_doneButton}) {
        button->setMinimumWidth(twips(this, 1215));
        // QDialog lets Enter press an auto-default button; turned off, Enter does not trigger one
        // of these by accident.
        button->setAutoDefault(false);
    }

    auto* buttons = new QGridLayout;
    buttons->addWidget(m_deleteButton, 0, 0, Qt::AlignLeft);
    buttons->addWidget(m_updateButton, 0, 2);
    buttons->addWidget(m_doneButton, 1, 2);
    buttons->setColumnStretch(1, 1);

    auto* editor = new QVBoxLayout;
    editor->addWidget(m_keyCombinationLabel);
    editor->addWidget(m_keyCombination);
    editor->addWidget(m_commandsLabel);
    editor->addWidget(m_commands, 1);
    editor->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(editor);

    insertEscapeOnEscapeKey(m_commands);
    m_keyCombination->installEventFilter(this);

    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                // Arrow keys change the current item as well as clicks do, so both store the old
                // row's edits. m_selecting filters out changes the dialog makes itself.
                if (!m_selecting && current)
                    rowClicked(current);
            });
    // After an append the selected row, until now the one for a new binding, shows the added
    // binding, and LoadEditor switches the button to Update.
    connect(m_updateButton, &QPushButton::clicked, this, [this] {
        ApplyEdits();
        RefreshList();
        LoadEditor();
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        const std::int32_t index = CurrentIndex();
        if (index < 0 || !m_bindings)
            return;
        m_bindings->Remove(index);
        // The editor still holds the removed binding's text. Dropping it keeps a later ApplyEdits
        // from writing it over the binding that has moved into this position.
        m_editPending = false;
        RefreshList();
        LoadEditor();
    });
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
}

void KeyBindingsDialog::BindTo(Session* session, KeyBindingEditTarget& bindings) {
    m_session = session;
    // Only the address is kept, so the target must outlive its use by the dialog.
    m_bindings = &bindings;
    RefreshList();
    selectRow(m_list->topLevelItem(0));
    LoadEditor();
}

// Reuses the existing rows, so the selection stays at the same position rather than with the same
// binding. With 3 bindings there are 4 rows; deleting binding 1 drops the last row, and row 1,
// still selected, now shows the former binding 2.
void KeyBindingsDialog::RefreshList() {
    if (!m_bindings)
        return;
    const int count = m_bindings->Count();
    // Deleting the current row makes the list pick another one; the flag keeps that from storing
    // and reloading the editor while the rows are half updated.
    m_selecting = true;
    while (m_list->topLevelItemCount() > count + 1)
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    while (m_list->topLevelItemCount() < count + 1)
        new QTreeWidgetItem(m_list);
    m_selecting = false;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        row->setText(0, QString::fromStdString(m_bindings->GetKeyCombination(
                            m_bindings->KeyCode(i), m_bindings->Shift(i))));
        row->setText(1, listCommandText(m_bindings->Command(i)));
        row->setData(0, kKeyRole, i);
    }
    QTreeWidgetItem* newRow = m_list->topLevelItem(count);
    newRow->setText(0, kNewRow);
    newRow->setText(1, QString());
    newRow->setData(0, kKeyRole, -1);
}

void KeyBindingsDialog::selectRow(QTreeWidgetItem* row) {
    // setCurrentItem emits currentItemChanged, which would call rowClicked and come back here
    // without this flag.
    m_selecting = true;
    m_list->setCurrentItem(row);
    if (row)
        row->setSelected(true);
    m_selecting = false;
}

// Not a plain getter: with nothing selected it selects the last row through rowClicked, which
// stores pending edits and reloads the editor. Returns -1 for the row for a new binding, or when
// the list has no rows.
std::int32_t KeyBindingsDialog::CurrentIndex() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        return selected.first()->data(0, kKeyRole).toInt();
    const int count = m_list->topLevelItemCount();
    if (count == 0)
        return -1;
    QTreeWidgetItem* last = m_list->topLevelItem(count - 1);
    rowClicked(last);
    return last->data(0, kKeyRole).toInt();
}

void KeyBindingsDialog::LoadEditor() {
    if (!m_bindings)
        return;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // The nested LoadEditor call that CurrentIndex can cause ends there, because rowClicked has
    // selected a row by then.
    const std::int32_t index =
        selected.isEmpty() ? CurrentIndex() : selected.first()->data(0, kKeyRole).toInt();
    m_editPending = true;
    // Covers the row for a new binding (-1) and a stale position. m_editIndex keeps its old value,
    // which ApplyEdits does not read while the button says Add.
    if (index < 0 || index >= m_bindings->Count()) {
        m_updateButton->setText(QStringLiteral("&Add"));
        m_keyCombination->clear();
        m_commands->clear();
        m_deleteButton->setEnabled(false);
        return;
    }
    m_updateButton->setText(QStringLiteral("&Update"));
    // The key code and shift state are what gets stored; the text in the key field is only their
    // display form.
    m_editKeyCode = m_bindings->KeyCode(index);
    m_editShift = m_bindings->Shift(index);
    m_keyCombination->setText(
        QString::fromStdString(m_bindings->GetKeyCombination(m_editKeyCode, m_editShift)));
    m_commands->setPlainText(editorText(m_bindings->Command(index)));
    m_deleteButton->setEnabled(true);
    m_editIndex = index;
}

// Writes the editor to the collection if LoadEditor has filled it since the last reset. The target
// is the binding that was loaded, not the selected row, since rowClicked has already moved the
// selection.
void KeyBindingsDialog::ApplyEdits() {
    if (!m_bindings || !m_editPending)
        return;
    // Without a key combination nothing is stored, not even a typed command.
    if (m_keyCombination->text().trimmed().isEmpty()) {
        dialogServices().beep(2);
        return;
    }
    const std::string command = commandFromEditor(m_commands->toPlainText());
    // The button's label is the mode switch, so this text must match the one LoadEditor sets,
    // access key mark included; otherwise updates would go to Add.
    if (m_updateButton->text() == QLatin1String("&Update")) {
        if (m_editIndex >= 0 && m_editIndex < m_bindings->Count())
            m_bindings->Update(m_editIndex, m_editKeyCode, m_editShift, command);
    } else {
        m_bindings->Add(m_editKeyCode, m_editShift, command);
    }
    RefreshList();
}

// The order matters: ApplyEdits still writes to the row being left, and only then does LoadEditor
// replace the editor's content with the new row's.
void KeyBindingsDialog::rowClicked(QTreeWidgetItem* row) {
    selectRow(row);
    ApplyEdits();
    LoadEditor();
}

// Done and the window's close button both end up here, so either way of closing stores the edits.
void KeyBindingsDialog::done(int result) {
    ApplyEdits();
    // A further call to done finds nothing left to store.
    m_editPending = false;
    QDialog::done(result);
}

bool KeyBindingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_keyCombination)
        return QDialog::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (type) {
        case QEvent::ShortcutOverride:
            // While capturing, Alt+letter is a combination, not a button's access key.
            event->accept();
            // The accepted override makes Qt deliver the key as an ordinary press, which the next
            // case handles.
            return true;
        case QEvent::KeyPress:
            // Tab still moves on; every other key is captured when it is released.
            return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        case QEvent::KeyRelease: {
            // A held key sends repeated releases; only the real one counts.
            if (key->isAutoRepeat())
                return true;
            const CapturedKey captured = captureKey(*key);
            // For Ctrl+F, releasing F while Ctrl is held captures the combination; the later
            // release of Ctrl alone is dropped here and does not overwrite it.
            if (captured.keyCode == 0 || isModifierKey(captured.keyCode))
                return true;
            // Kept in the members until ApplyEdits; the collection is not touched yet.
            m_editKeyCode = captured.keyCode;
            m_editShift = captured.shift;
            m_keyCombination->setText(QString::fromStdString(
                m_bindings ? m_bindings->GetKeyCombination(m_editKeyCode, m_editShift)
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
        // QDialog would answer Escape with reject, which closes the dialog through done.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrune
