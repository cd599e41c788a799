/*
 * Builds edits, row identifiers and definitions in one expression each, so that a case table can
 * state an edit inline. A header from on() goes first into each edit maker, followed by the parts
 * special to that edit. The results come back as DatabaseEditPtr, ready for the SQL generators and
 * independent of the concrete type.
 */
#pragma once

#include "models/AddColumnEdit.h"
#include "models/AlterColumnEdit.h"
#include "models/AlterIndexEdit.h"
#include "models/CreateIndexEdit.h"
#include "models/CreateTableEdit.h"
#include "models/DeleteRowEdit.h"
#include "models/DropColumnEdit.h"
#include "models/DropIndexEdit.h"
#include "models/DropTableEdit.h"
#include "models/InsertRowEditWithID.h"
#include "models/RenameTableEdit.h"
#include "models/TruncateTableEdit.h"
#include "models/UpdateRowEdit.h"

#include <memory>

// Short makers of pending edits for tests of the edit SQL.
namespace vorn::test {

using OptionalText = std::optional<QString>;

inline DatabaseEdit::Header on(const QString& table, OptionalText schema = std::nullopt)
{
    return DatabaseEdit::Header::fresh(table, std::move(schema));
}

// Differs from byAllColumns just in the identifier type; the columns are passed on unchanged.
inline RowIdentifier byKey(ColumnValues columns)
{
    return RowIdentifier{std::move(columns), RowIdentifier::IdentifierType::primaryKey};
}

inline RowIdentifier byAllColumns(ColumnValues columns)
{
    return RowIdentifier{std::move(columns), RowIdentifier::IdentifierType::allColumns};
}

// Builds an InsertRowEditWithID, not a plain InsertRowEdit.
inline DatabaseEditPtr insertRow(DatabaseEdit::Header header, ColumnValues columns)
{
    return std::make_shared<InsertRowEditWithID>(std::move(header), std::move(columns));
}

inline DatabaseEditPtr updateRow(DatabaseEdit::Header header, RowIdentifier row, ColumnValues changes)
{
    // The last constructor argument is left empty, so a test that depends on it has to build the
    // edit itself.
    return std::make_shared<UpdateRowEdit>(std::move(header), std::move(row), std::move(changes), ColumnValues{});
}

inline DatabaseEditPtr deleteRow(DatabaseEdit::Header header, RowIdentifier row)
{
    return std::make_shared<DeleteRowEdit>(std::move(header), std::move(row));
}

inline ColumnDefinition columnDefinition(const QString& name, const QString& type, bool nullable = true,
                                         std::optional<EditValue> defaultValue = std::nullopt)
{
    // Members not set here keep the defaults of ColumnDefinition. Tests set the key, unique and
    // check members on the returned copy.
    ColumnDefinition definition;
    definition.name = name;
    definition.type = type;
    definition.nullable = nullable;
    definition.defaultValue = std::move(defaultValue);
    return definition;
}

inline DatabaseEditPtr alterColumn(DatabaseEdit::Header header, const QString& column,
                                   QList<ColumnAlteration> alterations,
                                   std::optional<ColumnInfo> original = std::nullopt)
{
    return std::make_shared<AlterColumnEdit>(std::move(header), column, std::move(alterations), std::move(original));
}

inline IndexDefinition indexDefinition(const QString& name, QStringList columns, bool unique = false,
                                       OptionalText type = std::nullopt, OptionalText condition = std::nullopt)
{
    // The values are matched by position, so this order has to follow that of IndexDefinition.
    return IndexDefinition{name, std::move(columns), unique, std::move(type), std::move(condition)};
}

inline IndexInfo loadedIndex(const QString& name, QStringList columns, const QString& type = "btree",
                             bool primary = false, bool unique = false)
{
    IndexInfo index;
    index.name = name;
    index.columns = std::move(columns);
    index.indexType = type;
    index.isPrimary = primary;
    // A primary key index is unique as well, so passing primary = true with unique left false
    // still gives isUnique = true.
    index.isUnique = unique || primary;
    return index;
}

// Covers edit types that have no maker of their own. The edit type is named by the caller and the
// remaining arguments are forwarded to its constructor. A bare braced list cannot be deduced here,
// which is why callers write QList{...} or QStringList{...}.
template <class Edit, class... Arguments>
DatabaseEditPtr make(DatabaseEdit::Header header, Arguments&&... arguments)
{
    return std::make_shared<Edit>(std::move(header), std::forward<Arguments>(arguments)...);
}

}  // namespace vorn::test
