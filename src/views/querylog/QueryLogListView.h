#pragma once

#include <QAbstractItemView>
#include <deque>

namespace vorn {

class QueryLogEntryDelegate;

// A list of rows of varying height that measures each row once, when it
// arrives, and keeps the running sums of the heights: a row added at the
// top or dropped at the end costs one measurement, never a layout of every
// row. The sums run from the oldest row (the last) upwards, so adding at
// the top appends and dropping at the end pops from the front.
//
// The offset stays where the user left it while rows come and go.
// Rows are selected by click, Shift, Ctrl and Ctrl+A; Ctrl+C and the
// context menu's Copy put the selected rows on the clipboard as text.
class QueryLogListView : public QAbstractItemView {
    Q_OBJECT

public:
    QueryLogListView(QueryLogEntryDelegate& delegate, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    qint64 contentHeight() const;
    // The selected rows' text, top to bottom, a blank line between rows.
    QString selectedText() const;
    void copySelection() const;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int rowCount() const { return int(m_sums.size()); }
    // Content coordinates of a row's top and bottom edge.
    qint64 rowTop(int row) const;
    qint64 rowBottom(int row) const;
    int rowAt(qint64 y) const;
    int measure(int row) const;
    void measureAll();
    void rowsRemoved(const QModelIndex& parent, int start, int end);

    QueryLogEntryDelegate& m_delegate;
    // m_sums[i]: the heights of the rows from the oldest up to the row
    // rowCount() - 1 - i, plus m_base (what the rows dropped summed to).
    std::deque<qint64> m_sums;
    qint64 m_base = 0;
    int m_measuredWidth = -1;
    bool m_measureAfterRemoval = false;
    QMetaObject::Connection m_rowsRemoved;
};

}  // namespace vorn
