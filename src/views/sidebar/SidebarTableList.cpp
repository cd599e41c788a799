/*
 * Turns mouse, keyboard and menu input on the table list into selection changes and into signals
 * that carry table names. Selection changes pass through selectionChanged, which publishes the
 * names to the shared SidebarSelection and asks for a sync. The sync runs from a zero-interval
 * timer and moves the selection back to m_selectedTableName. A plain left press sets
 * m_isDragSelecting, which holds back both the sync and the tableSelected signal until the release
 * or the loss of the button. An event filter on the application watches for presses outside the
 * list.
 */
#include "views/sidebar/SidebarTableList.h"

#include "views/sidebar/SidebarSelection.h"
#include "views/sidebar/SidebarTableModel.h"
#include "utilities/StandardOutput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace vorn {

namespace {
// Writes the names as a bracketed list of quoted strings for the log line: the names a"b and c
// give ["a\"b", "c"], and no names give [].
QString quotedList(const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (QString name : names) {
        // Backslashes are doubled before quotes are escaped. In the other order the backslash
        // added for a quote would itself be doubled.
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool extendsSelection(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}
}  // namespace

SidebarTableList::SidebarTableList(SidebarTableModel& model, SidebarSelection& selection, QWidget* parent)
    : QListView(parent), m_model(model), m_selection(selection)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(0, 10, 0, 6);
    // The sidebar shows through.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
    // Single shot with interval 0 means one timeout after the current event has been handled, so
    // several requests made in one event end in one sync.
    m_selectionSync.setSingleShot(true);
    m_selectionSync.setInterval(0);
    connect(&m_selectionSync, &QTimer::timeout, this, &SidebarTableList::syncSelection);
    // Presses on other widgets never reach this list's own handlers, so the filter sits on the
    // application.
    qApp->installEventFilter(this);
}

SidebarTableList::~SidebarTableList()
{
    qApp->removeEventFilter(this);
}

// The name is stored and not its row: the row is looked up when the sync runs, so the name may be
// set before the model holds it. A later change of the rows needs a new requestSelectionSync to
// take effect.
void SidebarTableList::setSelectedTableName(const std::optional<QString>& tableName)
{
    m_selectedTableName = tableName;
    requestSelectionSync();
}

void SidebarTableList::requestSelectionSync()
{
    if (!m_isDragSelecting && !m_selectionSync.isActive())
        m_selectionSync.start();
}

// Compares the selection with the wanted row before touching it. That ends the cycle: selectOnly
// triggers selectionChanged, which requests one more sync, and that one finds the row already
// selected and does nothing.
void SidebarTableList::syncSelection()
{
    if (m_isDragSelecting)
        return;
    // No wanted name and a name the model lacks both give -1, and both clear the selection.
    const int row = m_selectedTableName ? m_model.rowOf(*m_selectedTableName) : -1;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (row >= 0) {
        if (selected.size() != 1 || selected.first().row() != row)
            selectOnly(row);
    } else if (!selected.isEmpty()) {
        clearSelection();
    }
}

// Takes viewport coordinates and returns -1 for a point beside the viewport or over no row. Once x
// is known to be inside, the lookup is made at x 0, so the height alone decides the row.
int SidebarTableList::rowAt(const QPoint& viewportPosition) const
{
    if (viewportPosition.x() < 0 || viewportPosition.x() >= viewport()->width())
        return -1;
    const QModelIndex index = indexAt(QPoint(0, viewportPosition.y()));
    return index.isValid() ? index.row() : -1;
}

QString SidebarTableList::nameAt(int row) const
{
    return m_model.tableAt(row);
}

bool SidebarTableList::isRowInList(int row) const
{
    return row >= 0 && row < m_model.rowCount();
}

// Moves the current index and the selection in one call, so that keyboard movement and Return
// start from the selected row. The selection is applied even when the row is already current.
void SidebarTableList::selectOnly(int row)
{
    selectionModel()->setCurrentIndex(m_model.index(row), QItemSelectionModel::ClearAndSelect);
}

// Selects both ends and the rows between, in either direction. From 5 to 2 selects rows 2 to 5 and
// makes row 2 current.
void SidebarTableList::selectRun(int from, int to)
{
    const QItemSelection run(m_model.index(std::min(from, to)), m_model.index(std::max(from, to)));
    selectionModel()->select(run, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without touching the run just selected. A plain
    // setCurrentIndex would apply the view's default command and could reduce it to one row.
    selectionModel()->setCurrentIndex(m_model.index(to), QItemSelectionModel::NoUpdate);
}

void SidebarTableList::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton) {
        // The context menu that follows a right press selects for itself.
        event->accept();
        return;
    }
    // Presses on empty space and presses with Shift or Ctrl keep Qt's own handling, and no drag is
    // tracked for them.
    if (row < 0 || extendsSelection(event->modifiers())) {
        QListView::mousePressEvent(event);
        return;
    }
    // While the press is tracked, nothing brings the selection back.
    m_isDragSelecting = true;
    // A sync requested before the press may still be waiting and is cancelled here, since
    // requestSelectionSync only blocks new ones.
    m_selectionSync.stop();
    m_dragStartRow = row;
    m_lastDragRow = row;
    m_dragChangedSelection = false;
    setFocus(Qt::MouseFocusReason);
    // The drag state has to be set before this call: it runs selectionChanged synchronously, which
    // would otherwise emit tableSelected at the press and start a sync.
    selectOnly(row);
    event->accept();
}

