/*
 * Shows the grid and turns mouse, keyboard and header input into selection, edits, sorting and
 * column widths. The selected rows live in Qt's selection model and the one focused cell in
 * m_focusedCell; applySelection sets both and then reports them to the owner. Two flags tell the
 * view's own changes from the user's: m_syncingSelection silences the selection handler, and
 * m_applyingWidths keeps programmatic resizes out of the remembered widths. Edits go through the
 * model, whose edit signals are passed on unchanged.
 */
#include "views/grid/DataGridView.h"

#include "views/grid/KeyboardShortcutHandler.h"
#include "views/grid/RowNumberHeaderView.h"
#include "views/grid/TextWidthMeter.h"
#include "models/AppSettings.h"
#include "views/grid/CustomTableHeaderView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace vorn {

namespace {

constexpr int defaultColumnWidth = 150;
constexpr int narrowestColumn = 60;
constexpr int widestFitting = 450;
// The higher limit for sizing a single column on request; the fit of a whole result stops at
// widestFitting.
constexpr int widestAutoSize = 800;
constexpr int rowsMeasuredAtFitting = 100;
constexpr int headerMargin = 40;
constexpr int cellMargin = 16;

}  // namespace

DataGridView::DataGridView(QWidget* parent)
    : QTableView(parent), m_model(new DataGridModel(this)), m_delegate(new DataGridDelegate(m_model, this)), m_columnHeader(new CustomTableHeaderView(this)), m_rowHeader(new RowNumberHeaderView(m_model, this)), m_keys(new KeyboardShortcutHandler(this))
{
    setHorizontalHeader(m_columnHeader);
    setVerticalHeader(m_rowHeader);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    // No built-in trigger opens an editor; the double-click and key handlers call startEditing
    // after their own checks.
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Focus comes from a click in the grid or a focus request, never by Tab.
    setFocusPolicy(Qt::ClickFocus);

    m_columnHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_columnHeader->setMinimumSectionSize(50);
    m_columnHeader->setMaximumSectionSize(2000);
    m_columnHeader->setDefaultSectionSize(defaultColumnWidth);
    m_columnHeader->setStretchLastSection(false);
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    // Lets a small row height from the settings apply instead of the style's minimum section size.
    m_rowHeader->setMinimumSectionSize(1);

    connect(m_columnHeader, &QHeaderView::sectionClicked, this, &DataGridView::onHeaderClicked);
    connect(m_columnHeader, &QHeaderView::sectionResized, this, &DataGridView::onSectionResized);
    connect(m_columnHeader, &CustomTableHeaderView::autoSizeRequested, this, &DataGridView::autoSizeColumn);
    // A press on a row number names no column; onSelectionModelChanged later turns -1 into column
    // 0.
    connect(m_rowHeader, &QHeaderView::sectionPressed, this, [this] { m_lastClickedColumn = -1; });
    // setModel creates the selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGridView::onSelectionModelChanged);
    connect(m_delegate, &DataGridDelegate::moveRequested, this, &DataGridView::moveFocus);
    connect(m_model, &DataGridModel::cellEdited, this, &DataGridView::cellEdited);
    connect(m_model, &DataGridModel::rowInserted, this, &DataGridView::rowInserted);
    connect(m_model, &DataGridModel::rowsDeleted, this, &DataGridView::rowsDeleted);

    m_keys->setOnDelete([this] { deleteSelectedRows(); });
    // The handlers are looked up when the key is pressed, so one set later takes effect and an
    // empty one makes the shortcut do nothing.
    m_keys->setOnSelectAll([this] {
        if (m_onSelectAll)
            m_onSelectAll();
    });
    m_keys->setOnUndo([this] {
        if (m_onUndo)
            m_onUndo();
    });

    m_onSelectAll = [this] { selectAllRows(); };
    applySettings();
    connect(&AppSettings::shared(), &AppSettings::settingsChanged, this, &DataGridView::applySettings);
}

DataGridView::~DataGridView() = default;

