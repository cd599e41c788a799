/*
 * Draws each symbol as vector strokes on a grid of 16 by 16 units. The public functions supply
 * only the shapes, as a lambda; drawn prepares the pixmap, scale and pen, runs the lambda and
 * returns the result. Nothing is cached, so each call paints a new pixmap.
 */
#include "views/sidebar/SidebarSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace vorn {

namespace {
// Draws on a transparent square whose unit is a 1/16 of its side.
QPixmap drawn(int size, const QColor& color, qreal devicePixelRatio, const std::function<void(QPainter&)>& draw)
{
    // Allocated in device pixels: size 13 at ratio 1.5 gives 19.5, rounded to 20.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // Set before the painter starts, so that it works in logical pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen scales too: at size 12 a unit is 0.75, making the 1.3 stroke about 1 pixel wide.
    painter.scale(size / 16.0, size / 16.0);
    QPen pen(color, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return pixmap;
}
}  // namespace

QPixmap SidebarSymbols::tableCells(int size, const QColor& color, qreal devicePixelRatio)
{
    return drawn(size, color, devicePixelRatio, [](QPainter& painter) {
        painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        painter.drawLine(QPointF(1.5, 6.2), QPointF(14.5, 6.2));
        painter.drawLine(QPointF(1.5, 9.8), QPointF(14.5, 9.8));
        painter.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        painter.drawLine(QPointF(10.3, 2.5), QPointF(10.3, 13.5));
    });
}

QPixmap SidebarSymbols::database(int size, const QColor& color, qreal devicePixelRatio)
{
    return drawn(size, color, devicePixelRatio, [](QPainter& painter) {
        painter.drawEllipse(QRectF(2.5, 1.5, 11, 4));
        QPainterPath body;
        body.moveTo(2.5, 3.5);
        body.lineTo(2.5, 12.5);
        // Angles run counter-clockwise from the right, so this goes from the left edge through the
        // bottom to the right edge. It starts at the path's current point, (2.5, 12.5), so no
        // extra line appears.
        body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
        body.lineTo(13.5, 3.5);
        painter.drawPath(body);
        QPainterPath middle;
        middle.moveTo(2.5, 8);
        middle.arcTo(QRectF(2.5, 6, 11, 4), 180, 180);
        painter.drawPath(middle);
    });
}

QPixmap SidebarSymbols::schemaGrid(int size, const QColor& color, qreal devicePixelRatio)
{
    return drawn(size, color, devicePixelRatio, [](QPainter& painter) {
        // Squares of side 5 cover 2 to 7 and 9 to 14, leaving a gap and margins of 2.
        for (const qreal x : {2.0, 9.0}) {
            for (const qreal y : {2.0, 9.0})
                painter.drawRoundedRect(QRectF(x, y, 5, 5), 1.2, 1.2);
        }
    });
}

QPixmap SidebarSymbols::checkmark(int size, const QColor& color, qreal devicePixelRatio)
{
    return drawn(size, color, devicePixelRatio, [](QPainter& painter) {
        painter.drawPolyline(QList<QPointF>{{3, 8.5}, {6.5, 12}, {13, 4}});
    });
}

QPixmap SidebarSymbols::chevronUpDown(int size, const QColor& color, qreal devicePixelRatio)
{
    return drawn(size, color, devicePixelRatio, [](QPainter& painter) {
        painter.drawPolyline(QList<QPointF>{{4.5, 6.5}, {8, 3}, {11.5, 6.5}});
        // Mirrors the upper chevron about the middle, y = 8: 6.5 becomes 9.5 and 3 becomes 13.
        painter.drawPolyline(QList<QPointF>{{4.5, 9.5}, {8, 13}, {11.5, 9.5}});
    });
}

}  // namespace vorn
