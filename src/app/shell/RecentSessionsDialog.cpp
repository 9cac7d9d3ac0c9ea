/*
 * Builds a fixed-size picker whose list starts with a new-session row, followed by the entries of
 * the shared recent-session list, and hands the chosen row to the main window. A double click and
 * the Enter keys both end in choose(), which tells the two kinds of row apart by the file name in
 * the second column. The rows are filled once, in the constructor.
 */
#include "app/shell/RecentSessionsDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>

#include "app/dialogs/DialogServices.h"
#include "app/shell/MainWindow.h"
#include "core/persistence/RecentSessionList.h"

namespace kestrune {

namespace {

// Sizes in pixels: the window 7050 x 5250 twips, the banner 5415 x 1815, the list 6780 x 2895.
constexpr int kWidth = 470;
constexpr int kHeight = 350;
constexpr int kBannerWidth = 361;
constexpr int kBannerHeight = 121;
constexpr int kListWidth = 452;
constexpr int kListHeight = 193;

QPixmap bannerPixmap() {
    QPixmap pixmap(kBannerWidth, kBannerHeight);
    pixmap.fill(QColor(0, 0, 64));
    QPainter p(&pixmap);
    p.setPen(QColor(192, 192, 255));
    QFont font(QStringLiteral("DejaVu Sans"), 28, QFont::Bold);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Kestrune"));
    return pixmap;
}

}  // namespace

RecentSessionsDialog::RecentSessionsDialog(MainWindow* owner)
    : QDialog(owner), m_owner(owner), m_banner(new QLabel(this)), m_list(new QTreeWidget(this)) {
    setWindowTitle(QStringLiteral("Recent connections..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    m_banner->setPixmap(bannerPixmap());
    m_banner->setGeometry((kWidth - kBannerWidth) / 2, 6, kBannerWidth, kBannerHeight);

    m_list->setObjectName(QStringLiteral("lvwRecent"));
    m_list->setGeometry((kWidth - kListWidth) / 2, kBannerHeight + 18, kListWidth, kListHeight);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Session"), QStringLiteral("Filename")});
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, kListWidth - 120 - 6);  // the list less the first column, 90 twips
    // Key presses go to the focused list and not to the dialog, so eventFilter() has to watch the
    // list to see Enter.
    m_list->installEventFilter(this);

    // The empty file name marks this row as the new session for choose().
    m_list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("< New Session >"), QString()}));
    const RecentSessionList& recent = recentSessions();
    // Runs from the last index down: with three entries the rows after the first are 2, 1, 0. An
    // empty list leaves just the new-session row.
    for (std::int32_t i = recent.Count() - 1; i >= 0; --i) {
        m_list->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(recent.ItemSessionName(i)),
                                 QString::fromStdString(recent.ItemFileName(i))}));
    }
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
}

bool RecentSessionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Returning true keeps the key from the list, so one press makes one choice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecentSessionsDialog::choose() {
    QTreeWidgetItem* item = m_list->currentItem();
    // A tree can have a current item that is not selected, so both are checked.
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    const QString file = item->text(1);
    // Hidden, not closed, while the connection dialog of the chosen session runs.
    hide();
    if (!file.isEmpty()) {
        m_owner->OpenFile(file);
    } else {
        m_owner->NewSession();
    }
    accept();
}

}  // namespace kestrune