void SidebarTableList::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isDragSelecting) {
        QListView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // A move event has no button of its own, so the held buttons are read. The left button missing
    // here means the release was never delivered to this list.
    if (event->buttons() & Qt::LeftButton) {
        extendDragTo(event->position().toPoint());
        return;
    }
    // The mouse-up went elsewhere: the press ends without picking a table.
    endDragTracking();
}

// Leaves m_dragChangedSelection alone, because mouseReleaseEvent reads it after this call. The
// next tracked press resets it.
void SidebarTableList::endDragTracking()
{
    m_isDragSelecting = false;
    m_dragStartRow = -1;
    m_lastDragRow = -1;
}

void SidebarTableList::extendDragTo(const QPoint& viewportPosition)
{
    const int rowCount = m_model.rowCount();
    int target = rowAt(viewportPosition);
    if (target < 0) {
        // Above the first row the run reaches row 0; below the last row, or
        // beside the list, the last row.
        target = viewportPosition.y() < 0 ? 0 : rowCount - 1;
    }
    // Moves within the same row do nothing. As m_lastDragRow begins as the pressed row, a small
    // jitter leaves m_dragChangedSelection false and the release still counts as a click.
    if (target < 0 || target == m_lastDragRow)
        return;
    // The run always starts at the pressed row, so moving back shrinks it: pressed on 3, a drag to
    // 6 selects 3 to 6, and a move back to 4 selects 3 and 4.
    selectRun(m_dragStartRow, target);
    scrollTo(m_model.index(target));
    m_dragChangedSelection = true;
    m_lastDragRow = target;
}

void SidebarTableList::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isDragSelecting) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Another button let go during the drag does not end it.
    if (event->button() != Qt::LeftButton)
        return;
    // Copied first, because endDragTracking resets the row to -1.
    const int row = m_dragStartRow;
    endDragTracking();
    event->accept();
    // This is where a plain click reports its table, since selectionChanged stays silent during
    // the press. The range check covers rows that were removed while the button was down.
    if (!m_dragChangedSelection && isRowInList(row))
        Q_EMIT tableSelected(nameAt(row));
}

void SidebarTableList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // The first click of the pair has already gone through press and release, so tableSelected may
    // precede tableDoubleClicked for the same row.
    if (event->button() == Qt::LeftButton && isRowInList(row)) {
        event->accept();
        Q_EMIT tableDoubleClicked(nameAt(row));
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

int SidebarTableList::reportedSelectedRow() const
{
    const QModelIndex current = currentIndex();
    // Clearing the selection leaves the current index in place, so a valid current index does not
    // prove that its row is selected.
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.last().row();
}

void SidebarTableList::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Other keys take -1, which fails the range check below and reaches QListView, as does Return
    // with nothing selected.
    const int row = isReturn ? reportedSelectedRow() : -1;
    if (isRowInList(row)) {
        event->accept();
        Q_EMIT tableDoubleClicked(nameAt(row));
        return;
    }
    QListView::keyPressEvent(event);
}

