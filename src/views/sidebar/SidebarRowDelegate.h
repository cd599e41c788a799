#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace vorn {

// Rows of the sidebar's table list: a table icon in the accent colour and
// the name, truncated in the middle, over a background that shows the
// table's pending state (red for a drop, orange for a truncate, a lighter
// orange for other edits) in place of the plain selection colour.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        int rowHeight = 30;
        int iconSize = 18;
        QColor accent;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void setLook(const Look& look);
    const Look& look() const { return m_look; }

    // The fill of a row in that state; none (invalid) for a plain row that
    // is not selected. Emphasis: the list has the focus in the active window.
    static QColor rowFill(const QPalette& palette, bool selected, bool emphasized, bool hasEdits,
                          bool isPendingTruncate, bool isPendingDrop);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr int horizontalInset = 12;
    static constexpr int iconColumnWidth = 20;
    static constexpr int iconToNameSpacing = 8;

    const QPixmap& tableIcon(qreal devicePixelRatio) const;

    Look m_look;
    mutable QPixmap m_tableIcon;
};

}  // namespace vorn
