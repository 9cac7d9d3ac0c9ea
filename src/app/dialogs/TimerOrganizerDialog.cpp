#include "app/dialogs/TimerOrganizerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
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
#include "base/Error.h"
#include "core/commands/TimerCollection.h"

namespace kestrune {

namespace {

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

}  // namespace

TimerOrganizerDialog::TimerOrganizerDialog(QWidget* owner) : OrganizerPage(owner) {
    setWindowTitle(QStringLiteral("Timers"));
    buildControls();
}

void TimerOrganizerDialog::buildControls() {
    makeList({QStringLiteral("Name"), QStringLiteral("Interval"), QStringLiteral("Repeat"),
              QStringLiteral("Active"), QStringLiteral("Offline"), QStringLiteral("Command")});
    m_list->setMinimumSize(twips(this, 6495), twips(this, 5295));
    m_list->header()->setStretchLastSection(true);
    m_list->setAccessibleName(QStringLiteral("Timers"));

    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    m_name = new QLineEdit(this);
    nameLabel->setBuddy(m_name);
    auto* intervalLabel = new QLabel(QStringLiteral("&Interval (seconds):"), this);
    m_interval = new QDoubleSpinBox(this);
    m_interval->setDecimals(1);
    m_interval->setRange(Timer::kMinTenths / 10.0, Timer::kMaxTenths / 10.0);
    m_interval->setSingleStep(0.5);
    m_interval->setValue(1.0);
    intervalLabel->setBuddy(m_interval);
    auto* commandsLabel = new QLabel(QStringLiteral("&Commands:"), this);
    m_commands = new QPlainTextEdit(this);
    m_commands->setMinimumHeight(twips(this, 2175));
    // Tab moves on, as in the other rule pages: a keyboard user could not leave the box otherwise.
    m_commands->setTabChangesFocus(true);
    commandsLabel->setBuddy(m_commands);
    m_repeat = new QCheckBox(QStringLiteral("&Repeat"), this);
    m_repeat->setChecked(true);
    m_active = new QCheckBox(QStringLiteral("Ac&tive"), this);
    m_active->setChecked(true);
    m_offline = new QCheckBox(QStringLiteral("Run while o&ffline"), this);
    makeButtons();

    auto* buttons = new QGridLayout;
    buttons->addWidget(m_repeat, 0, 0);
    buttons->addWidget(m_active, 1, 0);
    buttons->addWidget(m_offline, 2, 0);
    buttons->addWidget(m_updateButton, 1, 1, 2, 1, Qt::AlignBottom);
    buttons->addWidget(m_deleteButton, 3, 0, Qt::AlignLeft);
    buttons->addWidget(m_doneButton, 3, 1);
    buttons->setColumnStretch(0, 1);

    auto* editor = new QVBoxLayout;
    editor->addWidget(nameLabel);
    editor->addWidget(m_name);
    editor->addWidget(intervalLabel);
    editor->addWidget(m_interval);
    editor->addWidget(commandsLabel);
    editor->addWidget(m_commands, 1);
    editor->addLayout(buttons);

    placeBesideList(editor);

    insertEscapeOnEscapeKey(m_commands);

    connectRowClicks();
    connect(m_updateButton, &QPushButton::clicked, this, &TimerOrganizerDialog::updateClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &TimerOrganizerDialog::deleteClicked);
}

void TimerOrganizerDialog::BindTo(TimerCollection& timers) {
    m_timers = &timers;
    m_selecting = true;
    m_list->clear();
    auto* newRow = new QTreeWidgetItem(m_list);
    newRow->setText(kName, newRowText());
    newRow->setData(0, kKeyRole, 0);
    m_selecting = false;
    selectRow(newRow);
    RefreshList();
    LoadEditor();
    const int w = m_list->minimumWidth();
    m_list->setColumnWidth(kName, w * 24 / 100);
    for (int c : {kInterval, kRepeat, kActive, kOffline})
        m_list->setColumnWidth(c, w * 12 / 100);
}

std::int32_t TimerOrganizerDialog::CurrentIndex() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : rowKey(selected.first()) - 1;
}

