#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

class MainWindow;

// The recent-sessions picker: "< New Session >" and the recent session files, newest first.
// Choosing a row opens it (or a new session) in the main window.
class RecentSessionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit RecentSessionsDialog(MainWindow* owner);

    QTreeWidget* recentList() const { return m_list; }
    // Opens the selected row's file, or a new session for the first row; nothing without a
    // selection.
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow* m_owner;
    QLabel* m_banner;
    QTreeWidget* m_list;
};

}  // namespace kestrune
