#pragma once

#include <QHeaderView>

namespace vorn {

class DataGridModel;

// The grid's row-number column: the vertical header, drawn as part of each
// row (the row's background, the number right-aligned in secondary text).
class RowNumberHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit RowNumberHeaderView(DataGridModel* model, QWidget* parent = nullptr);

    void setRowFont(const QFont& font);
    const QFont& rowFont() const { return m_font; }
    void setAlternatingRows(bool on);

    // 50 pixels, wider (up to 80) for long row numbers.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DataGridModel* m_model;
    QFont m_font;
    bool m_alternatingRows = true;
};

}  // namespace vorn
