/*
 * Joins the grid model, the delegate, the header and the key handler into one table, and turns
 * user actions into signals. Decisions about sorting, dropping and placeholder rows come from
 * StructureGridRules; this class gathers their input from the view and carries out the answer.
 * Table column 0 holds row numbers, so data column k sits at table column k + 1 throughout. The
 * model must be given through setGridModel, since the row-dependent methods read m_model and do
 * nothing while it is null.
 */
#include "views/structure/StructureTableView.h"

#include "views/grid/CustomTableHeaderView.h"
#include "views/grid/KeyboardShortcutHandler.h"
#include "views/grid/TextWidthMeter.h"
#include "views/structure/StructureGridDelegate.h"
#include "views/structure/StructureGridModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace vorn {

namespace {
// Passed to both text meters; far above the 600 at which fittedWidths cuts a column off.
constexpr qreal widestMeasured = 10000;
}

StructureTableView::StructureTableView(const StructureGridPolicy& policy, QWidget* parent)
    : QTableView(parent)
    , m_policy(policy)
    , m_delegate(new StructureGridDelegate(policy, this))
    , m_header(new CustomTableHeaderView(this))
    , m_keys(new KeyboardShortcutHandler(this))
{
    setHorizontalHeader(m_header);
    m_header->setSectionsClickable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Single clicks are left out here; mousePressEvent opens the editor itself for rows that edit
    // on one click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    m_keys->setPlainDeleteOnly(!policy.deleteWithModifiers);
    m_keys->setOnDelete([this] { Q_EMIT deleteKeyPressed(selectedRowList()); });
    m_keys->setOnUndo([this] { Q_EMIT undoRequested(); });
    m_keys->setOnSelectAll([this] { selectAll(); });

    connect(m_header, &QHeaderView::sectionClicked, this, &StructureTableView::onSectionClicked);
    connect(m_delegate, &StructureGridDelegate::returnPressed, this, &StructureTableView::editorReturnPressed);
    connect(m_delegate, &StructureGridDelegate::escapePressed, this, &StructureTableView::editorEscapePressed);
}

void StructureTableView::setGridModel(StructureGridModel* model)
{
    m_model = model;
    setModel(model);
}

void StructureTableView::setRowHeight(int height)
{
    if (verticalHeader()->defaultSectionSize() != height) {
        // The minimum is lowered first and not raised, so the new default is not below it: from a
        // minimum of 24, a height of 18 makes it 18, while a height of 30 leaves it at 24.
        verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
        verticalHeader()->setDefaultSectionSize(height);
    }
}

void StructureTableView::setGridFont(const QFont& font)
{
    m_delegate->setFont(font);
    viewport()->update();
}

void StructureTableView::setAlternatingRows(bool on)
{
    m_alternatingRows = on;
    m_delegate->setAlternatingRows(on);
    viewport()->update();
}

void StructureTableView::setSortState(const std::optional<QString>& key, bool ascending)
{
    // Kept even when no arrow can be shown, such as for "ordinal", because onSectionClicked needs
    // the current key and direction to turn the order on the next click.
    m_sortKey = key;
    m_sortAscending = ascending;
    const qsizetype position = key ? m_sortKeys.indexOf(*key) : -1;
    if (position < 0 || !m_model) {
        m_header->setSortState(std::nullopt, ascending);
        return;
    }
    // The header is told the column's title, not its number. The key at position 0 belongs to
    // table column 1.
    m_header->setSortState(m_model->headerData(int(position) + 1, Qt::Horizontal).toString(), ascending);
}

void StructureTableView::onSectionClicked(int section)
{
    const std::optional<StructureGridRules::SortRequest> request =
        StructureGridRules::sortRequest(section, m_sortKeys, m_sortKey, m_sortAscending);
    // The stored sort does not change here. Until the owner answers with setSortState, another
    // click on the same header asks for the same order again.
    if (request)
        Q_EMIT sortRequested(request->key, request->ascending);
}

QList<int> StructureTableView::selectedRowList() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives rows in no promised order, while deleteKeyPressed promises them
    // ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void StructureTableView::selectRowList(const QList<int>& rows)
{
    if (!selectionModel() || !m_model)
        return;
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, lastColumn));
    // One call replaces the whole selection, so listeners do not see it grow row by row. An empty
    // list clears it.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void StructureTableView::fitColumnWidths(const QList<StructureGridRules::ColumnToFit>& dataColumns)
{
    TextWidthMeter titles(CustomTableHeaderView::titleFont());
    TextWidthMeter cells(m_delegate->font());
    const QList<int> widths = StructureGridRules::fittedWidths(dataColumns, [&](const QString& text, bool isTitle) {
        return isTitle ? titles.width(text, widestMeasured) : cells.width(text, widestMeasured);
    });
    // The row number column is not among the fitted ones: three widths go to table columns 1 to 3
    // and column 0 keeps its own.
    for (qsizetype column = 0; column < widths.size(); ++column)
        setColumnWidth(int(column) + 1, widths[column]);
}

