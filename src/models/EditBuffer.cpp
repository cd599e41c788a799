/*
 * Keeps the edits waiting to be committed and turns them into SQL on request. Operations reach the
 * pending list through append, replace and removeAll, which only set flags in m_unannounced;
 * announce() then emits the matching signals, or holds them while a ChangeBatch is open. Cell
 * changes merge into one update per row, and alterations merge into one edit per column or index.
 * Original rows are recorded beside the list so that an update keeps the values first loaded.
 * Tables should be registered before text is typed into their cells, because unregistered columns
 * count as "text".
 */
#include "EditBuffer.h"

#include "DeleteRowEdit.h"
#include "GenericEditSql.h"
#include "InsertRowEdit.h"
#include "InsertRowEditWithID.h"
#include "UpdateRowEdit.h"
#include "database/DatabaseDriver.h"
#include "models/DatabaseEditExecutor.h"

#include <QStringList>
#include <memory>

namespace vorn {

namespace {

using Kind = DatabaseEdit::Kind;
using Header = DatabaseEdit::Header;

// Whether the alteration would bring the column back to what the database
// holds. Nothing reverts without a known original.
bool reverts(const ColumnAlteration& alteration, const std::optional<ColumnInfo>& original)
{
    if (!original)
        return false;
    // A missing default, check or foreign key is read as an empty string, so the drop cases below
    // count as reverts when the column had none.
    const QString defaultValue = original->defaultValue.value_or(QString());
    const QString checkConstraint = original->checkConstraint.value_or(QString());
    const QString foreignKey = original->foreignKey.value_or(QString());
    switch (alteration.kind()) {
    case ColumnAlteration::Kind::rename:
        return alteration.text() == original->name;
    case ColumnAlteration::Kind::setType:
        // Letter case is ignored for types alone, so "BIGINT" reverts a column loaded as "bigint";
        // names and constraint texts must match exactly.
        return alteration.text().toLower() == original->type.toLower();
    case ColumnAlteration::Kind::setNullable:
        return alteration.nullable() == original->nullable;
    case ColumnAlteration::Kind::setDefault:
        return alteration.defaultValue().displayValue() == defaultValue;
    case ColumnAlteration::Kind::setCheck:
        return alteration.text() == checkConstraint;
    case ColumnAlteration::Kind::setForeignKey:
        return alteration.text() == foreignKey;
    case ColumnAlteration::Kind::dropDefault:
        return defaultValue.isEmpty();
    case ColumnAlteration::Kind::dropCheck:
        return checkConstraint.isEmpty();
    case ColumnAlteration::Kind::dropForeignKey:
        return foreignKey.isEmpty();
    }
    // Reached only by a kind the switch does not list, which then stays pending as a real change.
    return false;
}

// Index counterpart of the check above, called by the same template through overloading.
bool reverts(const IndexAlteration& alteration, const std::optional<IndexInfo>& original)
{
    if (!original)
        return false;
    switch (alteration.kind()) {
    case IndexAlteration::Kind::rename:
        return alteration.text() == original->name;
    case IndexAlteration::Kind::setAlgorithm:
        return alteration.text() == original->indexType;
    case IndexAlteration::Kind::setUnique:
        return alteration.unique() == original->isUnique;
    case IndexAlteration::Kind::setColumns:
        // The text has to match the joined form exactly: for columns a and b, "a, b" reverts, but
        // "b, a" and "a,b" do not.
        return alteration.text() == original->columns.join(QStringLiteral(", "));
    case IndexAlteration::Kind::setCondition:
        return alteration.condition() == original->condition;
    }
    return false;
}

// What the coalescing of column and index alterations reads of each kind.
const QString& alteredName(const AlterColumnEdit& edit)
{
    return edit.columnName;
}
const QString& alteredName(const AlterIndexEdit& edit)
{
    return edit.indexName;
}
const std::optional<ColumnInfo>& original(const AlterColumnEdit& edit)
{
    return edit.originalColumn;
}
const std::optional<IndexInfo>& original(const AlterIndexEdit& edit)
{
    return edit.originalIndex;
}
bool sameFamily(const ColumnAlteration& a, const ColumnAlteration& b)
{
    return a.family() == b.family();
}
// For an index each kind is its own family, so a second rename replaces the first but leaves a
// pending change of uniqueness in place.
bool sameFamily(const IndexAlteration& a, const IndexAlteration& b)
{
    return a.kind() == b.kind();
}

}  // namespace

// Removes the table's pending edits of type Edit that satisfy the predicate. Positions are
// collected first, so that nothing is removed while the list is being searched. It does not
// announce; the caller has to do that.
template <class Edit, class Matches>
void EditBuffer::removeOfTable(const QString& tableName, Matches matches)
{
    std::vector<Position> matching;
    for (const Position position : m_pending.ofTable(tableName, Edit::staticKind)) {
        if (matches(*m_pending.at(position)->template as<Edit>()))
            matching.push_back(position);
    }
    removeAll(matching);
}

// One pending alteration edit per column or index: a new alteration replaces
// the earlier one of its family, and the edit goes away once every change in
// it would bring the object back to what the database holds.
template <class Edit, class Alteration, class Original>
void EditBuffer::coalesceAlteration(Kind kind, const QString& tableName, const std::optional<QString>& schema,
                                    const QString& name, const Alteration& alteration,
                                    const std::optional<Original>& loaded)
{
    const Edit* existing = nullptr;
    Position position = 0;
    for (const Position candidate : m_pending.ofTable(tableName, kind)) {
        const auto* edit = m_pending.at(candidate)->template as<Edit>();
        // The edit is matched by the name it was created with, not by a pending new name, so
        // callers keep passing the old name after a rename.
        if (alteredName(*edit) == name) {
            existing = edit;
            position = candidate;
            break;
        }
    }

    if (!existing) {
        // Setting a column to what it already is leaves no edit, emits nothing and keeps the redo
        // stack.
        if (reverts(alteration, loaded))
            return;
        append(std::make_shared<const Edit>(Header::fresh(tableName, schema), name, QList<Alteration>{alteration},
                                            loaded));
        announce();
        return;
    }

    // The original stored in the first edit wins over the one passed now, so every later
    // alteration is compared with the same starting state. The argument only fills in when the
    // edit had none.
    const std::optional<Original> known = original(*existing) ? original(*existing) : loaded;
    QList<Alteration> alterations;
    for (const Alteration& earlier : existing->alterations) {
        // Earlier changes of the same family are left out here, even if the new one turns out to
        // be a revert. With bigint pending, a new smallint leaves only smallint in the list.
        if (!sameFamily(earlier, alteration))
            alterations.append(earlier);
    }
    const bool revertsIt = reverts(alteration, known);
    // With only bigint pending on an int column, setting int again leaves the list empty and the
    // whole edit is removed.
    if (revertsIt && alterations.isEmpty()) {
        removeAll({position});
    } else {
        // A reverting alteration is not stored itself; leaving out its predecessor already
        // restores that property, while changes of other families stay.
        if (!revertsIt)
            alterations.append(alteration);
        replace(position,
                std::make_shared<const Edit>(Header::fresh(tableName, schema), name, std::move(alterations), known));
    }
    // Either branch changed the pending list, and neither replace() nor removeAll() touches the
    // redo stack, so it is emptied here.
    emptyRedoStack();
    announce();
}

// Read-only partner of removeOfTable: it stops at the first match and returns false when the table
// has no edit of that type.
template <class Edit, class Matches>
bool EditBuffer::anyOfTable(const QString& tableName, Matches matches) const
{
    for (const Position position : m_pending.ofTable(tableName, Edit::staticKind)) {
        if (matches(*m_pending.at(position)->template as<Edit>()))
            return true;
    }
    return false;
}

EditBuffer::EditBuffer(QObject* parent)
    : QObject(parent)
{
}

// Builds texts such as "1 change in 1 table" or "3 changes in 2 tables". The table part is left
// out when no pending edit is counted under a table.
QString EditBuffer::changeSummary() const
{
    const qsizetype changes = m_pending.size();
    if (changes == 0)
        return QStringLiteral("No changes");
    QString summary = QString::number(changes) + (changes == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
    const qsizetype tables = m_pending.tableCount();
    if (tables > 0)
        summary += QStringLiteral(" in ") + QString::number(tables)
            + (tables == 1 ? QStringLiteral(" table") : QStringLiteral(" tables"));
    return summary;
}

// Replaces what was registered for the table before, and makes it the target of the overloads that
// take no table name. After registering a and then b, those overloads work on b.
void EditBuffer::registerTableSchema(const QString& tableName, const QList<ColumnInfo>& columns)
{
    m_tableSchemas.insert(tableName, columns);
    QHash<QString, QString> types;
    for (const ColumnInfo& column : columns) {
        // If a column name occurs twice, the first one decides the type; a plain insert would let
        // the last one win.
        if (!types.contains(column.name))
            types.insert(column.name, column.type);
    }
    m_columnTypes.insert(tableName, types);
    m_legacyTableName = tableName;
}

// Returns the key columns in the order they were registered, or an empty list for an unregistered
// table or one without a primary key.
QList<ColumnInfo> EditBuffer::getPrimaryKeyColumns(const QString& tableName) const
{
    QList<ColumnInfo> keyColumns;
    for (const ColumnInfo& column : m_tableSchemas.value(tableName)) {
        if (column.isPrimaryKey)
            keyColumns.append(column);
    }
    return keyColumns;
}

// An unknown table or column yields "text" instead of an error, so values for unregistered tables
// are built as text.
QString EditBuffer::columnType(const QString& tableName, const QString& column) const
{
    return m_columnTypes.value(tableName).value(column, QStringLiteral("text"));
}

void EditBuffer::addEdit(DatabaseEditPtr edit)
{
    Q_ASSERT(edit);
    // Covers builds in which Q_ASSERT is compiled out, where a null edit is ignored without a
    // signal.
    if (!edit)
        return;
    append(std::move(edit));
    announce();
}

// Batches may nest, as the depth is a counter. The buffer is held by reference and has to outlive
// the batch.
EditBuffer::ChangeBatch::ChangeBatch(EditBuffer& buffer)
    : m_buffer(buffer)
{
    ++m_buffer.m_batchDepth;
}

EditBuffer::ChangeBatch::~ChangeBatch()
{
    --m_buffer.m_batchDepth;
    // Emits only once the depth is back to zero. With two nested batches the inner destructor
    // leaves it at 1 and stays silent; the outer one then sends each signal at most once for
    // everything done inside.
    m_buffer.announce();
}

// Merges the new value into the row's pending update or starts one. A merge builds a new edit
// object, so callers should keep the id returned last. A cell set back to its loaded value still
// stays in the update.
QUuid EditBuffer::editCell(const QString& tableName, const std::optional<QString>& schema,
                           const RowIdentifier& rowIdentifier, const QString& column, const EditValue& newValue,
                           const RowMap& originalRow)
{
    OriginalRows& originals = m_originalRows[tableName][schemaKey(schema)];
    auto recorded = originals.find(rowIdentifier);
    // Only the first call for a row records it. The row passed later may already show pending
    // values and must not become the baseline.
    if (recorded == originals.end())
        recorded = originals.insert(rowIdentifier, originalRow);
    const EditValue original = loadedValue(*recorded, tableName, column);

    const PendingEditList::FewPositions& updates = m_pending.ofRow(tableName, Kind::updateRow, rowIdentifier);
    DatabaseEditPtr update;
    if (updates.empty()) {
        update = std::make_shared<const UpdateRowEdit>(Header::fresh(tableName, schema), rowIdentifier,
                                                       ColumnValues{{column, newValue}}, ColumnValues{{column, original}});
        append(update);
    } else {
        const Position position = *updates.begin();
        const auto* pending = m_pending.at(position)->as<UpdateRowEdit>();
        ColumnValues changes = pending->changes;
        changes.insert(column, newValue);
        ColumnValues originalValues = pending->originalValues;
        // Keeps the first original of a cell: after a changes to b and then to c, the update holds
        // original a and new value c.
        if (!originalValues.contains(column))
            originalValues.insert(column, original);
        update = std::make_shared<const UpdateRowEdit>(Header::fresh(tableName, schema), rowIdentifier,
                                                       std::move(changes), std::move(originalValues));
        replace(position, update);
    }
    announce();
    return update->id;
}

// A deletion makes cell changes of the row pointless, so its pending updates are removed first.
// Deleting the same row again adds nothing and returns the id of the deletion already pending.
QUuid EditBuffer::deleteRow(const QString& tableName, const std::optional<QString>& schema,
                            const RowIdentifier& rowIdentifier, const RowMap& originalRow)
{
    m_originalRows[tableName][schemaKey(schema)].insert(rowIdentifier, originalRow);
    const PendingEditList::FewPositions& updates = m_pending.ofRow(tableName, Kind::updateRow, rowIdentifier);
    // The positions are copied into a vector so that removal does not walk a set that it may be
    // changing.
    removeAll(std::vector<Position>(updates.begin(), updates.end()));
    const PendingEditList::FewPositions& deletes = m_pending.ofRow(tableName, Kind::deleteRow, rowIdentifier);
    QUuid id;
    if (deletes.empty()) {
        auto edit = std::make_shared<const DeleteRowEdit>(Header::fresh(tableName, schema), rowIdentifier);
        id = edit->id;
        append(std::move(edit));
    } else {
        id = m_pending.at(*deletes.begin())->id;
    }
    announce();
    return id;
}

void EditBuffer::createTable(std::shared_ptr<const CreateTableEdit> edit)
{
    addEdit(std::move(edit));
}

// The lookup by id covers row inserts as well as table creations, so the kind is checked to keep
// an insert from being removed here.
void EditBuffer::removeCreateTable(const QUuid& id)
{
    std::vector<Position> creates;
    for (const Position position : m_pending.insertsAndCreatesWithId(id)) {
        if (m_pending.at(position)->kind() == Kind::createTable)
            creates.push_back(position);
    }
    removeAll(creates);
    announce();
}

void EditBuffer::dropTable(std::shared_ptr<const DropTableEdit> edit)
{
    // Emptying a table that is about to be dropped is pointless, so its truncations go first; its
    // other edits stay. The removal is only flagged here, and addEdit announces it together with
    // the drop.
    if (edit && edit->table)
        removeOfTable<TruncateTableEdit>(*edit->table, [](const TruncateTableEdit&) { return true; });
    addEdit(std::move(edit));
}

void EditBuffer::truncateTable(std::shared_ptr<const TruncateTableEdit> edit)
{
    addEdit(std::move(edit));
}

void EditBuffer::renameTable(std::shared_ptr<const RenameTableEdit> edit)
{
    addEdit(std::move(edit));
}

void EditBuffer::addColumn(std::shared_ptr<const AddColumnEdit> edit)
{
    addEdit(std::move(edit));
}

void EditBuffer::dropColumn(std::shared_ptr<const DropColumnEdit> edit)
{
    addEdit(std::move(edit));
}

void EditBuffer::createIndex(std::shared_ptr<const CreateIndexEdit> edit)
{
    addEdit(std::move(edit));
}

void EditBuffer::dropIndex(std::shared_ptr<const DropIndexEdit> edit)
{
    addEdit(std::move(edit));
}

// Works on whole edits: an update that merged three cell changes is taken back with all three. It
// fills the redo stack directly, because append() would empty it.
void EditBuffer::undo()
{
    DatabaseEditPtr last = m_pending.takeLast();
    if (!last)
        return;
    m_redoStack.append(std::move(last));
    m_unannounced.pendingEdits = true;
    m_unannounced.redoStack = true;
    announce();
}

bool EditBuffer::hasEditsForTable(const QString& tableName) const
{
    return m_pending.hasTable(tableName);
}

bool EditBuffer::isTablePendingTruncate(const QString& tableName) const
{
    return m_pending.hasOfTable(tableName, Kind::truncateTable);
}

bool EditBuffer::isTablePendingDrop(const QString& tableName) const
{
    return m_pending.hasOfTable(tableName, Kind::dropTable);
}

bool EditBuffer::isIndexPendingDrop(const QString& indexName, const QString& tableName) const
{
    return anyOfTable<DropIndexEdit>(tableName, [&](const DropIndexEdit& drop) { return drop.indexName == indexName; });
}

QSet<QString> EditBuffer::getPendingIndexDrops(const QString& tableName) const
{
    QSet<QString> names;
    for (const Position position : m_pending.ofTable(tableName, Kind::dropIndex))
        names.insert(m_pending.at(position)->as<DropIndexEdit>()->indexName);
    return names;
}

// Withdraws the pending drop, so the index counts as kept again; with no such drop nothing is
// flagged as changed.
void EditBuffer::removeIndexDrop(const QString& indexName, const QString& tableName)
{
    removeOfTable<DropIndexEdit>(tableName, [&](const DropIndexEdit& drop) { return drop.indexName == indexName; });
    announce();
}

bool EditBuffer::isColumnPendingDrop(const QString& columnName, const QString& tableName) const
{
    return anyOfTable<DropColumnEdit>(tableName,
                                      [&](const DropColumnEdit& drop) { return drop.columnName == columnName; });
}

QSet<QString> EditBuffer::getPendingColumnDrops(const QString& tableName) const
{
    QSet<QString> names;
    for (const Position position : m_pending.ofTable(tableName, Kind::dropColumn))
        names.insert(m_pending.at(position)->as<DropColumnEdit>()->columnName);
    return names;
}

void EditBuffer::removeColumnDrop(const QString& columnName, const QString& tableName)
{
    removeOfTable<DropColumnEdit>(tableName, [&](const DropColumnEdit& drop) { return drop.columnName == columnName; });
    announce();
}

// Keyed by the column name the edit carries, even if one of its alterations is a rename. If
// several edits name the same column, the last one visited replaces the others.
QHash<QString, QList<ColumnAlteration>> EditBuffer::getPendingColumnAlterations(const QString& tableName) const
{
    QHash<QString, QList<ColumnAlteration>> alterations;
    for (const Position position : m_pending.ofTable(tableName, Kind::alterColumn)) {
        const auto* edit = m_pending.at(position)->as<AlterColumnEdit>();
        alterations.insert(edit->columnName, edit->alterations);
    }
    return alterations;
}

// Without an original column no alteration can be recognised as a revert, so setting the old value
// back then stays pending as a change.
void EditBuffer::alterColumn(const QString& tableName, const std::optional<QString>& schema, const QString& columnName,
                             const ColumnAlteration& alteration, const std::optional<ColumnInfo>& originalColumn)
{
    coalesceAlteration<AlterColumnEdit>(Kind::alterColumn, tableName, schema, columnName, alteration, originalColumn);
}

void EditBuffer::removeColumnAlterations(const QString& columnName, const QString& tableName)
{
    removeOfTable<AlterColumnEdit>(tableName,
                                   [&](const AlterColumnEdit& edit) { return edit.columnName == columnName; });
    announce();
}

QHash<QString, QList<IndexAlteration>> EditBuffer::getPendingIndexAlterations(const QString& tableName) const
{
    QHash<QString, QList<IndexAlteration>> alterations;
    for (const Position position : m_pending.ofTable(tableName, Kind::alterIndex)) {
        const auto* edit = m_pending.at(position)->as<AlterIndexEdit>();
        alterations.insert(edit->indexName, edit->alterations);
    }
    return alterations;
}

void EditBuffer::alterIndex(const QString& tableName, const std::optional<QString>& schema, const QString& indexName,
                            const IndexAlteration& alteration, const std::optional<IndexInfo>& originalIndex)
{
    coalesceAlteration<AlterIndexEdit>(Kind::alterIndex, tableName, schema, indexName, alteration, originalIndex);
}

void EditBuffer::removeIndexAlterations(const QString& indexName, const QString& tableName)
{
    removeOfTable<AlterIndexEdit>(tableName, [&](const AlterIndexEdit& edit) { return edit.indexName == indexName; });
    announce();
}

std::optional<QString> EditBuffer::getPendingRenames(const QString& tableName) const
{
    const std::vector<Position> renames = m_pending.ofTable(tableName, Kind::renameTable);
    if (renames.empty())
        return std::nullopt;
    // Several renames of a table may be pending side by side; the last position listed supplies
    // the name.
    return m_pending.at(renames.back())->as<RenameTableEdit>()->newName;
}

void EditBuffer::removePendingRename(const QString& tableName)
{
    removeOfTable<RenameTableEdit>(tableName, [](const RenameTableEdit&) { return true; });
    announce();
}

// Maps the table name each rename carries to its new name. Renames are not chained, and a later
// one for the same table overwrites the earlier.
QHash<QString, QString> EditBuffer::getAllPendingRenames() const
{
    QHash<QString, QString> renames;
    for (const DatabaseEditPtr& edit : m_pending.edits()) {
        if (const auto* rename = edit->as<RenameTableEdit>(); rename && rename->table)
            renames.insert(*rename->table, rename->newName);
    }
    return renames;
}

// Drops pending edits, undone edits, recorded rows and the committed mark together. Flags are set
// only for parts that change, so clearing a buffer that is already empty and unmarked raises no
// signal.
void EditBuffer::clear()
{
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        m_unannounced.pendingEdits = true;
    }
    emptyRedoStack();
    m_originalRows.clear();
    if (m_isCommitted) {
        m_isCommitted = false;
        m_unannounced.isCommitted = true;
    }
    announce();
}

// Sets the mark only; the edits stay in the list until clearIfCommitted() or another removal takes
// them out.
void EditBuffer::markAsCommitted()
{
    if (!m_isCommitted) {
        m_isCommitted = true;
        m_unannounced.isCommitted = true;
    }
    announce();
}

void EditBuffer::clearIfCommitted()
{
    if (m_isCommitted)
        clear();
}

void EditBuffer::clearChangesForTable(const QString& tableName)
{
    removeAll(m_pending.ofTable(tableName));
    // With the table's edits gone, the recorded rows would be outdated baselines; the next cell
    // edit records its row anew.
    forgetOriginalRows(tableName);
    announce();
}

void EditBuffer::clearRowEditsForTable(const QString& tableName)
{
    std::vector<Position> rowEdits;
    for (const Position position : m_pending.ofTable(tableName)) {
        // Schema edits, for which isDDL() is true, are kept, so a pending column change survives
        // discarding the row edits.
        if (!m_pending.at(position)->isDDL())
            rowEdits.push_back(position);
    }
    removeAll(rowEdits);
    forgetOriginalRows(tableName);
    announce();
}

void EditBuffer::removeEdits(const QSet<QUuid>& ids)
{
    removeAll(m_pending.withIds(ids));
    announce();
}

void EditBuffer::removeCommittedEdits(const QSet<QUuid>& ids)
{
    // Removal comes before the signal, so a slot on editsCommitted finds the buffer without these
    // edits. An open batch holds back the change signals but not editsCommitted.
    removeEdits(ids);
    if (!ids.isEmpty())
        emit editsCommitted(ids);
}

// Changes nothing in the buffer; it only passes the request on to whoever is connected to the
// signal.
void EditBuffer::requestPendingEdits()
{
    emit pendingEditsRequested();
}

// Works on the table registered last, without a schema, and does nothing before the first
// registration. The typed text becomes a value of the column's registered type.
void EditBuffer::editCell(const RowIdentifier& rowIdentifier, const QString& column, const QString& newValue,
                          const RowMap& originalRow)
{
    if (!m_legacyTableName)
        return;
    // A copy, so that a slot registering another table during the call cannot change the name
    // being used.
    const QString tableName = *m_legacyTableName;
    editCell(tableName, std::nullopt, rowIdentifier, column, EditValue::from(newValue, columnType(tableName, column)),
             originalRow);
}

void EditBuffer::deleteRow(const RowIdentifier& rowIdentifier, const RowMap& originalRow)
{
    if (!m_legacyTableName)
        return;
    const QString tableName = *m_legacyTableName;
    deleteRow(tableName, std::nullopt, rowIdentifier, originalRow);
}

QUuid EditBuffer::insertRow()
{
    if (!m_legacyTableName)
        return DatabaseEdit::freshId();
    auto insert = std::make_shared<const InsertRowEdit>(Header::fresh(m_legacyTableName, std::nullopt), ColumnValues());
    const QUuid id = insert->id;
    addEdit(std::move(insert));
    return id;
}

// Adds one value to a pending insert, replacing any earlier value of that column. An unknown id is
// ignored.
void EditBuffer::editNewRowCell(const QUuid& rowID, const QString& column, const QString& value)
{
    std::optional<Position> position;
    for (const Position candidate : m_pending.insertsAndCreatesWithId(rowID)) {
        if (!m_pending.at(candidate)->isDDL()) {
            position = candidate;
            break;
        }
    }
    if (!position)
        return;
    const DatabaseEditPtr& edit = m_pending.at(*position);
    const auto* insert = edit->as<InsertRowEdit>();
    // The insert is an InsertRowEdit until its first cell is set and an InsertRowEditWithID
    // afterwards; the second cast relies on every non-schema edit found by this lookup being one
    // of the two.
    ColumnValues columns = insert ? insert->columns : edit->as<InsertRowEditWithID>()->columns;
    const QString type = edit->table ? columnType(*edit->table, column) : QStringLiteral("text");
    columns.insert(column, EditValue::from(value, type));
    // The row id is carried over on purpose: callers go on addressing the new row by it, so a
    // fresh id would make the next cell edit miss.
    const Header header{rowID, QDateTime::currentDateTimeUtc(), edit->table, edit->schema};
    replace(*position, std::make_shared<const InsertRowEditWithID>(header, std::move(columns)));
    announce();
}

// The flag keeps rows recorded without a schema apart from those of a schema whose name is empty.
EditBuffer::SchemaKey EditBuffer::schemaKey(const std::optional<QString>& schema)
{
    return schema ? SchemaKey{true, *schema} : SchemaKey{false, QString()};
}

// A cell of a recorded original row, typed by the registered column type;
// an absent column or a NULL cell is NULL.
EditValue EditBuffer::loadedValue(const RowMap& row, const QString& tableName, const QString& column) const
{
    const std::optional<QString>* cell = row.find(column);
    if (!cell)
        return EditValue::null();
    return EditValue::fromLoaded(*cell, columnType(tableName, column));
}

// A new edit makes the undone ones obsolete, so the redo stack is emptied too. Like the next two
// methods it only sets flags; the public operation calls announce() when it is done.
void EditBuffer::append(DatabaseEditPtr edit)
{
    m_pending.append(std::move(edit));
    m_unannounced.pendingEdits = true;
    emptyRedoStack();
}

void EditBuffer::replace(Position position, DatabaseEditPtr edit)
{
    m_pending.replace(position, std::move(edit));
    m_unannounced.pendingEdits = true;
}

// Relies on the removal of one position not shifting the others: for positions 2 and 5, the second
// must still mean the same edit after the first is gone. An empty list flags nothing.
void EditBuffer::removeAll(const std::vector<Position>& positions)
{
    for (const Position position : positions)
        m_pending.remove(position);
    if (!positions.empty())
        m_unannounced.pendingEdits = true;
}

void EditBuffer::emptyRedoStack()
{
    if (m_redoStack.isEmpty())
        return;
    m_redoStack.clear();
    m_unannounced.redoStack = true;
}

void EditBuffer::forgetOriginalRows(const QString& tableName)
{
    m_originalRows.remove(tableName);
}

// Emits the change signals of everything changed since the last call, after
// the whole operation is done, so that an observer sees a consistent buffer
// (and may call back into it).
void EditBuffer::announce()
{
    if (m_batchDepth > 0)
        return;
    // The flags are taken and reset before any signal goes out, so a slot that edits the buffer
    // starts from a clean set and its nested call does not repeat these changes.
    const Unannounced changes = std::exchange(m_unannounced, Unannounced());
    if (changes.pendingEdits)
        emit pendingEditsChanged();
    if (changes.redoStack)
        emit redoStackChanged();
    if (changes.isCommitted)
        emit isCommittedChanged();
    // Comes last, as one combined signal for observers that do not care which part changed.
    if (changes.pendingEdits || changes.redoStack || changes.isCommitted)
        emit changed();
}

QList<EditStatements> EditBuffer::generateSQL(SqlDialect dialect) const
{
    return GenericEditSql(dialect).generateSQL(pendingEdits());
}

QList<EditStatements> EditBuffer::generateSQL(const DatabaseDriver& driver) const
{
    // No catalogue is passed, so this is the preview form of the plan, though it uses the driver's
    // own backslash reading where the dialect overload has only the dialect.
    return DatabaseEditExecutor(driver.dialect(), driver.literalBackslashes()).buildCommitPlan(pendingEdits());
}

}  // namespace vorn
