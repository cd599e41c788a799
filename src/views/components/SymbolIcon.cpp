/*
 * Turns a Symbol into a QIcon by stroking a vector path at two pixel densities. symbolPath()
 * describes each shape once in 16 by 16 units, and symbolIcon() scales the painter so that the
 * same path fits any requested size.
 */
#include "views/components/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vorn {

namespace {
void addSquare(QPainterPath& path)
{
    // An inset of 1.5 on each side (1.5 + 13 + 1.5 = 16) keeps the stroke's outer half inside the
    // grid.
    path.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
}

// Paths on a 16 × 16 grid.
QPainterPath symbolPath(Symbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case Symbol::letterKSquare:
        // The frame goes in first; each moveTo() after it starts a separate stroke, so the letter
        // is not joined to the square.
        addSquare(path);
        path.moveTo(6, 4.5);
        path.lineTo(6, 11.5);
        path.moveTo(10.5, 4.5);
        path.lineTo(6, 8.5);
        path.moveTo(7.5, 7.5);
        path.lineTo(10.5, 11.5);
        break;
    case Symbol::letterF:
        path.moveTo(12, 2.5);
        path.cubicTo(9, 1.5, 8, 3.5, 7.5, 6);
        path.lineTo(6, 12.5);
        path.cubicTo(5.5, 14.5, 4, 14.5, 3, 14);
        path.moveTo(5, 6.5);
        path.lineTo(11, 6.5);
        break;
    case Symbol::letterTSquare:
        addSquare(path);
        path.moveTo(5, 5);
        path.lineTo(11, 5);
        path.moveTo(8, 5);
        path.lineTo(8, 11.5);
        break;
    case Symbol::tableCells:
        path.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        path.moveTo(1.5, 6.5);
        path.lineTo(14.5, 6.5);
        path.moveTo(1.5, 10);
        path.lineTo(14.5, 10);
        path.moveTo(6, 6.5);
        path.lineTo(6, 13.5);
        path.moveTo(10, 6.5);
        path.lineTo(10, 13.5);
        break;
    case Symbol::threeLines:
        path.moveTo(2, 4.5);
        path.lineTo(14, 4.5);
        path.moveTo(2, 8);
        path.lineTo(14, 8);
        path.moveTo(2, 11.5);
        path.lineTo(14, 11.5);
        break;
    case Symbol::plus:
        path.moveTo(8, 3);
        path.lineTo(8, 13);
        path.moveTo(3, 8);
        path.lineTo(13, 8);
        break;
    case Symbol::chevronLeft:
        path.moveTo(10, 3);
        path.lineTo(5, 8);
        path.lineTo(10, 13);
        break;
    case Symbol::chevronRight:
        path.moveTo(6, 3);
        path.lineTo(11, 8);
        path.lineTo(6, 13);
        break;
    case Symbol::pageSizeLines:
        path.moveTo(2, 4.5);
        path.lineTo(14, 4.5);
        path.moveTo(4.5, 8);
        path.lineTo(11.5, 8);
        path.moveTo(6.5, 11.5);
        path.lineTo(9.5, 11.5);
        break;
    case Symbol::warningTriangle:
        path.moveTo(8, 1.5);
        path.lineTo(15, 14);
        path.lineTo(1, 14);
        // Closing the path gives the top corner a proper join instead of two loose line ends.
        path.closeSubpath();
        path.moveTo(8, 6);
        path.lineTo(8, 9.5);
        path.moveTo(8, 11.5);
        // A segment only 0.1 long shows as a dot, because the pen's round caps extend it on both
        // ends.
        path.lineTo(8, 11.6);
        break;
    }
    return path;
}
}  // namespace

QIcon symbolIcon(Symbol symbol, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        // For size 16 this makes pixmaps of 16 and 32 pixels; the icon can then pick the sharper
        // one on a high-density screen.
        QPixmap pixmap(QSize(size, size) * scale);
        // Must come before the painter is opened: from then on, coordinates are in logical units,
        // the same for both densities.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the grid to the icon: size 24 scales by 1.5, which also turns the pen of 1.5 into
        // 2.25.
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(symbolPath(symbol));
        // The painter is closed before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vorn
