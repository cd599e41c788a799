#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace vorn {

// Draws the palette's rows: a table symbol and the table name, its matched
// characters semibold in the highlight colour; the selected row on the
// highlight colour in the highlighted-text colour. Rows have no hover look.
class CommandPaletteRow : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The interface font; its weight is replaced by regular and semibold.
    void setFont(const QFont& font);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 10;
    static constexpr int spacing = 12;
    static constexpr int symbolWidth = 20;

private:
    void paintName(QPainter& painter, const QRect& rect, const QString& name, const QList<qint64>& matchedIndices,
                   const QColor& matchedColor, const QColor& otherColor) const;

    QFont m_regular;
    QFont m_semibold;
};

}  // namespace vorn
