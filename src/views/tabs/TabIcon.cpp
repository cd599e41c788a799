/*
 * Draws the tab icons as outlines in one colour, scaled to the square they are given. paint() sets
 * up the pen, picks the drawing for the tab's kind and restores the painter afterwards. Three
 * kinds are drawn in a landscape frame cut from the square; the text page uses the square's full
 * height. The drawing methods set no pen or brush of their own, so they depend on paint() having
 * done it.
 */
#include "views/tabs/TabIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
// A landscape frame inside the square, its lines on half pixels so they stay
// crisp at any size.
QRectF landscapeFrame(const QRectF& square)
{
    // A 16 by 16 square gives a height of 12 and a top offset of 2, then the half-pixel inset
    // leaves 15 by 11. The rounding keeps edges on half pixels only if the square itself starts on
    // whole pixels.
    const double height = std::round(square.height() * 0.75);
    const QRectF frame(square.left(), square.top() + std::round((square.height() - height) / 2), square.width(), height);
    return frame.adjusted(0.5, 0.5, -0.5, -0.5);
}

double lineWidth(const QRectF& square)
{
    // A square 16 high gets a line of about 1.33; from 12 down the width stays at 1.
    return std::max(1.0, square.height() / 12);
}
}  // namespace

void TabIcon::paint(QPainter& painter, const QRectF& square, DatabaseTab::Kind kind, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, lineWidth(square), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case DatabaseTab::Kind::query:
        paintTerminal(painter, landscapeFrame(square));
        break;
    case DatabaseTab::Kind::table:
        paintTableCells(painter, landscapeFrame(square));
        break;
    case DatabaseTab::Kind::newTable:
        paintPlusRectangle(painter, landscapeFrame(square));
        break;
    case DatabaseTab::Kind::queryLog:
        paintTextDocument(painter, square);
        break;
    }
    painter.restore();
}

void TabIcon::paintTerminal(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 5;
    painter.drawRoundedRect(frame, radius, radius);
    // Positions are in eighths of the frame height. The chevron runs from 2.5 down to 5.7 units
    // with its tip at 4.1, and the line beside it sits at 5.7, level with the chevron's lower end.
    const double unit = frame.height() / 8;
    const QPointF start(frame.left() + 2 * unit, frame.top() + 2.5 * unit);
    painter.drawPolyline(QList<QPointF>{start, start + QPointF(1.6 * unit, 1.6 * unit), start + QPointF(0, 3.2 * unit)});
    const double baseline = frame.top() + 5.7 * unit;
    painter.drawLine(QPointF(frame.left() + 4.6 * unit, baseline), QPointF(frame.left() + 7 * unit, baseline));
}

void TabIcon::paintTableCells(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 6;
    painter.drawRoundedRect(frame, radius, radius);
    const double rowHeight = frame.height() / 3;
    // Two lines make three equal rows; the single upright below leaves a narrow first column of
    // one third.
    for (int row = 1; row < 3; ++row) {
        const double y = frame.top() + row * rowHeight;
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    const double x = frame.left() + frame.width() / 3;
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
}

void TabIcon::paintPlusRectangle(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 5;
    painter.drawRoundedRect(frame, radius, radius);
    const QPointF centre = frame.center();
    // A quarter of the height each way makes the plus half as tall as the frame.
    const double arm = frame.height() / 4;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

void TabIcon::paintTextDocument(QPainter& painter, const QRectF& square)
{
    // A 16 wide square gives 11.52, rounded to 12, so the page starts 2 in and is 11 by 15 after
    // the inset.
    const double width = std::round(square.width() * 0.72);
    const QRectF page = QRectF(square.left() + std::round((square.width() - width) / 2), square.top(), width,
                               square.height())
                            .adjusted(0.5, 0.5, -0.5, -0.5);
    const double fold = page.width() / 3;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    // The outline cuts the top right corner off diagonally; the polyline further down adds the
    // folded flap inside the cut.
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter.drawPath(outline);
    painter.drawPolyline(QList<QPointF>{QPointF(page.right() - fold, page.top()),
                                        QPointF(page.right() - fold, page.top() + fold),
                                        QPointF(page.right(), page.top() + fold)});
    const double inset = page.width() / 4;
    for (int line = 0; line < 3; ++line) {
        // The text lines lie at 45, 62 and 79 percent of the page height, below the fold.
        const double y = page.top() + page.height() * (0.45 + 0.17 * line);
        painter.drawLine(QPointF(page.left() + inset, y), QPointF(page.right() - inset, y));
    }
}

}  // namespace vorn
