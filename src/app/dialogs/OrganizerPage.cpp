/*
 * Builds the frame that organizer dialogs share and keeps a row's identity in its key, so a row
 * can be found however the list is ordered. A derived page calls makeList and makeButtons first,
 * then placeBesideList and connectRowClicks, which use what those made. A move to another row
 * reaches rowClicked unless m_selecting is set, as it is during selectRow. Closing goes through
 * done, which applies pending edits before the dialog ends.
 */
#include "app/dialogs/OrganizerPage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "app/dialogs/DialogWidgets.h"

namespace kestrune {

OrganizerPage::OrganizerPage(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

QString OrganizerPage::newRowText() {
    return QStringLiteral(" < New > ");
}

std::int32_t OrganizerPage::rowKey(const QTreeWidgetItem* row) {
    return row->data(0, kKeyRole).toInt();
}

std::string OrganizerPage::trimmedSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // In "  ab " the first letter is at 2 and the last at 3, so this takes 3 - 2 + 1 = 2
    // characters from 2. Tabs count as text and stay.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void OrganizerPage::makeList(const QStringList& captions) {
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(static_cast<int>(captions.size()));
    m_list->setHeaderLabels(captions);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

void OrganizerPage::makeButtons() {
    m_updateButton = new QPushButton(QStringLiteral("&Add"), this);
    m_deleteButton = new QPushButton(QStringLiteral("D&elete"), this);
    m_doneButton = new QPushButton(QStringLiteral("&Done"), this);
    for (QPushButton* button : {m_updateButton, m_deleteButton, m_doneButton}) {
        button->setMinimumWidth(twips(this, 1215));
        // Push buttons in a dialog are auto-default, so Enter in a line edit would press one.
        button->setAutoDefault(false);
    }
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
}

void OrganizerPage::placeBesideList(QLayout* editor) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(editor);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void OrganizerPage::connectRowClicks() {
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (!m_selecting && current)
                    rowClicked(current);
            });
}

QTreeWidgetItem* OrganizerPage::rowForPosition(std::int32_t position) const {
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (rowKey(row) - 1 == position)
            return row;
    }
    return nullptr;
}

void OrganizerPage::selectRow(QTreeWidgetItem* row) {
    m_selecting = true;
    m_list->setCurrentItem(row);
    if (row)
        row->setSelected(true);
    // Goes to false outright, not back to its earlier value: a caller that holds the guard itself
    // must set it again after this call.
    m_selecting = false;
}

void OrganizerPage::done(int result) {
    ApplyEdits();
    // The fields are dealt with now; a later ApplyEdits must not write them a second time.
    m_editPending = false;
    QDialog::done(result);
}

void OrganizerPage::keyPressEvent(QKeyEvent* event) {
    // There is no cancel: Escape does not close the organizer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrune
