#pragma once

#include <QHeaderView>
#include <optional>

namespace vorn {

// The column header of the grids: titles in the interface font cut at the
// end with an ellipsis, a small arrow on the sorted column, and a double
// click within 10 pixels of a column's right edge asking to size that column
// to its contents.
class CustomTableHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit CustomTableHeaderView(QWidget* parent = nullptr);

    // Every column titled `column` shows the arrow.
    void setSortState(std::optional<QString> column, bool ascending);
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    // The application font, one size up.
    static QFont titleFont();
    // The column whose right edge lies within the reach of x, if any.
    int sectionWithRightEdgeNear(int x) const;

Q_SIGNALS:
    void autoSizeRequested(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintSortArrow(QPainter* painter, const QRect& rect, int textY, int textHeight) const;

    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
};

}  // namespace vorn
