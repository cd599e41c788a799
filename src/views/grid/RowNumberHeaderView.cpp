/*
 * Paints the row numbers so that each section looks like the start of its row. The row's state is
 * read from the model and the selection model at paint time, and the background comes from the
 * same delegate function and palette. Font and stripes are set from outside, and both setters
 * request a repaint. The width follows from the highest row number of the page.
 */
#include "views/grid/RowNumberHeaderView.h"

#include "views/components/ReadableColor.h"

#include "views/grid/DataGridDelegate.h"
#include "views/grid/DataGridModel.h"

#include <QItemSelectionModel>
#include <QPainter>

namespace vorn {

namespace {

constexpr int numberInset = 4;
constexpr int narrowest = 50;
constexpr int widest = 80;

}  // namespace

RowNumberHeaderView::RowNumberHeaderView(DataGridModel* model, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), m_model(model)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void RowNumberHeaderView::setRowFont(const QFont& font)
{
    m_font = font;
    // The size hint is measured with this font, so the layout has to ask for it again.
    updateGeometry();
    viewport()->update();
}

void RowNumberHeaderView::setAlternatingRows(bool on)
{
    m_alternatingRows = on;
    viewport()->update();
}

QSize RowNumberHeaderView::sizeHint() const
{
    // The last number shown: an offset of 1000 with 500 rows gives 1500. The sum is 64-bit because
    // offset and count together may exceed an int.
    const qint64 highest = qint64(m_model->rowOffset()) + m_model->rowCount();
    const int textWidth = QFontMetrics(m_font).horizontalAdvance(QString::number(highest));
    // A text 30 pixels wide needs 42 and is raised to 50, one of 60 gets 72, and one of 75 would
    // need 87 and is held at 80.
    return QSize(std::clamp(textWidth + 2 * numberInset + 4, narrowest, widest), defaultSectionSize());
}

// Below the last row the column belongs to the empty grid and carries on its
// stripes, rather than showing an empty header.
void RowNumberHeaderView::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    const int rows = count();
    // The bottom edge of the last row in viewport coordinates, so it moves with scrolling; without
    // rows the filling starts at the top.
    int y = rows > 0 ? sectionViewportPosition(rows - 1) + sectionSize(rows - 1) : 0;
    QPainter painter(viewport());
    painter.fillRect(0, y, width(), viewport()->height() - y, palette().color(QPalette::Base));
    const int rowHeight = defaultSectionSize();
    // Counting goes on from the real rows to keep the parity: after 5 rows (0 to 4) the first
    // empty one is row 5, which is odd and striped.
    for (int row = rows; m_alternatingRows && y < viewport()->height(); ++row, y += rowHeight) {
        if (row % 2 == 1)
            painter.fillRect(0, y, width(), rowHeight, DataGridDelegate::stripeColor());
    }
}

void RowNumberHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const bool selected = selectionModel() && selectionModel()->isRowSelected(logicalIndex, {});
    const bool isNewRow = m_model->isNewRow(logicalIndex);
    // A new row counts as new only; the deleted state is not looked up for it.
    const bool isDeleted = !isNewRow && m_model->editState()->isDeleted(logicalIndex);
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Base));
    const QColor background = DataGridDelegate::paintRowBackground(
        painter, rect, {isDeleted, isNewRow, selected, m_alternatingRows && logicalIndex % 2 == 1}, palette());
    // Deleted and new rows keep the secondary text color even when selected.
    const bool plainSelected = selected && !isDeleted && !isNewRow;
    painter->setPen(readableOn(plainSelected ? palette().color(QPalette::Active, QPalette::HighlightedText)
                                             : DataGridDelegate::secondaryTextColor(palette()),
                               background));
    painter->setFont(m_font);
    painter->drawText(rect.adjusted(numberInset, 0, -numberInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(qint64(logicalIndex) + m_model->rowOffset() + 1));
    painter->restore();
}

}  // namespace vorn
