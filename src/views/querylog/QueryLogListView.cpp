/*
 * Answers the base view's questions about geometry from running sums of the row heights: painting,
 * hit testing, scrolling and selecting all go through rowTop, rowBottom and rowAt. These work in
 * content coordinates, with 0 at the top of row 0, and the scroll bar's value converts to and from
 * viewport coordinates. Insertions are added to the sums once the model holds the new rows, while
 * removals are handled in two steps, before and after the model changes. Row numbers are checked
 * against rowCount(), the size of m_sums, because that is what the geometry indexes.
 */
#include "views/querylog/QueryLogListView.h"

#include "views/querylog/QueryLogEntryDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vorn {

namespace {
// In pixels, like the scroll bar's value, which is the content offset itself.
constexpr int scrollStep = 20;
}  // namespace

QueryLogListView::QueryLogListView(QueryLogEntryDelegate& delegate, QWidget* parent)
    : QAbstractItemView(parent), m_delegate(delegate)
{
    setItemDelegate(&delegate);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    // A bar that is always shown cannot narrow the viewport when the list grows past one page,
    // which would change the width the rows were just measured for.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setAutoScroll(false);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(scrollStep);
    // New fonts change the row heights, so the stored sums are stale and a repaint alone would
    // draw the rows in the wrong places.
    connect(&delegate, &QueryLogEntryDelegate::fontsChanged, this, [this] {
        measureAll();
        viewport()->update();
    });
}

void QueryLogListView::setModel(QAbstractItemModel* model)
{
    // The removal connection is this class's own, so it is cut by hand; setting the same model
    // again then still leaves exactly one connection.
    disconnect(m_rowsRemoved);
    QAbstractItemView::setModel(model);
    if (model)
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this, &QueryLogListView::rowsRemoved);
    measureAll();
}

qint64 QueryLogListView::contentHeight() const
{
    // Each sum still contains m_base, the heights of rows dropped long ago, so it has to be taken
    // off.
    return m_sums.empty() ? 0 : m_sums.back() - m_base;
}

// Needs a row within 0 to rowCount() - 1. With heights 10, 20 and 30 from newest to oldest, m_sums
// is 30, 50, 60: row 0 starts at 60 - 60 = 0, row 1 at 60 - 50 = 10 and row 2 at 60 - 30 = 30.
qint64 QueryLogListView::rowTop(int row) const
{
    return m_sums.back() - m_sums[std::size_t(rowCount() - 1 - row)];
}

qint64 QueryLogListView::rowBottom(int row) const
{
    // The bottom edge is the top of the next older row, whose sum stands one place earlier. The
    // oldest row has no such neighbour and ends at m_base instead.
    const std::size_t age = std::size_t(rowCount() - 1 - row);
    return m_sums.back() - (age == 0 ? m_base : m_sums[age - 1]);
}

int QueryLogListView::rowAt(qint64 y) const
{
    // Also keeps an empty list away from m_sums.back(), since its content height is 0.
    if (y < 0 || y >= contentHeight())
        return -1;
    // The first sum not below back() - y belongs to the row covering y. With sums 30, 50, 60, y =
    // 10 looks for 50 and finds place 1, which is row 1; y = 9 looks for 51 and finds place 2,
    // which is row 0. A top edge thus belongs to its own row, a bottom edge to the next.
    const auto found = std::lower_bound(m_sums.begin(), m_sums.end(), m_sums.back() - y);
    return rowCount() - 1 - int(found - m_sums.begin());
}

int QueryLogListView::measure(int row) const
{
    // At least one pixel, so that the sums strictly increase and every row can be found by rowAt.
    return std::max(1, m_delegate.rowHeight(model()->index(row, 0, rootIndex()), viewport()->width()));
}

