/*
 * Paints a Symbol into any rectangle and can wrap the result as a pixmap or an icon. icon() calls
 * pixmap() for two densities, pixmap() calls paint() on a transparent canvas, and paint() picks a
 * centred square and dispatches on the symbol. Some shapes are drawn on a 16 by 16 grid scaled to
 * that square; the others work out their geometry from its size, which lets them hold a minimum
 * line width or snap to pixels. The helpers change the painter freely, because paint() saves and
 * restores its state.
 */
#include "views/components/SymbolPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

void addSquare(QPainterPath& path)
{
    // The 1.5 margin leaves room for the outer half of the stroke within the 16 units.
    path.addRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
}

// The status bar's and the completion list's symbols on the grid.
QPainterPath gridPath(Symbol symbol)
{
    QPainterPath path;
    switch (symbol) {
    case Symbol::letterKSquare:
        // The square comes first, and each later moveTo() opens a new stroke that is not connected
        // to it.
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
        path.closeSubpath();
        path.moveTo(8, 6);
        path.lineTo(8, 9.5);
        path.moveTo(8, 11.5);
        // This very short segment becomes a dot through the pen's round caps.
        path.lineTo(8, 11.6);
        break;
    case Symbol::trash:
        path.moveTo(2.5, 4);
        path.lineTo(13.5, 4);
        path.moveTo(6, 4);
        path.lineTo(6, 2.5);
        path.lineTo(10, 2.5);
        path.lineTo(10, 4);
        // The bin's sides and bottom form one open stroke; the lid line drawn first closes it
        // visually at the top.
        path.moveTo(3.75, 4);
        path.lineTo(4.75, 14);
        path.lineTo(11.25, 14);
        path.lineTo(12.25, 4);
        path.moveTo(6.75, 6.5);
        path.lineTo(7, 11.5);
        path.moveTo(9.25, 6.5);
        path.lineTo(9, 11.5);
        break;
    // Symbols without a path here give an empty one, which draws nothing.
    default:
        break;
    }
    return path;
}

// Symbols on a 16 × 16 grid.
void paintGridSymbol(QPainter& painter, Symbol symbol)
{
    // Shapes made of separate primitives are drawn directly; the rest fall through to gridPath().
    switch (symbol) {
    case Symbol::sidebarTable:
        painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        painter.drawLine(QPointF(1.5, 6.2), QPointF(14.5, 6.2));
        painter.drawLine(QPointF(1.5, 9.8), QPointF(14.5, 9.8));
        painter.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        painter.drawLine(QPointF(10.3, 2.5), QPointF(10.3, 13.5));
        break;
    case Symbol::database: {
        painter.drawEllipse(QRectF(2.5, 1.5, 11, 4));
        QPainterPath body;
        body.moveTo(2.5, 3.5);
        body.lineTo(2.5, 12.5);
        // Angles run anticlockwise from three o'clock, so 180 plus a sweep of 180 goes from the
        // left edge through the bottom to the right. The arc's box is centred on y = 12.5, where
        // the left side ends, so the outline continues without a break.
        body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
        body.lineTo(13.5, 3.5);
        painter.drawPath(body);
        QPainterPath middle;
        middle.moveTo(2.5, 8);
        // The same lower half-ellipse, centred on y = 8, marks the ring halfway down the cylinder.
        middle.arcTo(QRectF(2.5, 6, 11, 4), 180, 180);
        painter.drawPath(middle);
        break;
    }
    case Symbol::schemaGrid:
        // Cells of 5 units at 2 and 9 cover 2 to 7 and 9 to 14, leaving a gap of 2 between them
        // and a margin of 2 around.
        for (const qreal x : {2.0, 9.0}) {
            for (const qreal y : {2.0, 9.0})
                painter.drawRoundedRect(QRectF(x, y, 5, 5), 1.2, 1.2);
        }
        break;
    case Symbol::checkmark:
        painter.drawPolyline(QList<QPointF>{{3, 8.5}, {6.5, 12}, {13, 4}});
        break;
    case Symbol::chevronUpDown:
        painter.drawPolyline(QList<QPointF>{{4.5, 6.5}, {8, 3}, {11.5, 6.5}});
        painter.drawPolyline(QList<QPointF>{{4.5, 9.5}, {8, 13}, {11.5, 9.5}});
        break;
    default:
        painter.drawPath(gridPath(symbol));
        break;
    }
}

// A symbol on the grid, drawn with a round pen of the given width.
void paintOnGrid(QPainter& painter, const QRectF& square, const QColor& color, qreal penWidth, Symbol symbol)
{
    // The translation must come before the scale, or the offset would be scaled too. For a square
    // of side 32, grid point (8, 8) lands 16 units from its corner.
    painter.translate(square.topLeft());
    painter.scale(square.width() / 16.0, square.height() / 16.0);
    // The pen width is in grid units and grows with the scale: 1.5 becomes 3 at side 32.
    painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this, a brush set by the caller would fill the closed shapes.
    painter.setBrush(Qt::NoBrush);
    paintGridSymbol(painter, symbol);
}