void DataGridView::applySettings()
{
    const AppSettings& settings = AppSettings::shared();
    const QFont font = settings.getDataRowNSFont();
    // At least 1, because paintPlaceholderRows steps down by this height and would never end with
    // 0.
    m_rowHeight = std::max(1, qRound(settings.dataRowLineHeight()));
    m_showAlternatingRows = settings.showAlternatingRows();
    m_delegate->setFont(font);
    m_delegate->setAlternatingRows(m_showAlternatingRows);
    m_delegate->setAccentColor(settings.getAccentColor());
    m_rowHeader->setRowFont(font);
    m_rowHeader->setAlternatingRows(m_showAlternatingRows);
    if (m_rowHeader->defaultSectionSize() != m_rowHeight)
        m_rowHeader->setDefaultSectionSize(m_rowHeight);
    m_rowHeader->setVisible(settings.showRowNumbers());
    viewport()->update();
}

void DataGridView::setEditState(DataGridEditState* state)
{
    // Read before the reset, which may lay the sections out afresh, and given back by position
    // afterwards.
    const QList<int> widths = [this] {
        QList<int> sizes;
        for (int column = 0; column < m_model->columnCount(); ++column)
            sizes.append(m_columnHeader->sectionSize(column));
        return sizes;
    }();
    m_applyingWidths = true;
    // Null means no outside state: the model gets a new one as its child, which it deletes at the
    // next swap.
    m_model->setEditState(state ? state : new DataGridEditState(m_model));
    m_applyingWidths = false;
    applyColumnWidths(widths);
    setFocusedCell(std::nullopt);
}

void DataGridView::setResult(QueryResult result, CellFormatter formatter)
{
    // Copied before the reset, which empties the selection model. Both flags are up during the
    // reset so that neither the lost selection nor changed section sizes pass for user actions.
    const RowRanges previousRows = selectedRows();
    const std::optional<CellEdit> previousCell = m_focusedCell;

    m_applyingWidths = true;
    m_syncingSelection = true;
    m_model->setResult(std::move(result), std::move(formatter));
    m_syncingSelection = false;
    m_applyingWidths = false;
    fitColumnsToResult();
    m_rowHeader->updateGeometry();
    updateGeometries();

    // The selection is the owner's: it stays while its rows still exist.
    const int rows = m_model->rowCount();
    // Compares the end of the last range with the new count: a selection of rows 3 to 5 stays in a
    // result of 6 rows, but with 5 rows it is dropped as a whole and the owner is told.
    const bool rowsRemain = !previousRows.isEmpty() && previousRows.ranges().last().last < rows;
    const bool cellRemains = previousCell && previousCell->rowIndex < rows
        && previousCell->columnIndex < m_model->columnCount();
    if (rowsRemain)
        applySelection(previousRows, cellRemains ? previousCell : std::nullopt, Report::never);
    else if (!previousRows.isEmpty() || previousCell)
        applySelection({}, std::nullopt, Report::now);
}

void DataGridView::setReadOnly(bool readOnly)
{
    // The model and the shortcut handler each keep their own flag, so both must be set together.
    m_model->setReadOnly(readOnly);
    m_keys->setReadOnly(readOnly);
}

void DataGridView::setRowOffset(int offset)
{
    m_model->setRowOffset(offset);
    // An offset changes the length of the row numbers, from 1 to 1001 for an offset of 1000, so
    // the header is laid out again.
    m_rowHeader->updateGeometry();
    updateGeometries();
}

void DataGridView::setSortState(std::optional<QString> column, SortDirection direction)
{
    m_columnHeader->setSortState(std::move(column), direction == SortDirection::ascending);
}

void DataGridView::setColumnWidths(const QHash<QString, int>& widths)
{
    m_columnWidths = widths;
    // The current widths are the fallback, so a column without an entry in widths keeps its size.
    QList<int> current;
    for (int column = 0; column < m_model->columnCount(); ++column)
        current.append(m_columnHeader->sectionSize(column));
    applyColumnWidths(current);
}

void DataGridView::setOnSelectAll(std::function<void()> action)
{
    m_onSelectAll = std::move(action);
}

void DataGridView::setOnUndo(std::function<void()> action)
{
    m_onUndo = std::move(action);
}

// Selection

RowRanges DataGridView::selectedRows() const
{
    QList<RowRanges::Range> ranges;
    const QItemSelection selection = selectionModel()->selection();
    ranges.reserve(selection.size());
    // Rows are selected whole, so the top and bottom of a range are enough and its columns are
    // ignored.
    for (const QItemSelectionRange& range : selection)
        ranges.append({range.top(), range.bottom()});
    return RowRanges::fromRanges(std::move(ranges));
}

