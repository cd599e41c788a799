#pragma once

#include "database/DatabaseFeatures.h"

#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace vorn {

class SidebarSelection;
class SidebarTableModel;

// The sidebar's list of tables. A plain click picks a table at once; a press
// dragged over other rows selects that run instead; Shift and Ctrl clicks
// and the arrow keys select as in any list. A double click and Return open a
// table for good. The right-click menu offers the actions the driver
// supports. With several rows selected, a click elsewhere in the window
// clears the selection.
//
// The selection follows the window's selected table tab: after every change
// of the names, the pending edits, the settings, the selected tab or the
// selection itself, the list selects that table alone (or nothing) unless a
// press is being dragged.
class SidebarTableList : public QListView {
    Q_OBJECT

public:
    SidebarTableList(SidebarTableModel& model, SidebarSelection& selection, QWidget* parent = nullptr);
    ~SidebarTableList() override;

    SidebarTableModel& tableModel() const { return m_model; }

    void setSupportedFeatures(DatabaseFeatures features) { m_features = features; }
    // The table of the window's selected tab; none for another tab or none.
    void setSelectedTableName(const std::optional<QString>& tableName);
    // Brings the selection back to the selected table once the current
    // event is handled.
    void requestSelectionSync();

    // The open context menu, if any.
    QMenu* contextMenu() const { return m_contextMenu; }

Q_SIGNALS:
    // A single table was picked.
    void tableSelected(const QString& tableName);
    // A table is to be opened in an ordinary tab.
    void tableDoubleClicked(const QString& tableName);
    void openSchemaRequested(const QString& tableName);
    void truncateRequested(const QString& tableName);
    void dropRequested(const QString& tableName);
    void createTableRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    int rowAt(const QPoint& viewportPosition) const;
    QString nameAt(int row) const;
    bool isRowInList(int row) const;
    void selectOnly(int row);
    void selectRun(int from, int to);
    void extendDragTo(const QPoint& viewportPosition);
    void endDragTracking();
    void syncSelection();
    void publishSelection();
    // The row Return acts on: the current row when it is selected, else the
    // last selected one; -1 when none is selected.
    int reportedSelectedRow() const;
    void showTableMenu(const QPoint& globalPosition, const QString& tableName);
    void showEmptyAreaMenu(const QPoint& globalPosition);
    void popUp(QMenu* menu, const QPoint& globalPosition);
    void clearSelectionOnClickOutside(const QObject* receiver, const QPointF& globalPosition);

    SidebarTableModel& m_model;
    SidebarSelection& m_selection;
    DatabaseFeatures m_features;
    std::optional<QString> m_selectedTableName;
    // The row a plain press began on, -1 outside one; the last row a drag
    // reached; whether the drag changed the selection.
    int m_dragStartRow = -1;
    int m_lastDragRow = -1;
    bool m_isDragSelecting = false;
    bool m_dragChangedSelection = false;
    QTimer m_selectionSync;
    QPointer<QMenu> m_contextMenu;
};

}  // namespace vorn
