#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// Paints the rows of the connection list: a group header with its
// disclosure chevron, or a connection with its icon, name, label and
// shortcut badge.
class ConnectionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int headerHeight = 28;
    static constexpr int rowHeight = 40;
    static constexpr int iconSize = 24;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintConnection(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace vorn
