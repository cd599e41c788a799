#pragma once

#include "models/Connection.h"
#include "models/ConnectionGroup.h"
#include "views/connection/ConnectionListDrop.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPointer>
#include <functional>

class QMenu;

namespace vorn {

class ConnectionListModel;
class ConnectionManager;

// The saved connections by group (ConnectionListModel). A double click or
// Return opens a connection; a click on a header collapses or expands its
// section; Ctrl+1 to Ctrl+9 open the rows that show those badges, while the
// list is shown. Rows drag as plain text and drop as ConnectionListDrop says.
// The context menus offer Connect, Edit… (when an edit action is given),
// Duplicate, Copy as URL and Delete… on a connection, Rename Group… and
// Delete Group on a group's header, and New Group… everywhere.
class ConnectionListView : public QListView {
    Q_OBJECT

public:
    using ConnectionAction = std::function<void(const Connection&)>;

    ConnectionListView(ConnectionManager& manager, ConnectionAction onConnect, QWidget* parent = nullptr);

    // The optional edit action; without one the menu has no "Edit…".
    void setOnEdit(ConnectionAction onEdit);

    ConnectionListModel& listModel() const { return *m_model; }
    // Where a drop at the point of the viewport lands.
    ConnectionDropTarget dropTargetAt(const QPoint& point) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openRow(int row);
    void rowClicked(const QModelIndex& index);
    void addShortcuts();
    void startRowDrag(int row);
    // The line or frame that shows where a drop of the text would land.
    QRect dropIndicator(const QString& text, const ConnectionDropTarget& target) const;
    void showDropIndicator(const QRect& indicator);
    void rememberCurrent();
    void restoreCurrent();

    QMenu* makeMenu(int row);
    void addConnectionActions(QMenu& menu, const Connection& connection);
    void addGroupActions(QMenu& menu, const ConnectionGroup& group);
    void askForGroupName(const QString& title, const QString& name, std::function<void(const QString&)> onName);
    void newGroup();
    void askToDelete(const Connection& connection);

    // The copy: a new id, the name + " Copy", last in its group, with the
    // original's password and icon.
    static QCoro::Task<void> duplicate(QPointer<ConnectionManager> manager, Connection original);
    static QCoro::Task<void> copyURL(Connection connection);

    ConnectionManager& m_manager;
    ConnectionListModel* m_model;
    ConnectionAction m_onConnect;
    ConnectionAction m_onEdit;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    QRect m_dropIndicator;
    QUuid m_currentBeforeReset;
    bool m_currentIsHeader = false;
};

}  // namespace vorn
