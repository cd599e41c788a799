#pragma once

#include "models/CellEdit.h"
#include "models/UndoAction.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace vorn {

// The local edits of one grid: pending texts per cell, the cells whose first
// edit was recorded, loaded rows marked deleted, rows inserted locally and the
// undo list. The tab that shows the grid owns it and watches its signals; the
// grid changes it only through these functions. Rows are grid positions:
// loaded rows first, then the inserted rows, which are kept dense.
class DataGridEditState : public QObject {
    Q_OBJECT

public:
    // One optional text per result column; absent means the column default.
    using NewRow = QList<std::optional<QString>>;

    explicit DataGridEditState(QObject* parent = nullptr);

    const QHash<CellEdit, QString>& editBuffer() const { return m_editBuffer; }
    const QList<CellEdit>& editHistory() const { return m_editHistory; }
    const QSet<int>& deletedRows() const { return m_deletedRows; }
    const QList<UndoAction>& undoHistory() const { return m_undoHistory; }
    const QMap<int, NewRow>& newRows() const { return m_newRows; }
    bool hasUnsavedChanges() const;

    // While false (a commit of the session runs) every edit is refused, so
    // that the edits being committed stay as they were sent.
    bool acceptsEdits() const { return m_acceptsEdits; }
    void setAcceptsEdits(bool accepts) { m_acceptsEdits = accepts; }

    std::optional<QString> pendingText(CellEdit cell) const;
    bool isNewRow(int row) const { return m_newRows.contains(row); }
    bool isDeleted(int row) const { return m_deletedRows.contains(row); }

    // Stores the cell's text, and records the cell's first edit (history
    // entry and undo entry) unless it was recorded before.
    void storeText(CellEdit cell, const QString& text);
    // Drops the cell's pending text and its first history entry; the undo
    // entry stays.
    void dropText(CellEdit cell);
    // Marks loaded rows deleted under one undo entry.
    void markDeleted(const QSet<int>& rows);
    // Adds an inserted row at this grid position with no values, and its
    // undo entry; false when edits are refused.
    bool appendNewRow(int row, int columnCount);
    // Removes inserted rows with their pending texts, history and undo
    // entries; later inserted rows move up, so the rows stay dense.
    void removeNewRows(const QSet<int>& rows);

    // Takes back the newest undo entry: a cell loses its pending text
    // entirely, rows deleted together are unmarked together, an inserted row
    // goes away.
    void undoLastChange();
    // Everything emptied: the owner's discard, and after a commit.
    void clear();
    // Forgets what a commit carried out: the pending texts, marks and undo
    // entries of these loaded rows, and these inserted rows.
    void dropRows(const QSet<int>& loadedRows, const QSet<int>& newRows);

Q_SIGNALS:
    void pendingTextChanged(vorn::CellEdit cell);
    // Rows between first and last (inclusive) changed their deleted mark.
    void deletedRowsChanged(int firstRow, int lastRow);
    // Inserted rows were added or removed, or moved with their texts.
    void newRowsChanged();
    void undoHistoryChanged();
    // Everything was emptied at once.
    void cleared();
    // After every change of the edit buffer, the deleted rows or the new rows.
    void changed();

private:
    void recordFirstEdit(CellEdit cell);
    void removeOneNewRow(int row);
    void removeNewRowsUnchecked(const QSet<int>& rows);
    void unmarkDeleted(const QSet<int>& rows);
    void dropLoadedRows(const QSet<int>& rows);

    QHash<CellEdit, QString> m_editBuffer;
    QList<CellEdit> m_editHistory;
    QSet<int> m_deletedRows;
    QList<UndoAction> m_undoHistory;
    QMap<int, NewRow> m_newRows;
    bool m_acceptsEdits = true;
};

}  // namespace vorn