// Called for changes by the user and by code alike, so a row selected by syncSelection is also
// reported through tableSelected. Publishing happens during a drag too, while the signal waits for
// the release.
void SidebarTableList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    publishSelection();
    requestSelectionSync();
    if (m_isDragSelecting)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() == 1 && isRowInList(rows.first().row()))
        Q_EMIT tableSelected(nameAt(rows.first().row()));
}

void SidebarTableList::publishSelection()
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // Selected rows come in no promised order; sorting publishes the names as they stand in the
    // list, whichever row was picked first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    names.reserve(rows.size());
    for (const QModelIndex& index : rows) {
        if (isRowInList(index.row()))
            names.append(nameAt(index.row()));
    }
    m_selection.setSelectedTables(names);
    printLine(QStringLiteral("Sidebar selection updated: ") + quotedList(names));
}

void SidebarTableList::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // From the keyboard the menu is the selected row's.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int row = fromKeyboard ? reportedSelectedRow() : rowAt(event->pos());
    // A keyboard request has no useful pointer position, so the menu opens at the middle of the
    // selected row. Without such a row the event's own position is used.
    const QPoint globalPosition = fromKeyboard && isRowInList(row)
        ? viewport()->mapToGlobal(visualRect(m_model.index(row)).center())
        : event->globalPos();
    if (isRowInList(row)) {
        // Over several selected rows the selection stays; the items act on
        // the row under the pointer alone.
        if (!selectionModel()->isRowSelected(row))
            selectOnly(row);
        showTableMenu(globalPosition, nameAt(row));
    } else {
        showEmptyAreaMenu(globalPosition);
    }
}

// The actions capture the name by value. The menu stays open while the event loop runs, so the
// selection or the rows may change before an action is triggered, and the action still names the
// table the menu was opened for.
void SidebarTableList::showTableMenu(const QPoint& globalPosition, const QString& tableName)
{
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Open")), &QAction::triggered, this,
            [this, tableName] { Q_EMIT tableDoubleClicked(tableName); });
    if (m_features.contains(DatabaseFeatures::structureView)) {
        connect(menu->addAction(QStringLiteral("Open Schema")), &QAction::triggered, this,
                [this, tableName] { Q_EMIT openSchemaRequested(tableName); });
    }
    // Added whatever the features are: QMenu by default does not show a separator that has nothing
    // after it.
    menu->addSeparator();
    if (m_features.contains(DatabaseFeatures::truncateTable)) {
        connect(menu->addAction(QStringLiteral("Truncate Table")), &QAction::triggered, this,
                [this, tableName] { Q_EMIT truncateRequested(tableName); });
    }
    if (m_features.contains(DatabaseFeatures::dropTable)) {
        connect(menu->addAction(QStringLiteral("Drop Table")), &QAction::triggered, this,
                [this, tableName] { Q_EMIT dropRequested(tableName); });
    }
    popUp(menu, globalPosition);
}

void SidebarTableList::showEmptyAreaMenu(const QPoint& globalPosition)
{
    if (!m_features.contains(DatabaseFeatures::createTable))
        return;
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Create Table")), &QAction::triggered, this,
            &SidebarTableList::createTableRequested);
    popUp(menu, globalPosition);
}

// Takes over a menu built by its caller and returns while it is still open. The menu deletes
// itself on closing, and the QPointer then turns null, so contextMenu() never returns a deleted
// menu.
void SidebarTableList::popUp(QMenu* menu, const QPoint& globalPosition)
{
    if (m_contextMenu)
        m_contextMenu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_contextMenu = menu;
    menu->popup(globalPosition);
}

bool SidebarTableList::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the pressed widget gets the event, so the selection is cleared before
    // that widget reacts. The press still goes on to it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        clearSelectionOnClickOutside(watched, static_cast<QMouseEvent*>(event)->globalPosition());
    return QListView::eventFilter(watched, event);
}

void SidebarTableList::clearSelectionOnClickOutside(const QObject* receiver, const QPointF& globalPosition)
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    // Receivers that are not widgets, and widgets in other windows such as dialogs and menus, are
    // passed over. A selection of one row or none is left alone.
    if (!widget || widget->window() != window() || selectionModel()->selectedRows().size() < 2)
        return;
    // Compared in global coordinates, as the receiver's local ones mean nothing here. The list's
    // own rectangle includes its margins and scroll bar, so presses there keep the selection.
    if (!rect().contains(mapFromGlobal(globalPosition.toPoint())))
        clearSelection();
}

}  // namespace vorn