void StructureTableView::editLater(int row, int column)
{
    QTimer::singleShot(0, this, [this, row, column] {
        // Only numbers are carried over to the next turn, since a model index could be stale by
        // then. If the model has shrunk to 4 rows, a request for row 4 is dropped.
        if (!m_model || row >= m_model->rowCount() || column >= m_model->columnCount())
            return;
        const QModelIndex index = m_model->index(row, column);
        scrollTo(index);
        setCurrentIndex(index);
        edit(index);
    });
}

void StructureTableView::finishEditing()
{
    if (state() != EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    // The focus may lie in a part of the editor, such as the text field inside an editable box.
    // Climbing stops at the direct child of the viewport, which is the editor the view knows. If
    // the focus is elsewhere, the climb ends at null and the editor stays open.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    // Committing must come before closing, because closing alone would discard the text. NoHint
    // keeps the view from opening a neighbouring cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void StructureTableView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first; the painter for the additions is opened on the viewport only
    // after the base class has finished with its own.
    QTableView::paintEvent(event);
    paintBelowRows();
}

void StructureTableView::paintBelowRows()
{
    if (!m_model)
        return;
    QPainter painter(viewport());
    const int rows = m_model->rowCount();
    const int rowHeight = verticalHeader()->defaultSectionSize();
    // Positions are relative to the viewport and include scrolling: the last of 10 rows of height
    // 24, scrolled by 100, starts at 116, so top is 140. Without rows the stripes start at the
    // upper edge.
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + this->rowHeight(rows - 1) : 0;
    const int width = viewport()->width();
    const StructureGridRules::PlaceholderRows placeholders = StructureGridRules::placeholderRows(
        rows, rowHeight, top, viewport()->height(), width, m_alternatingRows);
    for (const QRectF& stripe : placeholders.stripes)
        painter.fillRect(stripe, StructureGridDelegate::stripeColor());
    for (const QRectF& line : placeholders.lines)
        painter.fillRect(line, QColor::fromRgbF(0.5, 0.5, 0.5, 0.08));
    const int columns = m_model->columnCount();
    if (columns > 0 && m_policy.rightBorder) {
        // The line runs the full viewport height, across real and placeholder rows alike, and
        // moves with horizontal scrolling.
        const int right = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
        QColor border = palette().color(QPalette::Mid);
        border.setAlphaF(0.25);
        painter.fillRect(QRect(right, 0, 1, viewport()->height()), border);
    }
}

void StructureTableView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_model)
        return;
    const int row = rowAt(event->pos().y());
    const std::optional<StructureGridRules::DropMenu> plan =
        StructureGridRules::dropMenu(row, selectedRowList(), m_model->itemCount(), m_dropsAllowed);
    if (!plan)
        return;
    // The selection is changed before the menu opens, so the user sees which rows it is about. It
    // may include the ghost row, which plan->rows leaves out.
    selectRowList(plan->selection);
    QStringList names;
    // Names are collected now and copied into the handler, because a rebuild while the menu is
    // open could move other items to these row numbers.
    for (int item : plan->rows)
        names.append(m_model->itemName(item));
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QAction* drop = menu->addAction(m_policy.dropMenuTitle(names));
    connect(drop, &QAction::triggered, this, [this, names] { Q_EMIT dropRequested(names); });
    // popup returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->popup(event->globalPos());
}

void StructureTableView::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so selection and current cell are settled before an
    // editor opens. The state check below avoids starting a second edit while one is open, and
    // AllEditTriggers lets a single click through although the view's own triggers do not include
    // it.
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The ghost row's cells edit on one click.
    if (index.isValid() && m_model && m_model->editsOnClick(index.row()) && index.flags().testFlag(Qt::ItemIsEditable) && state() != EditingState)
        edit(index, QAbstractItemView::AllEditTriggers, event);
}

void StructureTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the height counts: a double click to the right of the last column but level with a row
    // still goes to the base class. Below the rows the base class is skipped and the owner decides
    // what happens.
    if (rowAt(event->position().toPoint().y()) < 0) {
        Q_EMIT emptyAreaDoubleClicked();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

}  // namespace vorn
