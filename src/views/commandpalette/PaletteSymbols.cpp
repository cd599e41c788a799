/*
 * Draws small symbols as vector shapes in a single colour. paint fits a square into the given
 * rectangle and hands it to one of three helpers, whose measures are fractions of that square's
 * side, so the symbols scale freely; pixmap runs paint on a transparent image. Line widths have a
 * lower limit that keeps tiny symbols visible.
 */
#include "PaletteSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {

void paintMagnifyingGlass(QPainter& painter, const QRectF& square, const QColor& color)
{
    const qreal side = square.width();
    QPen pen(color, std::max(1.0, side / 9), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF lens(square.left() + side * 0.1, square.top() + side * 0.1, side * 0.58, side * 0.58);
    painter.drawEllipse(lens);
    // The handle starts on the lens's edge at 45 degrees: centre 0.1 + 0.29 = 0.39, plus radius
    // 0.29 * 0.7071, gives about 0.595 of the side.
    const qreal handleStart = 0.1 + 0.58 * 0.5 * (1 + 0.7071);
    painter.drawLine(QPointF(square.left() + side * handleStart, square.top() + side * handleStart),
                     QPointF(square.left() + side * 0.9, square.top() + side * 0.9));
}

void paintClearCircle(QPainter& painter, const QRectF& square, const QColor& color)
{
    const qreal side = square.width();
    QPainterPath circle;
    circle.addEllipse(square.adjusted(side * 0.05, side * 0.05, -side * 0.05, -side * 0.05));
    QPainterPath cross;
    const QPointF centre = square.center();
    const qreal arm = side * 0.2, halfWidth = std::max(0.75, side / 18);
    for (const qreal angle : {45.0, -45.0}) {
        QTransform turn;
        // Points are rotated first and then moved, so the bar, built around the origin, turns
        // about the square's centre.
        turn.translate(centre.x(), centre.y()).rotate(angle);
        QPainterPath bar;
        bar.addRect(QRectF(-arm, -halfWidth, 2 * arm, 2 * halfWidth));
        cross = cross.united(turn.map(bar));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The cross is cut out, not painted, so whatever lies behind shows through it.
    painter.drawPath(circle.subtracted(cross));
}

void paintTableCells(QPainter& painter, const QRectF& square, const QColor& color)
{
    const qreal side = square.width();
    const qreal lineWidth = std::max(1.0, side / 12);
    const QRectF table = square.adjusted(side * 0.08, side * 0.16, -side * 0.08, -side * 0.16);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(table, side * 0.1, side * 0.1);
    // A header row and two columns.
    const qreal headerBottom = table.top() + table.height() / 3;
    painter.fillRect(QRectF(table.left(), table.top(), table.width(), headerBottom - table.top()), color);
    painter.drawLine(QPointF(table.left(), table.top() + 2 * table.height() / 3),
                     QPointF(table.right(), table.top() + 2 * table.height() / 3));
    painter.drawLine(QPointF(table.center().x(), headerBottom), QPointF(table.center().x(), table.bottom()));
}

}  // namespace

void PaletteSymbols::paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& color)
{
    const qreal side = std::min(rect.width(), rect.height());
    // A 20 by 14 rectangle at the origin gives a 14 by 14 square starting at x = 3.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (symbol) {
    case Symbol::magnifyingGlass:
        paintMagnifyingGlass(painter, square, color);
        break;
    case Symbol::clearCircle:
        paintClearCircle(painter, square, color);
        break;
    case Symbol::tableCells:
        paintTableCells(painter, square, color);
        break;
    }
    painter.restore();
}

QPixmap PaletteSymbols::pixmap(Symbol symbol, const QColor& color, int side, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    // The ratio is set before the painter opens, so drawing uses logical units: side 16 at ratio 2
    // makes 32 by 32 pixels, still drawn as 16 by 16.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, side, side), symbol, color);
    return pixmap;
}

}  // namespace vorn
