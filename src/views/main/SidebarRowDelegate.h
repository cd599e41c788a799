#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// Rows of the sidebar's table list: the name inset from the left edge, with
// the settings' vertical padding above and below.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setVerticalPadding(int pixels) { m_verticalPadding = pixels; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr int horizontalInset = 12;
    int m_verticalPadding = 0;
};

}  // namespace vorn
