#pragma once

#include "AddColumnEdit.h"
#include "AlterColumnEdit.h"
#include "AlterIndexEdit.h"
#include "ColumnAlteration.h"
#include "CreateIndexEdit.h"
#include "CreateTableEdit.h"
#include "DatabaseEdit.h"
#include "DropColumnEdit.h"
#include "DropIndexEdit.h"
#include "DropTableEdit.h"
#include "EditStatement.h"
#include "EditValue.h"
#include "IndexAlteration.h"
#include "PendingEditList.h"
#include "RenameTableEdit.h"
#include "RowIdentifier.h"
#include "TruncateTableEdit.h"
#include "database/ColumnInfo.h"
#include "database/IndexInfo.h"
#include "sql/SqlDialect.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace vorn {

class DatabaseDriver;

// The pending changes of one database window: row edits of the table tabs and
// structure edits of the editors and the sidebar, in the order they were
// made. Merges repeated edits of one row into one update, keeps one delete per
// row, folds the changes of one column or index into one alteration edit,
// undoes the latest edit and summarises itself. Lives on the GUI thread; each
// change signal comes after its change.
class EditBuffer : public QObject {
    Q_OBJECT

public:
    explicit EditBuffer(QObject* parent = nullptr);

    // The pending edits, oldest first.
    const QList<DatabaseEditPtr>& pendingEdits() const { return m_pending.edits(); }
    // The edits that undo() took back, most recent last. Nothing puts them back.
    const QList<DatabaseEditPtr>& redoStack() const { return m_redoStack; }
    bool isCommitted() const { return m_isCommitted; }

    bool hasChanges() const { return !m_pending.isEmpty(); }
    int changeCount() const { return int(m_pending.size()); }
    // The number of distinct tables that pending edits name.
    int tableCount() const { return int(m_pending.tableCount()); }
    // "No changes", "1 change in 1 table", "3 changes in 2 tables", "2 changes".
    QString changeSummary() const;

    // The columns of a table's latest page; they type the values of its edits.
    // The table becomes the one the single-table operations work on.
    void registerTableSchema(const QString& tableName, const QList<ColumnInfo>& columns);
    QList<ColumnInfo> getPrimaryKeyColumns(const QString& tableName) const;
    // The registered type of a table's column, "text" when it is not known.
    QString columnType(const QString& tableName, const QString& column) const;
    // The table registered last.
    const std::optional<QString>& legacyTableName() const { return m_legacyTableName; }

    // Holds back the change signals until it ends, so that many changes in a
    // row are announced once. Batches may nest.
    class ChangeBatch {
    public:
        explicit ChangeBatch(EditBuffer& buffer);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        EditBuffer& m_buffer;
    };

    void addEdit(DatabaseEditPtr edit);
    // Records a cell's new value: merged into the row's pending update, or a
    // new update. The row as first edited stays its original. Gives the id
    // of the row's update.
    QUuid editCell(const QString& tableName, const std::optional<QString>& schema, const RowIdentifier& rowIdentifier,
                   const QString& column, const EditValue& newValue, const RowMap& originalRow);
    // Drops the row's pending updates and records one delete for it. Gives
    // the id of the row's delete.
    QUuid deleteRow(const QString& tableName, const std::optional<QString>& schema, const RowIdentifier& rowIdentifier,
                    const RowMap& originalRow);

    void createTable(std::shared_ptr<const CreateTableEdit> edit);
    void removeCreateTable(const QUuid& id);
    // A drop replaces the pending truncates of the table.
    void dropTable(std::shared_ptr<const DropTableEdit> edit);
    void truncateTable(std::shared_ptr<const TruncateTableEdit> edit);
    void renameTable(std::shared_ptr<const RenameTableEdit> edit);
    void addColumn(std::shared_ptr<const AddColumnEdit> edit);
    void dropColumn(std::shared_ptr<const DropColumnEdit> edit);
    void createIndex(std::shared_ptr<const CreateIndexEdit> edit);
    void dropIndex(std::shared_ptr<const DropIndexEdit> edit);

    // Takes back the last pending edit onto the redo stack.
    void undo();

    bool hasEditsForTable(const QString& tableName) const;
    bool isTablePendingTruncate(const QString& tableName) const;
    bool isTablePendingDrop(const QString& tableName) const;

    bool isIndexPendingDrop(const QString& indexName, const QString& tableName) const;
    QSet<QString> getPendingIndexDrops(const QString& tableName) const;
    void removeIndexDrop(const QString& indexName, const QString& tableName);
    bool isColumnPendingDrop(const QString& columnName, const QString& tableName) const;
    QSet<QString> getPendingColumnDrops(const QString& tableName) const;
    void removeColumnDrop(const QString& columnName, const QString& tableName);

