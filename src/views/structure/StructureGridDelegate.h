#pragma once

#include "views/structure/StructureGridPolicy.h"

#include <QFont>
#include <QStyledItemDelegate>

namespace vorn {

// Paints and edits the cells of a structure grid: the row background by the
// row's mark (in the policy's order), the selection or the stripe; values in
// orange while they are pending changes, every text made readable on what
// lies under it; row numbers dimmed and centred;
// text editors and editable type boxes. Return (not the keypad's Enter)
// first ends the editor as Tab would and then announces itself; Escape
// closes the editor without taking its text.
class StructureGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit StructureGridDelegate(const StructureGridPolicy& policy, QObject* parent = nullptr);

    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }
    void setAlternatingRows(bool on) { m_alternatingRows = on; }
    // Escape only announces itself and leaves the editor open (the index
    // grid: Escape closes the new-index entry, not the cell being edited).
    void setEscapeKeepsEditor(bool keeps) { m_escapeKeepsEditor = keeps; }

    static QColor stripeColor();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Fills an editor once: a rebuild of the grid while the user types never
    // takes their text away.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void returnPressed();
    void escapePressed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Gives the opaque colour that lies under the cell's text.
    QColor paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintCheck(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QColor& under) const;
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& under) const;

    const StructureGridPolicy& m_policy;
    QFont m_font;
    bool m_alternatingRows = true;
    bool m_escapeKeepsEditor = false;
};

}  // namespace vorn