// Rebuilds the sums from nothing, oldest row first, and notes the width they hold for. Without a
// model the loop does not run and the list is empty.
void QueryLogListView::measureAll()
{
    m_sums.clear();
    m_base = 0;
    m_measuredWidth = viewport()->width();
    qint64 sum = 0;
    for (int row = model() ? model()->rowCount(rootIndex()) - 1 : -1; row >= 0; --row) {
        sum += measure(row);
        m_sums.push_back(sum);
    }
    updateGeometries();
}

void QueryLogListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    // Rows put in anywhere but the top would shift the sums of all newer rows, so everything is
    // measured again.
    if (start != 0) {
        measureAll();
    } else {
        // Oldest of the new rows first.
        for (int row = end; row >= start; --row)
            m_sums.push_back((m_sums.empty() ? m_base : m_sums.back()) + measure(row));
        updateGeometries();
    }
    viewport()->update();
}

void QueryLogListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent != rootIndex())
        return;
    // Only rows at the old end can be popped from the front. For others the measuring waits for
    // rowsRemoved, because the model still holds the leaving rows here.
    if (end != rowCount() - 1) {
        m_measureAfterRemoval = true;
        return;
    }
    // m_base takes over the sum of the row being dropped, so the remaining sums stay as they are.
    // Dropping the oldest from 30, 50, 60 gives m_base 30 and sums 50, 60: a content height of 30,
    // with the tops of the other rows unchanged.
    for (int row = start; row <= end; ++row) {
        m_base = m_sums.front();
        m_sums.pop_front();
    }
}

// Second half of a removal, run once the model no longer has the rows. Popped rows are already out
// of the sums, so only the scroll range is left to adjust.
void QueryLogListView::rowsRemoved(const QModelIndex& parent, int, int)
{
    if (parent != rootIndex())
        return;
    if (m_measureAfterRemoval) {
        m_measureAfterRemoval = false;
        measureAll();
    } else {
        updateGeometries();
    }
    viewport()->update();
}

void QueryLogListView::reset()
{
    QAbstractItemView::reset();
    measureAll();
}

void QueryLogListView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // Read first, since setRange may itself change the bar's value.
    const int value = bar->value();
    bar->setPageStep(page);
    // Content of 1000 in a page of 300 scrolls from 0 to 700; content shorter than the page gives
    // a range of 0 to 0. The bar counts in int, so the qint64 height is capped before the cast.
    bar->setRange(0, int(std::clamp<qint64>(contentHeight() - page, 0, std::numeric_limits<int>::max())));
    // Rows arriving at the top leave the offset alone; only a shorter list
    // can pull it up.
    bar->setValue(std::min(value, bar->maximum()));
    QAbstractItemView::updateGeometries();
}

int QueryLogListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect QueryLogListView::visualRect(const QModelIndex& index) const
{
    // An index the sums do not cover gets an empty rectangle, as rowTop would read outside m_sums.
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rowCount())
        return {};
    const qint64 top = rowTop(index.row());
    return QRect(0, int(top - verticalOffset()), viewport()->width(), int(rowBottom(index.row()) - top));
}

void QueryLogListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const int page = viewport()->height();
    // Back to content coordinates, in which the new offset is worked out. The bar keeps the result
    // within its range, so the cases below need no bounds of their own.
    const int top = rect.top() + verticalOffset();
    int value = verticalOffset();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + rect.height() - page;
        break;
    case PositionAtCenter:
        value = top - (page - rect.height()) / 2;
        break;
    case EnsureVisible:
        // A row taller than the page shows its top. Otherwise the view moves just far enough: with
        // a page of 300 and an offset of 100, a 40 pixel row at viewport y 280 has its content top
        // at 380 and gives 380 + 40 - 300 = 120.
        if (rect.top() < 0 || rect.height() > page)
            value = top;
        else if (rect.bottom() >= page)
            value = top + rect.height() - page;
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex QueryLogListView::indexAt(const QPoint& point) const
{
    const int row = rowAt(qint64(point.y()) + verticalOffset());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

QModelIndex QueryLogListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (rowCount() == 0)
        return {};
    // With no current row, -1 makes up and down both land on row 0, while left and right return an
    // invalid index.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, current - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(rowCount() - 1, current + 1);
        break;
    case MovePageUp:
        row = current < 0 ? 0 : std::max(0, rowAt(std::max<qint64>(0, rowTop(current) - viewport()->height())));
        break;
    case MovePageDown: {
        // One viewport height below the current row's top; past the end of the content rowAt gives
        // -1, which becomes the last row.
        const int below = current < 0 ? 0 : rowAt(rowTop(current) + viewport()->height());
        row = below < 0 ? rowCount() - 1 : below;
        break;
    }
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rowCount() - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

void QueryLogListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (rowCount() == 0)
        return;
    const QRect area = rect.normalized();
    const qint64 offset = verticalOffset();
    // Clamping to the content keeps rowAt from returning -1, so a drag beyond either end reaches
    // the first or last row.
    const qint64 last = contentHeight() - 1;
    const int first = rowAt(std::clamp<qint64>(area.top() + offset, 0, last));
    const int final = rowAt(std::clamp<qint64>(area.bottom() + offset, 0, last));
    selectionModel()->select(QItemSelection(model()->index(std::min(first, final), 0, rootIndex()),
                                            model()->index(std::max(first, final), 0, rootIndex())),
                             command);
}

QRegion QueryLogListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const qint64 offset = verticalOffset();
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        // Ranges reaching past the measured rows have no geometry in m_sums.
        if (range.parent() != rootIndex() || range.bottom() >= rowCount())
            continue;
        const qint64 top = rowTop(range.top()) - offset;
        const qint64 bottom = rowBottom(range.bottom()) - offset;
        // Edges far outside are pulled to one pixel beyond the viewport, so that they fit an int.
        // A range from -40 to 50 becomes -1 to 50 and is then cut to the visible part; one wholly
        // above collapses to height 0 and adds nothing.
        const QRect rect(0, int(std::clamp<qint64>(top, -1, shown.height() + 1)), shown.width(),
                         int(std::clamp<qint64>(bottom, -1, shown.height() + 1) - std::clamp<qint64>(top, -1, shown.height() + 1)));
        region += rect.intersected(shown);
    }
    return region;
}

void QueryLogListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const qint64 offset = verticalOffset();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Starts at the row under the top of the exposed area, so the cost depends on the rows shown
    // and not on the length of the log. Below the last row rowAt gives -1 and only the background
    // is painted.
    for (int row = rowAt(offset + area.top()); row >= 0 && row < rowCount(); ++row) {
        const qint64 top = rowTop(row) - offset;
        if (top > area.bottom())
            break;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = QRect(0, int(top), viewport()->width(), int(rowBottom(row) - rowTop(row)));
        // The option is shared by all rows, so the state is set afresh for each; otherwise a
        // selected row would pass its look on to the next.
        option.state = QStyle::State_Enabled;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == currentIndex() && hasFocus())
            option.state |= QStyle::State_HasFocus;
        m_delegate.paint(&painter, option, index);
    }
}

void QueryLogListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // Heights depend on the width alone; a change of height only alters the page and the scroll
    // range.
    if (viewport()->width() != m_measuredWidth)
        measureAll();
    else
        updateGeometries();
}

QString QueryLogListView::selectedText() const
{
    QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // The selection model lists rows in no promised order, so they are sorted to read as on
    // screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& index : rows)
        texts << QueryLogEntryDelegate::row(index).plainText();
    return texts.join(QStringLiteral("\n\n"));
}

void QueryLogListView::copySelection() const
{
    const QString text = selectedText();
    // Without a selection the clipboard keeps what it holds.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void QueryLogListView::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class, whose own copy handling covers just the current item.
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void QueryLogListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // A right click on an unselected row selects that row alone; on a selected one it keeps the
    // whole selection, so Copy can take several rows.
    if (index.isValid() && !selectionModel()->isSelected(index))
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, &QueryLogListView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.exec(event->globalPos());
}

}  // namespace vorn