// Cuts the ranges to the rows that exist: with 100 rows, 95 to 120 becomes 95 to 99, and 100 to
// 110 is skipped. Without columns there is no index to select, so the selection is only cleared.
void DataGridView::selectRows(const RowRanges& rows)
{
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    const int lastRow = m_model->rowCount() - 1;
    if (lastColumn >= 0) {
        for (const RowRanges::Range& range : rows.ranges()) {
            const int first = std::max(range.first, 0);
            const int last = std::min(range.last, lastRow);
            if (first <= last)
                selection.select(m_model->index(first, 0), m_model->index(last, lastColumn));
        }
    }
    // selectionChanged fires inside the call, and without the flag onSelectionModelChanged would
    // pick a focused cell of its own and report it.
    m_syncingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

// Keeps m_focusedCell, the delegate's copy and Qt's current index in step; base keyboard movement
// starts from the last. NoUpdate moves the current index without touching the selected rows.
// Clearing the focus leaves the current index where it was.
void DataGridView::setFocusedCell(std::optional<CellEdit> cell)
{
    m_focusedCell = cell;
    m_delegate->setFocusedCell(cell);
    if (cell) {
        m_syncingSelection = true;
        selectionModel()->setCurrentIndex(m_model->index(cell->rowIndex, cell->columnIndex),
                                          QItemSelectionModel::NoUpdate);
        m_syncingSelection = false;
    }
    viewport()->update();
}

// The order matters: report reads back the selection and m_focusedCell, so both must be final.
// Rows already selected are not selected again, but the report is still made.
void DataGridView::applySelection(const RowRanges& rows, std::optional<CellEdit> cell, Report when)
{
    if (selectedRows() != rows)
        selectRows(rows);
    setFocusedCell(cell);
    report(when);
}

void DataGridView::report(Report when)
{
    if (when == Report::never)
        return;
    const RowRanges rows = selectedRows();
    const std::optional<CellEdit> cell = m_focusedCell;
    if (when == Report::now)
        Q_EMIT rowSelectionChanged(rows, cell);
    else
        QTimer::singleShot(0, this, [this, rows, cell] { Q_EMIT rowSelectionChanged(rows, cell); });
}

void DataGridView::setSelection(const RowRanges& rows, std::optional<CellEdit> focusedCell)
{
    // The caller already knows these values, so nothing is reported back.
    applySelection(rows, focusedCell, Report::never);
    if (focusedCell && rows.singleRow()) {
        const QModelIndex target = m_model->index(focusedCell->rowIndex, focusedCell->columnIndex);
        // Scrolling waits for the event loop. The persistent index follows row changes and becomes
        // invalid after a reset, so a result replaced in between causes no scroll.
        QTimer::singleShot(0, this, [this, target = QPersistentModelIndex(target)] {
            if (target.isValid())
                scrollTo(target);
        });
    }
}

// Base handling (modified clicks, the row numbers, keyboard movement) changed
// the selection: one row selected focuses the column clicked last.
void DataGridView::onSelectionModelChanged()
{
    if (m_syncingSelection)
        return;
    const RowRanges rows = selectedRows();
    std::optional<CellEdit> cell;
    if (const std::optional<int> row = rows.singleRow(); row && m_model->columnCount() > 0)
        cell = CellEdit{*row, std::clamp(m_lastClickedColumn, 0, m_model->columnCount() - 1)};
    setFocusedCell(cell);
    report(Report::later);
}

void DataGridView::selectAllRows()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const std::optional<CellEdit> cell = m_model->columnCount() > 0 ? std::optional(CellEdit{0, 0}) : m_focusedCell;
    applySelection(RowRanges::span(0, rows - 1), cell, Report::now);
}

// Edits

void DataGridView::deleteSelectedRows()
{
    const RowRanges rows = selectedRows();
    if (rows.isEmpty())
        return;
    // toSet takes a copy before the model changes. The selection is cleared afterwards so that it
    // does not stay on rows that moved up into the gap.
    m_model->deleteRows(rows.toSet());
    applySelection({}, std::nullopt, Report::now);
}

