#pragma once

#include "models/CellEdit.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <optional>

class QLineEdit;

namespace vorn {

class DataGridModel;

// Paints and edits the grid's data cells: the row background (deleted, new,
// selected, striped), the focused-cell frame, the orange mark of a pending
// edit, the value or its dimmed placeholder, and a line editor that keeps
// the end-of-edit rule.
class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Move { left,
                      right,
                      up,
                      down };

    // What a row's background shows, shared with the row-number column.
    struct RowLook {
        bool isDeleted = false;
        bool isNewRow = false;
        bool isSelected = false;
        bool isStriped = false;
    };

    explicit DataGridDelegate(DataGridModel* model, QObject* parent = nullptr);

    void setFocusedCell(std::optional<CellEdit> cell) { m_focusedCell = cell; }
    void setAlternatingRows(bool on) { m_alternatingRows = on; }
    bool alternatingRows() const { return m_alternatingRows; }
    // The focused cell's frame.
    void setAccentColor(const QColor& color) { m_accentColor = color; }
    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }

    // Paints a row's fill over the base colour and gives the colour it left
    // under the text.
    static QColor paintRowBackground(QPainter* painter, const QRect& rect, const RowLook& look,
                                     const QPalette& palette);
    static QColor stripeColor();
    static QColor secondaryTextColor(const QPalette& palette);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The end-of-edit rule: an unchanged text, or an empty field over a
    // placeholder, reports nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    // An arrow key ended the edit; the grid moves the focused cell.
    void moveRequested(vorn::DataGridDelegate::Move move);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::optional<Move> moveForKey(const QLineEdit* editor, int key) const;
    QColor focusFill() const;
    void paintFocusFrame(QPainter* painter, const QRect& rect) const;

    DataGridModel* m_model;
    QFont m_font;
    QFontMetrics m_metrics{QFont()};
    std::optional<CellEdit> m_focusedCell;
    bool m_alternatingRows = true;
    QColor m_accentColor;
};

}  // namespace vorn