void TimerOrganizerDialog::LoadEditor() {
    if (!m_timers)
        return;
    const std::int32_t index = CurrentIndex();
    m_editPending = true;
    if (index < 0 || index >= m_timers->Count()) {
        m_updateButton->setText(QStringLiteral("&Add"));
        m_name->clear();
        m_interval->setValue(1.0);
        m_commands->clear();
        m_repeat->setChecked(true);
        m_active->setChecked(true);
        m_offline->setChecked(false);
        m_deleteButton->setEnabled(false);
        m_editIndex = -1;
        return;
    }
    const Timer& timer = m_timers->Item(index);
    m_updateButton->setText(QStringLiteral("&Update"));
    m_name->setText(QString::fromStdString(timer.Name()));
    m_interval->setValue(timer.Interval());
    m_commands->setPlainText(editorText(timer.Command()));
    m_repeat->setChecked(timer.Repeat());
    m_active->setChecked(timer.Enabled());
    m_loadedEnabled = timer.Enabled();
    m_offline->setChecked(timer.RunOffline());
    m_deleteButton->setEnabled(true);
    m_editIndex = index;
}

void TimerOrganizerDialog::ApplyEdits() {
    if (!m_timers || !m_editPending)
        return;
    const std::string name = m_name->text().toStdString();
    if (trimmedSpaces(name).empty()) {
        if (!name.empty())
            dialogServices().beep(2);
        return;
    }
    const std::string command = commandFromEditor(m_commands->toPlainText());
    try {
        Timer* timer = nullptr;
        if (m_updateButton->text() == QLatin1String("&Update")) {
            if (m_editIndex < 0 || m_editIndex >= m_timers->Count()) {
                QApplication::beep();
                return;
            }
            timer = &m_timers->Item(m_editIndex);
            timer->SetName(name);
            timer->SetInterval(m_interval->value());
            timer->SetCommand(command);
            timer->SetRepeat(m_repeat->isChecked());
            timer->SetRunOffline(m_offline->isChecked());
            if (m_active->isChecked() != m_loadedEnabled)
                timer->SetEnabled(m_active->isChecked());
        } else {
            const std::string trimmed = trimmedSpaces(name);
            m_timers->Add(trimmed, m_interval->value(), command, m_repeat->isChecked());
            timer = &m_timers->Item(trimmed);
            timer->SetRunOffline(m_offline->isChecked());
            timer->SetEnabled(m_active->isChecked());
        }
    } catch (const Error& e) {
        RefreshList();
        showMessage(this, QMessageBox::Critical, QString::fromStdString(e.description));
        return;
    }
    RefreshList();
}

void TimerOrganizerDialog::RefreshList() {
    if (!m_timers)
        return;
    const std::int32_t count = m_timers->Count();
    m_selecting = true;
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        if (rowKey(m_list->topLevelItem(i)) - 1 >= count)
            delete m_list->takeTopLevelItem(i);
    }
    for (std::int32_t i = 0; i < count; ++i) {
        QTreeWidgetItem* row = rowForPosition(i);
        if (!row) {
            row = new QTreeWidgetItem(m_list);
            row->setData(0, kKeyRole, i + 1);
            row->setTextAlignment(kInterval, Qt::AlignRight | Qt::AlignVCenter);
        }
        const Timer& timer = m_timers->Item(i);
        row->setText(kName, QString::fromStdString(timer.Name()));
        row->setText(kInterval, QString::number(timer.Interval(), 'f', 1));
        row->setText(kRepeat, yesNo(timer.Repeat()));
        row->setText(kActive, yesNo(timer.Enabled()));
        row->setText(kOffline, yesNo(timer.RunOffline()));
        row->setText(kCommand, listCommandText(timer.Command()));
    }
    m_selecting = false;
}

void TimerOrganizerDialog::rowClicked(QTreeWidgetItem* row) {
    ApplyEdits();
    selectRow(row);
    LoadEditor();
}

void TimerOrganizerDialog::updateClicked() {
    const bool adding = m_updateButton->text() != QLatin1String("&Update");
    const std::string name = trimmedSpaces(m_name->text().toStdString());
    ApplyEdits();
    // A timer just added is the one to go on editing.
    if (adding && m_timers && m_timers->GetIndex(name) >= 0)
        selectRow(rowForPosition(m_timers->GetIndex(name)));
    LoadEditor();
}

void TimerOrganizerDialog::deleteClicked() {
    const std::int32_t index = CurrentIndex();
    if (index < 0 || !m_timers || index >= m_timers->Count())
        return;
    m_timers->Remove(index);
    m_editPending = false;
    RefreshList();
    selectRow(rowForPosition(-1));
    LoadEditor();
}

}  // namespace kestrune