void DataGridView::createNewRow()
{
    const std::optional<int> created = m_model->createNewRow();
    if (!created)
        return;
    const int row = *created;
    const std::optional<CellEdit> cell = m_model->columnCount() > 0 ? std::optional(CellEdit{row, 0}) : m_focusedCell;
    // Comes after the model has grown, because selectRows drops rows beyond the row count.
    applySelection(RowRanges::single(row), cell, Report::now);
    scrollTo(m_model->index(row, 0));
}

void DataGridView::setCellToNull(CellEdit cell)
{
    // storeCellText keeps the text even if the cell already shows the same; editCell would drop
    // it.
    m_model->storeCellText(cell, QStringLiteral("NULL"));
    applySelection(RowRanges::single(cell.rowIndex), cell, Report::now);
}

void DataGridView::setCellToEmpty(CellEdit cell)
{
    m_model->storeCellText(cell, QString());
    applySelection(RowRanges::single(cell.rowIndex), cell, Report::now);
}

void DataGridView::copyCell(CellEdit cell) const
{
    QGuiApplication::clipboard()->setText(m_model->copyText(cell));
}

void DataGridView::deleteRow(int row)
{
    // Unlike deleteSelectedRows, this takes only the given row and does not set the selection
    // itself.
    m_model->deleteRow(row);
}

// Commits and closes the open editor. Focus may sit in a widget nested inside it, so the search
// climbs to the direct child of the viewport, which is the editor itself. If focus is outside the
// viewport nothing is found, and the editor stays open.
void DataGridView::finishEditing()
{
    if (!isEditing())
        return;
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    // Committed first, since closing alone would discard the typed text.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGridView::startEditing(CellEdit cell)
{
    edit(m_model->index(cell.rowIndex, cell.columnIndex));
}

bool DataGridView::isCellOnScreen(CellEdit cell) const
{
    return visualRect(m_model->index(cell.rowIndex, cell.columnIndex)).intersects(viewport()->rect());
}

// Mouse

void DataGridView::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const int row = rowAt(position.y());
    const int column = columnAt(position.x());
    // Remembers whether the base class saw this press, so that it gets the matching moves and
    // release only if it did.
    m_pressWentToBase = false;
    if (event->button() == Qt::RightButton) {
        // The context menu leaves the selection and the focused cell alone.
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        m_pressWentToBase = true;
        QTableView::mousePressEvent(event);
        return;
    }
    m_lastClickedColumn = column;
    // A plain left click on a row is handled here in full: it selects the row, focuses the cell
    // and arms a drag. A click to the right of the last column has column -1 and focuses column 0.
    if (event->modifiers() == Qt::NoModifier && row >= 0) {
        m_dragStartRow = row;
        m_dragLastRow = row;
        const std::optional<CellEdit> cell =
            m_model->columnCount() > 0 ? std::optional(CellEdit{row, std::max(0, column)}) : std::nullopt;
        applySelection(RowRanges::single(row), cell, Report::now);
        return;
    }
    // Read before the base call, which may change the selection.
    const bool wasSelected = row >= 0 && selectionModel()->isRowSelected(row, {});
    m_pressWentToBase = true;
    QTableView::mousePressEvent(event);
    // A modified click on the only selected row can leave the selection unchanged, and then no
    // signal moves the focus. For example, Shift+click in column 3 of that row, with column 1
    // focused, moves the focus to column 3 here.
    if (wasSelected && column >= 0 && selectedRows().singleRow() == row) {
        setFocusedCell(CellEdit{row, column});
        report(Report::later);
    }
}

void DataGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragStartRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        dragTo(event->position().toPoint().y());
        return;
    }
    if (m_pressWentToBase)
        QTableView::mouseMoveEvent(event);
}

