/*
 * Paints the rows of the table list from model roles and a Look set from outside. For each row,
 * paint reads the pending flags, gets the background from rowFill, then draws the icon and the
 * shortened name in a colour chosen to suit that background. The icon is cached between rows;
 * setLook drops it when its colour or size changes, and tableIcon makes it again on demand.
 * setLook does not notify the view, so its caller must ask for a layout or repaint.
 */
#include "views/sidebar/SidebarRowDelegate.h"

#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"
#include "views/sidebar/SidebarTableModel.h"

#include <QAbstractItemView>
#include <QPainter>

namespace vorn {

namespace {
const QColor pendingDropColor(222, 53, 46);
const QColor pendingTruncateColor(245, 146, 27);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The selection of a list that does not have the focus: the highlight
// faded towards the window colour.
QColor unemphasizedSelection(const QPalette& palette)
{
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor window = palette.color(QPalette::Window);
    // Two parts highlight to three parts window: channels of 50 and 240 give (100 + 720) / 5 =
    // 164.
    const auto mix = [](int a, int b) { return (2 * a + 3 * b) / 5; };
    return QColor(mix(highlight.red(), window.red()), mix(highlight.green(), window.green()),
                  mix(highlight.blue(), window.blue()));
}

bool isEmphasized(const QStyleOptionViewItem& option)
{
    // The option's widget may be null, in which case the row counts as not emphasized.
    return (option.state & QStyle::State_Active) && option.widget && option.widget->hasFocus();
}
}  // namespace

void SidebarRowDelegate::setLook(const Look& look)
{
    // Font and row height do not affect the icon, so changing them keeps the cached pixmap.
    if (look.accent != m_look.accent || look.iconSize != m_look.iconSize)
        m_tableIcon = QPixmap();
    m_look = look;
}

QColor SidebarRowDelegate::rowFill(const QPalette& palette, bool selected, bool emphasized, bool hasEdits,
                                   bool isPendingTruncate, bool isPendingDrop)
{
    // The order sets the priority: drop, truncate, selection, then other edits. A table marked for
    // both drop and truncate is red, and a selected table with edits shows the plain selection.
    // Pending rows show their selection by a stronger alpha, 0.5 instead of 0.3.
    if (isPendingDrop)
        return withAlpha(pendingDropColor, selected ? 0.5 : 0.3);
    if (isPendingTruncate)
        return withAlpha(pendingTruncateColor, selected ? 0.5 : 0.3);
    if (selected)
        return emphasized ? palette.color(QPalette::Active, QPalette::Highlight) : unemphasizedSelection(palette);
    if (hasEdits)
        return withAlpha(pendingTruncateColor, 0.2);
    return {};
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), m_look.rowHeight};
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool emphasized = isEmphasized(option);
    const bool isPendingTruncate = index.data(SidebarTableModel::isPendingTruncateRole).toBool();
    const bool isPendingDrop = index.data(SidebarTableModel::isPendingDropRole).toBool();
    const QColor fill = rowFill(option.palette, selected, emphasized,
                                index.data(SidebarTableModel::hasEditsRole).toBool(), isPendingTruncate,
                                isPendingDrop);
    painter->save();
    if (fill.isValid())
        painter->fillRect(option.rect, fill);

    // In a row 200 wide the content starts at 12 and is 176 wide; the name starts at 12 + 20 + 8 =
    // 40 and has 148 left.
    const QRect content = option.rect.adjusted(horizontalInset, 0, -horizontalInset, 0);
    const QRect iconColumn(content.left(), content.top(), iconColumnWidth, content.height());
    const QPixmap& icon = tableIcon(painter->device()->devicePixelRatioF());
    // The size in logical pixels: an 18 pixel icon at ratio 2 holds 36 device pixels but is laid
    // out as 18.
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(QPoint(), iconSize).translated(iconColumn.center() - QRect(QPoint(), iconSize).center()),
                        icon);

    const QRect nameRect = content.adjusted(iconColumnWidth + iconToNameSpacing, 0, 0, 0);
    // Pending fills replace the highlight, so the highlight's text colour is used only where the
    // highlight itself is painted.
    const bool onHighlight = selected && emphasized && !isPendingTruncate && !isPendingDrop;
    // The list lies on the sidebar's window colour.
    const QColor window = option.palette.color(QPalette::Window);
    const QColor background = fill.isValid() ? composited(fill, window) : window;
    painter->setPen(readableOn(option.palette.color(onHighlight ? QPalette::HighlightedText : QPalette::Text),
                               background));
    painter->setFont(m_look.font);
    const QString name = index.data(Qt::DisplayRole).toString();
    // The name is measured with the same font the painter uses, otherwise the shortened text could
    // miss the available width.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(m_look.font).elidedText(name, Qt::ElideMiddle, nameRect.width()));
    painter->restore();
}

const QPixmap& SidebarRowDelegate::tableIcon(qreal devicePixelRatio) const
{
    // The ratio is checked here because it can change without setLook, for instance when the
    // window moves to another screen. The cache holds one pixmap, and the returned reference is to
    // that member.
    if (m_tableIcon.isNull() || m_tableIcon.devicePixelRatio() != devicePixelRatio)
        m_tableIcon = SymbolPainter::pixmap(Symbol::sidebarTable, m_look.accent, m_look.iconSize, devicePixelRatio);
    return m_tableIcon;
}

}  // namespace vorn
