/*
 * Paints each column's title and sort arrow itself, leaving only the section's background to the
 * style, and turns a double click near a right edge into autoSizeRequested(). The sorted column is
 * remembered by title and compared while painting, so setSortState() has only to store its values
 * and repaint. The class neither sorts rows nor resizes columns on its own; it shows a state it is
 * given and reports a request.
 */
#include "views/grid/CustomTableHeaderView.h"

#include "utilities/StandardOutput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace vorn {

namespace {

constexpr int titleInset = 12;
constexpr int arrowSize = 10;
constexpr int arrowRightInset = 18;
constexpr int autoSizeReach = 10;

}  // namespace

CustomTableHeaderView::CustomTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setFont(titleFont());
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// A font sized in points reports a pixel size of -1, so the step is made in whichever unit the
// application font uses.
QFont CustomTableHeaderView::titleFont()
{
    QFont font = QApplication::font();
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + 1);
    else
        font.setPointSizeF(font.pointSizeF() + 1);
    return font;
}

void CustomTableHeaderView::setSortState(std::optional<QString> column, bool ascending)
{
    if (m_sortColumn == column && m_sortAscending == ascending)
        return;
    m_sortColumn = std::move(column);
    m_sortAscending = ascending;
    // Sections are painted on the viewport, so it is the viewport that needs the update.
    viewport()->update();
}

void CustomTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // The style gets neither text nor indicator, so the title and arrow drawn below are the only
    // ones.
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const bool sorted = m_sortColumn && *m_sortColumn == title;
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    // In a section 100 pixels wide the title gets 76, or 58 beside an arrow. Very narrow sections
    // are held at 0 instead of going negative.
    const int textWidth = std::max(0, rect.width() - 2 * titleInset - (sorted ? arrowRightInset : 0));
    const int textHeight = metrics.height();
    const int textY = rect.y() + (rect.height() - textHeight) / 2;
    painter->setFont(font);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(QRect(rect.x() + titleInset, textY, textWidth, textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(title, Qt::ElideRight, textWidth));
    if (sorted)
        paintSortArrow(painter, rect, textY, textHeight);
    painter->restore();
}

void CustomTableHeaderView::paintSortArrow(QPainter* painter, const QRect& rect, int textY, int textHeight) const
{
    // The box starts 18 pixels before the right edge and is 10 wide, which leaves 8 pixels free
    // after the arrow.
    const QRectF box(rect.x() + rect.width() - arrowRightInset, textY + (textHeight - arrowSize) / 2.0, arrowSize,
                     arrowSize);
    QPolygonF triangle;
    // The tip points up for ascending order and down for descending.
    if (m_sortAscending)
        triangle << QPointF(box.center().x(), box.top() + 1) << QPointF(box.right(), box.bottom() - 1)
                 << QPointF(box.left(), box.bottom() - 1);
    else
        triangle << QPointF(box.left(), box.top() + 1) << QPointF(box.right(), box.top() + 1)
                 << QPointF(box.center().x(), box.bottom() - 1);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::Active, QPalette::PlaceholderText));
    painter->drawPolygon(triangle);
}

int CustomTableHeaderView::sectionWithRightEdgeNear(int x) const
{
    // An edge at 200 answers for x from 191 to 209. Where two edges are both in reach, the column
    // earlier in visual order wins.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        // A hidden column has no edge on screen, so it must not be the answer.
        if (isSectionHidden(logical))
            continue;
        const int rightEdge = sectionViewportPosition(logical) + sectionSize(logical);
        if (std::abs(rightEdge - x) < autoSizeReach)
            return logical;
    }
    return -1;
}

void CustomTableHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    printLine(QStringLiteral("Double-click detected in header at (%1, %2)")
                  .arg(QString::number(point.x()), QString::number(point.y())));
    const int section = sectionWithRightEdgeNear(point.toPoint().x());
    // Double clicks away from an edge keep the base class's handling; those near one are consumed
    // here and never reach it.
    if (section < 0) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
    printLine(QStringLiteral("Auto-sizing column %1").arg(section));
    Q_EMIT autoSizeRequested(section);
    event->accept();
}

}  // namespace vorn