// Selects from the row of the press to the row under the pointer, in either direction: from row 5,
// moving to 3 selects 3 to 5, and moving on to 8 selects 5 to 8. The focus follows the pointer's
// row but keeps the column of the press.
void DataGridView::dragTo(int viewportY)
{
    const int rows = m_model->rowCount();
    int target = rowAt(viewportY);
    // rowAt gives -1 outside the rows: above them the target is row 0, below them the last one. In
    // an empty grid that is -1, which the next check turns away.
    if (target < 0) {
        if (viewportY < 0) {
            if (m_dragLastRow == 0)
                return;
            target = 0;
        } else {
            target = rows - 1;
        }
    }
    // Movement within one row ends here, so the owner gets a report for a row reached, not for
    // each mouse event.
    if (target == m_dragLastRow || target < 0 || target >= rows)
        return;
    const std::optional<CellEdit> cell =
        m_model->columnCount() > 0 ? std::optional(CellEdit{target, std::max(0, m_lastClickedColumn)}) : std::nullopt;
    applySelection(RowRanges::span(std::min(m_dragStartRow, target), std::max(m_dragStartRow, target)), cell,
                   Report::now);
    // Scrolls to the leftmost column in view, so that following the drag does not pull the view
    // sideways to the focused column.
    scrollTo(m_model->index(target, std::max(0, columnAt(0))));
    m_dragLastRow = target;
}

void DataGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base did not see the press that armed this drag, so its release is kept from it too.
    if (m_dragStartRow >= 0) {
        m_dragStartRow = -1;
        m_dragLastRow = -1;
        event->accept();
        return;
    }
    if (m_pressWentToBase)
        QTableView::mouseReleaseEvent(event);
}

void DataGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    const int row = rowAt(position.y());
    const int column = columnAt(position.x());
    if (row < 0) {
        // Below the last row: a new row, unless nothing may be edited.
        if (!isReadOnly())
            createNewRow();
        event->accept();
        return;
    }
    // In a deleted row or a read-only grid the double click opens nothing, but it is still
    // accepted.
    if (column >= 0 && m_model->isEditable(row)) {
        const CellEdit cell{row, column};
        // The first click of the pair focused it already, as a rule.
        if (m_focusedCell != cell || selectedRows() != RowRanges::single(row))
            applySelection(RowRanges::single(row), cell, Report::now);
        startEditing(cell);
    }
    event->accept();
}

// Keys

