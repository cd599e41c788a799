/*
 * Paints a header band and striped rows straight onto the widget, with no child widgets. The row
 * height and the alternating-rows setting are read on each paint, so a change to either only has
 * to request a repaint.
 */
#include "views/components/LoadingPlaceholderView.h"

#include "models/AppSettings.h"

#include <QPainter>
#include <cmath>

namespace vorn {

LoadingPlaceholderView::LoadingPlaceholderView(double rowHeight, AppSettings& settings, QColor alternateRowColor,
                                               double headerHeight, QWidget* parent)
    : QWidget(parent)
    , m_rowHeight(rowHeight)
    , m_settings(settings)
    , m_alternateRowColor(alternateRowColor)
    , m_headerHeight(headerHeight)
{
    // update() is overloaded, so qOverload<>() picks the version without arguments.
    connect(&m_settings, &AppSettings::showAlternatingRowsChanged, this, qOverload<>(&QWidget::update));
}

void LoadingPlaceholderView::setRowHeight(double rowHeight)
{
    m_rowHeight = rowHeight;
    update();
}

int LoadingPlaceholderView::rowCount(double height, double headerHeight, double rowHeight)
{
    // A row height of zero or less would mean endless rows: draw none.
    if (rowHeight <= 0)
        return 0;
    // Rounding up includes a partly visible last row: height 300, header 28 and rows of 24 give
    // 272 / 24 = 11.3, so 12 rows. A widget shorter than its header gives 0.
    return std::max(0, int(std::ceil((height - headerHeight) / rowHeight)));
}

void LoadingPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), m_headerHeight), palette().color(QPalette::Base));
    if (!m_settings.showAlternatingRows())
        return;
    const int rows = rowCount(height(), m_headerHeight, m_rowHeight);
    // Rows count from 0, so the first one under the header stays plain.
    for (int row = 1; row < rows; row += 2)
        painter.fillRect(QRectF(0, m_headerHeight + row * m_rowHeight, width(), m_rowHeight), m_alternateRowColor);
}

}  // namespace vorn
