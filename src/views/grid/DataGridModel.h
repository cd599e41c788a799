#pragma once

#include "views/grid/DataGridEditState.h"
#include "database/QueryResult.h"
#include "database/ValueRenderer.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace vorn {

// The renderer for a column's type name: the driver's, or, for a grid with
// no session behind it, plain text.
using CellFormatter = std::function<ValueRenderer(const QString& columnType)>;

// The grid's model: the loaded rows of a result (shared, never copied), then
// the rows inserted locally, with the pending texts of an edit state over
// them. Cells are formatted through their column's renderer when asked for,
// never as a formatted copy of the page. It also carries the grid's edit
// steps, which write into the edit state.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // The dimmed text an empty field shows: "<NULL>", "<EMPTY>" or, in an
        // inserted row, "Default"; absent for other cells.
        PlaceholderRole = Qt::UserRole + 1,
        IsEditedRole,
        IsDeletedRole,
        IsNewRowRole,
    };

    // What a data cell shows, in one call, for painting.
    struct CellAppearance {
        QString text;
        bool isPlaceholder = false;
        bool isEdited = false;
        bool isDeleted = false;
        bool isNewRow = false;
    };

    static const QString nullText;
    static const QString emptyText;
    static const QString defaultText;

    explicit DataGridModel(QObject* parent = nullptr);

    // Not owned; it must outlive its use here or be replaced first.
    void setEditState(DataGridEditState* state);
    DataGridEditState* editState() const { return m_state; }
    void setResult(QueryResult result, CellFormatter formatter = {});
    const QueryResult& result() const { return m_result; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setRowOffset(int offset);
    int rowOffset() const { return m_rowOffset; }

    int loadedRowCount() const { return m_loadedRows; }
    bool isNewRow(int row) const { return row >= m_loadedRows; }
    // The loaded value as its renderer shows it, without pending texts.
    QString shownText(int row, int column) const;
    // What the cell shows: its pending text over its value, "Default" for an
    // inserted row's cell without one.
    QString displayText(int row, int column) const;
    CellAppearance appearance(int row, int column) const;
    // Not read-only, not deleted, and edits are accepted now.
    bool isEditable(int row) const;
    QString columnName(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited text: the edit step below.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The grid's edit steps. A loaded cell given exactly the text it shows
    // loses its pending text; any other text is stored.
    void editCell(CellEdit cell, const QString& text);
    // Set to NULL ("NULL") and Set to Empty (""): stored without comparing.
    void storeCellText(CellEdit cell, const QString& text);
    // The text Copy puts on the clipboard: the pending text, else the text
    // shown, with the NULL and empty placeholders as the empty text.
    QString copyText(CellEdit cell) const;
    // An inserted row is removed; a loaded row is marked deleted.
    void deleteRow(int row);
    // A new row after the last; its grid position, none while edits are
    // refused.
    std::optional<int> createNewRow();
    // Inserted rows among them are removed; the loaded ones are marked
    // deleted together, under one undo entry.
    void deleteRows(const QSet<int>& rows);

Q_SIGNALS:
    void cellEdited(vorn::CellEdit cell, const QString& text);
    void rowInserted(int row);
    void rowsDeleted(const QSet<int>& rows);

private:
    bool isCellIndex(const QModelIndex& index) const;
    void connectState();
    void syncRowCount();
    void onPendingTextChanged(CellEdit cell);
    void onDeletedRowsChanged(int firstRow, int lastRow);
    void onNewRowsChanged();
    void onStateCleared();
    void emitRowsChanged(int firstRow, int lastRow);

    QueryResult m_result;
    QList<ValueRenderer> m_renderers;
    QPointer<DataGridEditState> m_state;
    int m_loadedRows = 0;
    int m_rowCount = 0;
    int m_rowOffset = 0;
    bool m_readOnly = false;
};

}  // namespace vorn