void DataGridView::keyPressEvent(QKeyEvent* event)
{
    if (state() == EditingState) {
        // A key the cell editor left alone, such as its Return.
        QTableView::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // The numpad's Enter carries the keypad modifier and would otherwise fail the NoModifier check
    // below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        applySelection({}, std::nullopt, Report::now);
        return;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_C) {
        // Never the base copy: it would copy a placeholder's text.
        if (m_focusedCell && !selectedRows().isEmpty())
            copyCell(*m_focusedCell);
        return;
    }
    if (modifiers == Qt::ControlModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const int rows = m_model->rowCount();
        if (rows > 0 && m_model->columnCount() > 0) {
            const int row = key == Qt::Key_Up ? 0 : rows - 1;
            // m_syncingSelection stays down on purpose here: onSelectionModelChanged then chooses
            // the focused cell and reports, as it does for base keyboard movement.
            selectionModel()->select(m_model->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            key == Qt::Key_Up ? scrollToTop() : scrollToBottom();
        }
        return;
    }
    // Return is consumed even when the cell cannot be edited or is scrolled out of view, so the
    // base never handles it while a cell has focus.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier && m_focusedCell) {
        const CellEdit cell = *m_focusedCell;
        if (m_model->isEditable(cell.rowIndex) && cell.columnIndex < m_model->columnCount() && isCellOnScreen(cell))
            startEditing(cell);
        return;
    }
    // Plain arrows move the focused cell. With Shift, or without a focused cell, they reach the
    // base, whose selection change comes back through onSelectionModelChanged.
    if (modifiers == Qt::NoModifier && m_focusedCell) {
        switch (key) {
        case Qt::Key_Left:
            return moveFocus(DataGridDelegate::Move::left);
        case Qt::Key_Right:
            return moveFocus(DataGridDelegate::Move::right);
        case Qt::Key_Up:
            return moveFocus(DataGridDelegate::Move::up);
        case Qt::Key_Down:
            return moveFocus(DataGridDelegate::Move::down);
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

// Serves the arrow keys and the moves the delegate asks for. It stops at the edges: going right
// from the last column does not wrap to the next row. The row of the target becomes the only one
// selected.
void DataGridView::moveFocus(DataGridDelegate::Move move)
{
    if (!m_focusedCell)
        return;
    CellEdit target = *m_focusedCell;
    switch (move) {
    case DataGridDelegate::Move::left:
        target.columnIndex -= 1;
        break;
    case DataGridDelegate::Move::right:
        target.columnIndex += 1;
        break;
    case DataGridDelegate::Move::up:
        target.rowIndex -= 1;
        break;
    case DataGridDelegate::Move::down:
        target.rowIndex += 1;
        break;
    }
    if (target.rowIndex < 0 || target.rowIndex >= m_model->rowCount() || target.columnIndex < 0
        || target.columnIndex >= m_model->columnCount())
        return;
    applySelection(RowRanges::single(target.rowIndex), target, Report::later);
    scrollTo(m_model->index(target.rowIndex, target.columnIndex));
}

void DataGridView::keyboardSearch(const QString& search)
{
    // Typing does not jump between rows: on a large page it would search it all.
    Q_UNUSED(search);
}

// Context menu

std::unique_ptr<QMenu> DataGridView::contextMenuAt(const QPoint& viewportPosition)
{
    const int row = rowAt(viewportPosition.y());
    const int column = columnAt(viewportPosition.x());
    if (row < 0 || column < 0)
        return nullptr;
    const CellEdit cell{row, column};
    // The view is the parent, yet the caller owns the menu: deleting it also takes it out of the
    // view's children, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(this);
    // The actions hold a copy of the cell under the pointer and act on it, whichever cell has the
    // focus.
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, [this, cell] { copyCell(cell); });
    copy->setShortcut(QKeySequence::Copy);
    // A deleted row still offers Copy, but none of the steps that would change it.
    if (!isReadOnly() && !m_model->editState()->isDeleted(row)) {
        menu->addAction(QStringLiteral("Set to NULL"), this, [this, cell] { setCellToNull(cell); });
        menu->addAction(QStringLiteral("Set to Empty"), this, [this, cell] { setCellToEmpty(cell); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete Row"), this, [this, row] { deleteRow(row); });
    }
    return menu;
}

void DataGridView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = contextMenuAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!menu)
        return;
    // exec returns once the menu has closed, so the menu can be deleted at the end of this method.
    menu->exec(event->globalPos());
}

void DataGridView::focusTableViewRequested()
{
    setFocus(Qt::OtherFocusReason);
}

// Sorting and column widths

void DataGridView::onHeaderClicked(int section)
{
    if (section < 0 || section >= m_model->columnCount())
        return;
    const QString name = m_model->columnName(section);
    // Immediate feedback; the owner sets the real state after sorting.
    const bool ascending = m_columnHeader->sortColumn() == name ? !m_columnHeader->sortAscending() : false;
    m_columnHeader->setSortState(name, ascending);
    Q_EMIT sortRequested(name);
}

void DataGridView::onSectionResized(int section, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    // Lets only the user's own resizing through. Without the flag, fitted widths would be
    // remembered as chosen ones and later results would no longer be fitted.
    if (m_applyingWidths || section >= m_model->columnCount())
        return;
    rememberWidth(section, newSize);
    Q_EMIT columnWidthsChanged();
}

void DataGridView::rememberWidth(int column, int width)
{
    // Keyed by name, so a width follows its column into a result with another column order.
    // Columns of the same name share one width.
    m_columnWidths.insert(m_model->columnName(column), width);
}

// Leaves m_applyingWidths down whatever it was before, so do not call this inside a block that
// still needs the flag. setEditState and setResult lower it before they size columns.
void DataGridView::setColumnWidth(int column, int width)
{
    m_applyingWidths = true;
    m_columnHeader->resizeSection(column, width);
    m_applyingWidths = false;
}

// Remembered widths win; other columns keep the width they had when the
// column count did not change, else they start at 150.
void DataGridView::applyColumnWidths(const QList<int>& previousWidths)
{
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const auto remembered = m_columnWidths.constFind(m_model->columnName(column));
        int width = defaultColumnWidth;
        if (remembered != m_columnWidths.constEnd())
            width = *remembered;
        else if (column < previousWidths.size())
            width = previousWidths[column];
        if (m_columnHeader->sectionSize(column) != width)
            setColumnWidth(column, width);
    }
}

// Each result's columns fit their header and first 100 values, from 60 to
// 450 pixels, except those whose width the user chose.
void DataGridView::fitColumnsToResult()
{
    // Cells and titles have separate fonts, so each gets a meter, shared by the columns.
    TextWidthMeter cells(m_delegate->font());
    TextWidthMeter titles(CustomTableHeaderView::titleFont());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const auto chosen = m_columnWidths.constFind(m_model->columnName(column));
        // A chosen width is taken as it is, outside the fitting limits too, and saves measuring
        // the column.
        const int width = chosen != m_columnWidths.constEnd()
            ? *chosen
            : measuredWidth(cells, titles, column, rowsMeasuredAtFitting, widestFitting);
        if (m_columnHeader->sectionSize(column) != width)
            setColumnWidth(column, width);
    }
}

