/*
 * Draws a row in two passes: the style paints everything but the text, then the name is drawn on
 * top, inset and shortened to fit. sizeHint reserves the same inset that paint uses, so the two
 * must change together.
 */
#include "SidebarRowDelegate.h"

#include <QApplication>
#include <QPainter>

namespace vorn {

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A hint of 80 by 16 with a padding of 4 becomes 104 by 24.
    return {size.width() + 2 * horizontalInset, size.height() + 2 * m_verticalPadding};
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QStyle* style = row.widget ? row.widget->style() : QApplication::style();
    // The selection spans the row; the name sits inset within it.
    const QString text = std::exchange(row.text, QString());
    // The text was emptied above; otherwise the style would draw the name a second time, without
    // the inset.
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);
    const QPalette::ColorRole role = (row.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // A row 200 pixels wide leaves 176 for the name; a longer one loses its middle.
    style->drawItemText(painter, row.rect.adjusted(horizontalInset, 0, -horizontalInset, 0),
                        Qt::AlignLeft | Qt::AlignVCenter, row.palette, row.state & QStyle::State_Enabled,
                        row.fontMetrics.elidedText(text, Qt::ElideMiddle, row.rect.width() - 2 * horizontalInset), role);
}

}  // namespace vorn
