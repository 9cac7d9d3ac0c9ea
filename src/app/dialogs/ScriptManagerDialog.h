#pragma once

#include <QDialog>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrune {

class ScriptEditTarget;
class Session;

// The script manager: adds, removes, renames, switches and orders a session's script modules,
// opens a module file in an editor and reloads the script host. Names and check marks reach the
// module list at once; the rows' order when the window closes.
class ScriptManagerDialog : public QDialog {
    Q_OBJECT

public:
    explicit ScriptManagerDialog(QWidget* owner = nullptr);

    void BindTo(Session* session, ScriptEditTarget& scripts);

    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_moveUpButton = nullptr;
    QPushButton* m_moveDownButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QTreeWidget* m_list = nullptr;
    QMenu* m_menu = nullptr;

    void AddScript();
    void RemoveScript();
    void EditScript();
    void MoveScript(int direction);
    void RefreshScripts();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillRows();
    void writeRowsBack();
    void rowChanged(QTreeWidgetItem* row, int column);
    QTreeWidgetItem* selectedRow() const;
    QTreeWidgetItem* makeRow(const QString& name, const QString& path, bool checked);

    Session* m_session = nullptr;
    ScriptEditTarget* m_scripts = nullptr;
    bool m_filling = false;
};

}  // namespace kestrune
