#pragma once

#include "views/grid/DataGridDelegate.h"
#include "views/grid/DataGridModel.h"
#include "views/grid/RowRanges.h"
#include "database/SortDirection.h"

#include <QHash>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace vorn {

class CustomTableHeaderView;
class KeyboardShortcutHandler;
class RowNumberHeaderView;
class TextWidthMeter;

// The result grid of table tabs (editable) and query tabs (read-only).
// Inputs: a result with the renderer of each column, the tab's edit state,
// the wanted selection, the sort state and the remembered column widths.
// Outputs: edits written into the edit state (and announced by cellEdited,
// rowInserted, rowsDeleted), rowSelectionChanged, sortRequested,
// columnWidthsChanged, and the select-all and undo actions of its keys.
// Row numbers are the vertical header. The focused cell lies in a selected
// row: the row clicked, or the end of a drag; several rows selected by
// modified clicks have none.
class DataGridView : public QTableView {
    Q_OBJECT

public:
    explicit DataGridView(QWidget* parent = nullptr);
    ~DataGridView() override;

    DataGridModel* gridModel() const { return m_model; }
    CustomTableHeaderView* columnHeader() const { return m_columnHeader; }

    // Not owned; without one the grid keeps a state of its own.
    void setEditState(DataGridEditState* state);
    DataGridEditState* editState() const { return m_model->editState(); }
    // A new page or statement result. Without a formatter cells show as
    // plain text.
    void setResult(QueryResult result, CellFormatter formatter = {});
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_model->isReadOnly(); }
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Takes the open cell editor's text as the cell's edit and closes it.
    void finishEditing();
    // Rows before this page, for the row numbers.
    void setRowOffset(int offset);
    // What the header shows as sorted; the owner decides after sortRequested.
    void setSortState(std::optional<QString> column, SortDirection direction);

    // The widths the user chose, by column name, kept by the owner. Other
    // columns are fitted to each new result.
    void setColumnWidths(const QHash<QString, int>& widths);
    const QHash<QString, int>& columnWidths() const { return m_columnWidths; }

    // The owner's selection, shown without being reported back.
    void setSelection(const RowRanges& rows, std::optional<CellEdit> focusedCell);
    RowRanges selectedRows() const;
    std::optional<CellEdit> selectedCell() const { return m_focusedCell; }

    // Ctrl+A (selectAllRows() unless replaced) and Ctrl+Z (nothing unless
    // set); an empty action turns the key off in the grid.
    void setOnSelectAll(std::function<void()> action);
    void setOnUndo(std::function<void()> action);

    // What the grid's keys and menu do, callable by its owner too.
    // Every row selected and the first cell focused.
    void selectAllRows();
    void deleteSelectedRows();
    void createNewRow();
    void setCellToNull(CellEdit cell);
    void setCellToEmpty(CellEdit cell);
    void copyCell(CellEdit cell) const;
    void deleteRow(int row);
    // Sizes a column to its header and every loaded value (at most 800).
    void autoSizeColumn(int column);

    // The context menu of a point in the viewport; none outside the cells.
    std::unique_ptr<QMenu> contextMenuAt(const QPoint& viewportPosition);

public Q_SLOTS:
    // Takes the keyboard focus, as after a pick in the table palette.
    void focusTableViewRequested();

Q_SIGNALS:
    void cellEdited(vorn::CellEdit cell, const QString& text);
    void rowInserted(int row);
    void rowsDeleted(const QSet<int>& rows);
    void rowSelectionChanged(const vorn::RowRanges& rows, std::optional<vorn::CellEdit> focusedCell);
    void sortRequested(const QString& column);
    void columnWidthsChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    enum class Report { now,
                        later,
                        never };

    void applySettings();
    void connectModel();
    void selectRows(const RowRanges& rows);
    void setFocusedCell(std::optional<CellEdit> cell);
    void applySelection(const RowRanges& rows, std::optional<CellEdit> cell, Report report);
    void report(Report report);
    void onSelectionModelChanged();
    void onHeaderClicked(int section);
    void onSectionResized(int section, int oldSize, int newSize);
    void moveFocus(DataGridDelegate::Move move);
    void startEditing(CellEdit cell);
    bool isCellOnScreen(CellEdit cell) const;
    void dragTo(int viewportY);
    void paintPlaceholderRows(QPainter* painter) const;
    void paintRightBorder(QPainter* painter) const;

    // Column widths: the user's where chosen, else fitted to each result.
    void applyColumnWidths(const QList<int>& previousWidths);
    void fitColumnsToResult();
    int measuredWidth(TextWidthMeter& cells, TextWidthMeter& titles, int column, int rowLimit, int highest) const;
    void setColumnWidth(int column, int width);
    void rememberWidth(int column, int width);

    DataGridModel* m_model;
    DataGridDelegate* m_delegate;
    CustomTableHeaderView* m_columnHeader;
    RowNumberHeaderView* m_rowHeader;
    KeyboardShortcutHandler* m_keys;
    std::function<void()> m_onSelectAll;
    std::function<void()> m_onUndo;

    std::optional<CellEdit> m_focusedCell;
    QHash<QString, int> m_columnWidths;
    bool m_applyingWidths = false;
    bool m_syncingSelection = false;
    bool m_showAlternatingRows = true;
    int m_rowHeight = 36;
    int m_lastClickedColumn = -1;
    int m_dragStartRow = -1;
    int m_dragLastRow = -1;
    bool m_pressWentToBase = false;
};

}  // namespace vorn