    QHash<QString, QList<ColumnAlteration>> getPendingColumnAlterations(const QString& tableName) const;
    // Folds the alteration into the column's one pending alteration edit; a
    // change back to the original column takes the pending change back.
    void alterColumn(const QString& tableName, const std::optional<QString>& schema, const QString& columnName,
                     const ColumnAlteration& alteration, const std::optional<ColumnInfo>& originalColumn);
    void removeColumnAlterations(const QString& columnName, const QString& tableName);
    QHash<QString, QList<IndexAlteration>> getPendingIndexAlterations(const QString& tableName) const;
    void alterIndex(const QString& tableName, const std::optional<QString>& schema, const QString& indexName,
                    const IndexAlteration& alteration, const std::optional<IndexInfo>& originalIndex);
    void removeIndexAlterations(const QString& indexName, const QString& tableName);

    // The new name of the table's latest pending rename.
    std::optional<QString> getPendingRenames(const QString& tableName) const;
    void removePendingRename(const QString& tableName);
    // Old table name to new name; a later rename of a name wins.
    QHash<QString, QString> getAllPendingRenames() const;

    // Empties the pending edits, the redo stack and the original rows, and
    // resets isCommitted. Registered columns stay.
    void clear();
    void markAsCommitted();
    void clearIfCommitted();
    // Removes every edit of the table, row and structure edits alike.
    void clearChangesForTable(const QString& tableName);
    // Removes the table's row edits and keeps its structure edits.
    void clearRowEditsForTable(const QString& tableName);
    // Removes exactly the edits with these ids.
    void removeEdits(const QSet<QUuid>& ids);
    // Removes the edits a commit carried out, and tells editsCommitted().
    void removeCommittedEdits(const QSet<QUuid>& ids);
    // Asks every source that holds changes back (a grid's open cell editor,
    // a tab that mirrors its local edits later) to put them here now; a
    // commit calls it before it reads the pending edits.
    void requestPendingEdits();

    // Row edits of the registered table, with values typed from text by its
    // registered columns. They do nothing while no table is registered.
    void editCell(const RowIdentifier& rowIdentifier, const QString& column, const QString& newValue,
                  const RowMap& originalRow);
    void deleteRow(const RowIdentifier& rowIdentifier, const RowMap& originalRow);
    // A new empty insert; its id, which matches nothing when no table is registered.
    QUuid insertRow();
    // Sets a value of a pending insert, typed by the columns of the insert's table.
    void editNewRowCell(const QUuid& rowID, const QString& column, const QString& value);

    // The statements of the pending edits in pending order, in the generic
    // form the table tab shows and commits, written for the dialect of the
    // connection. Fails with DatabaseError::unsupportedOperation when an edit
    // cannot be carried out on that database.
    QList<EditStatements> generateSQL(SqlDialect dialect) const;
    // The statements through the driver's DatabaseEditExecutor: structure
    // edits first, each edit's statements as a list of their own.
    QList<EditStatements> generateSQL(const DatabaseDriver& driver) const;

signals:
    void pendingEditsChanged();
    void redoStackChanged();
    void isCommittedChanged();
    // After any of the above.
    void changed();
    // These edits were carried out and have left the buffer.
    void editsCommitted(const QSet<QUuid>& ids);
    void pendingEditsRequested();

private:
    using Position = PendingEditList::Position;
    // Original rows are kept per table, then per schema (absent or given).
    using SchemaKey = std::pair<bool, QString>;
    using OriginalRows = QHash<RowIdentifier, RowMap>;

    struct Unannounced {
        bool pendingEdits = false;
        bool redoStack = false;
        bool isCommitted = false;
    };

    static SchemaKey schemaKey(const std::optional<QString>& schema);
    EditValue loadedValue(const RowMap& row, const QString& tableName, const QString& column) const;

    void append(DatabaseEditPtr edit);
    void replace(Position position, DatabaseEditPtr edit);
    void removeAll(const std::vector<Position>& positions);
    template <class Edit, class Matches>
    void removeOfTable(const QString& tableName, Matches matches);
    template <class Edit, class Alteration, class Original>
    void coalesceAlteration(DatabaseEdit::Kind kind, const QString& tableName, const std::optional<QString>& schema,
                            const QString& name, const Alteration& alteration, const std::optional<Original>& loaded);
    template <class Edit, class Matches>
    bool anyOfTable(const QString& tableName, Matches matches) const;
    void emptyRedoStack();
    void forgetOriginalRows(const QString& tableName);
    void announce();

    PendingEditList m_pending;
    QList<DatabaseEditPtr> m_redoStack;
    QHash<QString, QHash<SchemaKey, OriginalRows>> m_originalRows;
    bool m_isCommitted = false;
    QHash<QString, QList<ColumnInfo>> m_tableSchemas;
    // Per table, each column name's type (of the first column of that name).
    QHash<QString, QHash<QString, QString>> m_columnTypes;
    std::optional<QString> m_legacyTableName;
    Unannounced m_unannounced;
    int m_batchDepth = 0;
};

}  // namespace vorn
