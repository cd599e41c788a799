#pragma once

#include "views/structure/StructureGridPolicy.h"
#include "views/structure/StructureGridRules.h"

#include <QStringList>
#include <QTableView>
#include <optional>

namespace vorn {

class CustomTableHeaderView;
class KeyboardShortcutHandler;
class StructureGridDelegate;
class StructureGridModel;

// The table of the structure grids (columns, indexes, a new table's
// columns). It paints rows through its delegate by the policy, continues the
// striping below the last row, draws a line after the last column, offers
// the drop menu on a right click, edits ghost-row cells on one click, and
// turns keys, header clicks and double clicks below the rows into signals.
// It changes no item itself: its owner answers the signals.
//
// Keys act only while the table itself has the keyboard focus (never in a
// hidden tab, never inside a cell editor): Delete and Backspace (without
// Ctrl, Alt or Meta unless the policy allows them) ask to drop the selected
// rows, Ctrl+Z asks for undo.
class StructureTableView : public QTableView {
    Q_OBJECT

public:
    explicit StructureTableView(const StructureGridPolicy& policy, QWidget* parent = nullptr);

    void setGridModel(StructureGridModel* model);
    StructureGridModel* gridModel() const { return m_model; }
    StructureGridDelegate* gridDelegate() const { return m_delegate; }
    CustomTableHeaderView* columnHeader() const { return m_header; }
    const StructureGridPolicy& policy() const { return m_policy; }

    void setRowHeight(int height);
    void setGridFont(const QFont& font);
    void setAlternatingRows(bool on);
    // The sort key of each data column (table column 1 on).
    void setSortKeys(const QStringList& keys) { m_sortKeys = keys; }
    const QStringList& sortKeys() const { return m_sortKeys; }
    // The arrow on the sorted data column; "ordinal" and none show none.
    void setSortState(const std::optional<QString>& key, bool ascending);
    // Without drops the right click offers nothing.
    void setDropsAllowed(bool allowed) { m_dropsAllowed = allowed; }

    QList<int> selectedRowList() const;
    // Replaces the selection by these rows.
    void selectRowList(const QList<int>& rows);
    // Data column widths fitted to their titles (in the header font) and
    // cell texts (in the grid font).
    void fitColumnWidths(const QList<StructureGridRules::ColumnToFit>& dataColumns);
    // Starts editing the cell on the next turn of the event loop, when the
    // cell still exists then.
    void editLater(int row, int column);
    // Hands an open cell editor's text to the model and closes the editor.
    void finishEditing();

Q_SIGNALS:
    void sortRequested(const QString& key, bool ascending);
    // Chosen from the drop menu: the names fixed when the menu opened.
    void dropRequested(const QStringList& names);
    // Delete or Backspace: the selected rows, ascending.
    void deleteKeyPressed(const QList<int>& rows);
    void undoRequested();
    void emptyAreaDoubleClicked();
    // Return or Escape in a cell editor, after it ended.
    void editorReturnPressed();
    void editorEscapePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void onSectionClicked(int section);
    void paintBelowRows();

    const StructureGridPolicy& m_policy;
    StructureGridModel* m_model = nullptr;
    StructureGridDelegate* m_delegate;
    CustomTableHeaderView* m_header;
    KeyboardShortcutHandler* m_keys;
    QStringList m_sortKeys;
    std::optional<QString> m_sortKey;
    bool m_sortAscending = true;
    bool m_dropsAllowed = false;
    bool m_alternatingRows = true;
};

}  // namespace vorn