void paintMagnifyingGlass(QPainter& painter, const QRectF& square, const QColor& color)
{
    const qreal side = square.width();
    // The line is a ninth of the side but at least 1, so the glass stays visible when small: side
    // 18 gives 2, side 8 gives 1.
    QPen pen(color, std::max(1.0, side / 9), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF lens(square.left() + side * 0.1, square.top() + side * 0.1, side * 0.58, side * 0.58);
    painter.drawEllipse(lens);
    // The point where the lens's edge meets the diagonal, as a share of the side: centre 0.39 plus
    // radius 0.29 times cos 45° is about 0.595. The handle starts there, so it touches the ring
    // without entering it.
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
    // Half the bar's thickness, with a floor of 0.75: side 18 gives 1, so a bar 2 thick, and the
    // floor applies below side 13.5.
    const qreal arm = side * 0.2, halfWidth = std::max(0.75, side / 18);
    for (const qreal angle : {45.0, -45.0}) {
        QTransform turn;
        // QTransform applies the latest step to the points first, so the bar turns around its own
        // centre and is then moved to the circle's centre.
        turn.translate(centre.x(), centre.y()).rotate(angle);
        QPainterPath bar;
        bar.addRect(QRectF(-arm, -halfWidth, 2 * arm, 2 * halfWidth));
        // Uniting the two bars gives a single outline to cut away, with no overlap in the middle.
        cross = cross.united(turn.map(bar));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The cross is removed from the circle, not painted over it, so whatever lies behind shows
    // through.
    painter.drawPath(circle.subtracted(cross));
}

void paintPaletteTable(QPainter& painter, const QRectF& square, const QColor& color)
{
    const qreal side = square.width();
    const qreal lineWidth = std::max(1.0, side / 12);
    // The inset is larger at the top and bottom, which makes the table wider than it is high: side
    // 100 gives 84 by 68.
    const QRectF table = square.adjusted(side * 0.08, side * 0.16, -side * 0.08, -side * 0.16);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(table, side * 0.1, side * 0.1);
    // A header row and two columns.
    const qreal headerBottom = table.top() + table.height() / 3;
    // The top third is filled solid as the header.
    painter.fillRect(QRectF(table.left(), table.top(), table.width(), headerBottom - table.top()), color);
    // At two thirds of the height, this line splits the part below the header into two equal rows.
    painter.drawLine(QPointF(table.left(), table.top() + 2 * table.height() / 3),
                     QPointF(table.right(), table.top() + 2 * table.height() / 3));
    // The column line starts under the header, so the header reads as one piece.
    painter.drawLine(QPointF(table.center().x(), headerBottom), QPointF(table.center().x(), table.bottom()));
}

// A landscape frame inside the square, its lines on half pixels so they stay
// crisp at any size.
QRectF landscapeFrame(const QRectF& square)
{
    // Rounding both the height and the offset keeps the edges on whole pixels when the square
    // starts on one. Side 16 gives height 12 and offset 2, and the half-pixel inset then puts the
    // lines at 2.5 and 13.5.
    const double height = std::round(square.height() * 0.75);
    const QRectF frame(square.left(), square.top() + std::round((square.height() - height) / 2), square.width(), height);
    return frame.adjusted(0.5, 0.5, -0.5, -0.5);
}

void paintTerminal(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 5;
    painter.drawRoundedRect(frame, radius, radius);
    // All inner distances are in eighths of the frame's height, so the drawing keeps its
    // proportions at any size.
    const double unit = frame.height() / 8;
    const QPointF start(frame.left() + 2 * unit, frame.top() + 2.5 * unit);
    // The prompt mark runs right and down by 1.6 units, then back to the left, ending 3.2 units
    // below its start.
    painter.drawPolyline(QList<QPointF>{start, start + QPointF(1.6 * unit, 1.6 * unit), start + QPointF(0, 3.2 * unit)});
    // 5.7 is the mark's start at 2.5 plus its height of 3.2, so the cursor line sits level with
    // the mark's lower end.
    const double baseline = frame.top() + 5.7 * unit;
    painter.drawLine(QPointF(frame.left() + 4.6 * unit, baseline), QPointF(frame.left() + 7 * unit, baseline));
}

void paintTableTab(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 6;
    painter.drawRoundedRect(frame, radius, radius);
    const double rowHeight = frame.height() / 3;
    // Two inner lines make three rows; the frame supplies the outer edges.
    for (int row = 1; row < 3; ++row) {
        const double y = frame.top() + row * rowHeight;
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    }
    const double x = frame.left() + frame.width() / 3;
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
}

void paintPlusRectangle(QPainter& painter, const QRectF& frame)
{
    const double radius = frame.height() / 5;
    painter.drawRoundedRect(frame, radius, radius);
    const QPointF centre = frame.center();
    // A quarter of the height each way makes the plus half as high as the frame. Both arms use the
    // height, so they are equally long although the frame is wider.
    const double arm = frame.height() / 4;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

void paintTextDocument(QPainter& painter, const QRectF& square)
{
    // Snapped to whole pixels like landscapeFrame(), but upright: side 16 gives 11.52, rounded to
    // 12, and an offset of 2.
    const double width = std::round(square.width() * 0.72);
    const QRectF page = QRectF(square.left() + std::round((square.width() - width) / 2), square.top(), width,
                               square.height())
                            .adjusted(0.5, 0.5, -0.5, -0.5);
    const double fold = page.width() / 3;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    // The outline cuts the top right corner diagonally, and the polyline drawn after it adds the
    // folded flap.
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
        // The text lines sit at 45, 62 and 79 percent of the page height, clear of the fold, which
        // reaches down a third of the page's width.
        const double y = page.top() + page.height() * (0.45 + 0.17 * line);
        painter.drawLine(QPointF(page.left() + inset, y), QPointF(page.right() - inset, y));
    }
}

void paintTabSymbol(QPainter& painter, const QRectF& square, Symbol symbol, const QColor& color)
{
    // One twelfth of the side, but at least 1: side 24 gives 2, and side 12 or less gives 1.
    painter.setPen(QPen(color, std::max(1.0, square.height() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::queryTab:
        paintTerminal(painter, landscapeFrame(square));
        break;
    case Symbol::tableTab:
        paintTableTab(painter, landscapeFrame(square));
        break;
    case Symbol::newTableTab:
        paintPlusRectangle(painter, landscapeFrame(square));
        break;
    // From paint(), only queryLogTab arrives here. A new tab symbol added to that group would also
    // get the document unless it has its own case.
    default:
        paintTextDocument(painter, square);
        break;
    }
}

// Uses its own orange and white and takes no colour, so the colour passed to paint() has no effect
// on this symbol.
void paintFilledWarning(QPainter& painter, const QRectF& square)
{
    const QRectF area = square.adjusted(0.5, 1, -0.5, -0.5);
    QPainterPath triangle;
    triangle.moveTo(area.center().x(), area.top());
    triangle.lineTo(area.right(), area.bottom());
    triangle.lineTo(area.left(), area.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(255, 149, 0));

    const qreal x = area.center().x();
    // The mark is an eighth of the width, with a floor of 1.2 that keeps it legible at small
    // sizes.
    const qreal stroke = std::max<qreal>(1.2, area.width() / 8);
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, area.top() + area.height() * 0.38), QPointF(x, area.top() + area.height() * 0.68));
    // With a round-capped pen, a single point is drawn as a round dot as wide as the stroke.
    painter.drawPoint(QPointF(x, area.top() + area.height() * 0.84));
}

}  // namespace

void SymbolPainter::paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& color)
{
    // The largest square that fits is centred, so symbols are never stretched: a 40 by 16
    // rectangle gives side 16, starting 12 from the left.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Paired with restore() at the end. Without it, the translation, scale, pen and brush set by
    // the helpers would leak into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // There is no default case, so a compiler can warn when a new symbol is not handled here; at
    // run time such a symbol draws nothing.
    switch (symbol) {
    case Symbol::plus:
    case Symbol::chevronLeft:
    case Symbol::chevronRight:
    case Symbol::pageSizeLines:
    case Symbol::warningTriangle:
    case Symbol::letterKSquare:
    case Symbol::letterF:
    case Symbol::letterTSquare:
    case Symbol::tableCells:
    case Symbol::threeLines:
    case Symbol::trash:
        paintOnGrid(painter, square, color, 1.5, symbol);
        break;
    case Symbol::sidebarTable:
    case Symbol::database:
    case Symbol::schemaGrid:
    case Symbol::checkmark:
    case Symbol::chevronUpDown:
        // These shapes use a thinner pen than the group above; apart from that, both take the same
        // route.
        paintOnGrid(painter, square, color, 1.3, symbol);
        break;
    case Symbol::magnifyingGlass:
        paintMagnifyingGlass(painter, square, color);
        break;
    case Symbol::clearCircle:
        paintClearCircle(painter, square, color);
        break;
    case Symbol::paletteTable:
        paintPaletteTable(painter, square, color);
        break;
    case Symbol::queryTab:
    case Symbol::tableTab:
    case Symbol::newTableTab:
    case Symbol::queryLogTab:
        paintTabSymbol(painter, square, symbol, color);
        break;
    case Symbol::filledWarning:
        paintFilledWarning(painter, square);
        break;
    }
    painter.restore();
}

QPixmap SymbolPainter::pixmap(Symbol symbol, const QColor& color, int side, qreal devicePixelRatio)
{
    // The buffer is sized in device pixels, so side 16 at ratio 2 gives 32 by 32.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    // Set before the painter opens, so the drawing below can use logical coordinates from 0 to
    // side at any ratio.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The contents of a new pixmap are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, QRectF(0, 0, side, side), symbol, color);
    return pixmap;
}

QIcon SymbolPainter::icon(Symbol symbol, const QColor& color, int side)
{
    QIcon icon;
    // Both densities are drawn from the shapes and not resampled, so lines stay sharp on normal
    // and double-density screens.
    for (const qreal scale : {1.0, 2.0})
        icon.addPixmap(pixmap(symbol, color, side, scale));
    return icon;
}

}  // namespace vorn