void DataGridView::autoSizeColumn(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    TextWidthMeter cells(m_delegate->font());
    TextWidthMeter titles(CustomTableHeaderView::titleFont());
    // Measures all loaded rows instead of the first 100, and may reach 800 pixels.
    const int width = measuredWidth(cells, titles, column, m_model->loadedRowCount(), widestAutoSize);
    // setColumnWidth silences onSectionResized, so the width is remembered and announced by hand.
    // Being remembered, it outlasts the next result, which a fitted width does not.
    setColumnWidth(column, width);
    rememberWidth(column, width);
    Q_EMIT columnWidthsChanged();
}

// Takes the widest of title and cells, each with its margin: a title of 50 gives 90 and a cell
// text of 200 gives 216, so the result is 216. A title of 10 in an empty column gives 50, which is
// raised to 60. Pending texts and inserted rows are not measured.
int DataGridView::measuredWidth(TextWidthMeter& cells, TextWidthMeter& titles, int column, int rowLimit,
                                int highest) const
{
    qreal width = titles.width(m_model->columnName(column), highest) + headerMargin;
    const int rows = std::min(rowLimit, m_model->loadedRowCount());
    // Stops once the limit is reached, since further rows could not change the clamped result.
    for (int row = 0; row < rows && width < highest; ++row)
        width = std::max(width, cells.width(m_model->shownText(row, column), highest) + cellMargin);
    // Rounded up, because cutting 100.4 to 100 could leave too little room for the text.
    return std::clamp(int(std::ceil(width)), narrowestColumn, highest);
}

// Painting below the rows and after the last column

void DataGridView::paintEvent(QPaintEvent* event)
{
    // The base has to finish first: only one painter may be active on the viewport at a time, and
    // its own painting would cover the extras.
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    paintPlaceholderRows(&painter);
    paintRightBorder(&painter);
}

// Empty rows continue the stripes down to the bottom of the view, each with
// a hairline at its foot; without alternating rows nothing is drawn.
void DataGridView::paintPlaceholderRows(QPainter* painter) const
{
    if (!m_showAlternatingRows)
        return;
    const int rows = m_model->rowCount();
    // Starts at the foot of the last row, or at the top without rows. With 3 rows of 24 pixels,
    // unscrolled, in a view 130 high, it starts at 72 and draws rows 3, 4 and 5 at 72, 96 and 120.
    // If the rows already reach the bottom, the loop does not run.
    int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    const int width = viewport()->width();
    const int bottom = viewport()->height();
    const QColor hairline = QColor::fromRgbF(0.5, 0.5, 0.5, 0.08);
    for (int row = rows; y < bottom; ++row, y += m_rowHeight) {
        // Counting goes on from the real rows, so odd rows stay striped across the border: 3 and 5
        // in that example.
        if (row % 2 == 1)
            painter->fillRect(0, y, width, m_rowHeight, DataGridDelegate::stripeColor());
        painter->fillRect(QRectF(0, y + m_rowHeight - 0.5, width, 0.5), hairline);
    }
}

void DataGridView::paintRightBorder(QPainter* painter) const
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    // A viewport position, so the line moves with horizontal scrolling. It runs the full height,
    // past the last row.
    const int x = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
    QColor line = palette().color(QPalette::Mid);
    line.setAlphaF(0.5);
    painter->fillRect(x, 0, 1, viewport()->height(), line);
}

}  // namespace vorn
