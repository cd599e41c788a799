/*
 * Turns pending edits and their parts into compact one-line texts, so that a test can compare a
 * list of edits with a list of plain strings. The overload for a list of edits calls the one for a
 * single edit, which tries the concrete edit types in turn and passes column values, row
 * identifiers and alterations on to the smaller overloads. The texts are lossy: several leave out
 * flags, types or schema, so equal texts do not prove equal edits.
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
#include "models/InsertRowEdit.h"
#include "models/InsertRowEditWithID.h"
#include "models/RenameTableEdit.h"
#include "models/TruncateTableEdit.h"
#include "models/UpdateRowEdit.h"

#include <QStringList>

namespace vorn::test {

// Short texts that make expected edit lists readable in a table of cases.
inline QString describe(const ColumnValues& values)
{
    // Entries follow the iteration order of the container. Values carry no quotes and no kind, so
    // the integer 1 and the text 1 under column a both give {a=1}.
    QStringList entries;
    for (const auto& [name, value] : values)
        entries.append(name + "=" + value.displayValue());
    return "{" + entries.join(", ") + "}";
}

inline QString describe(const ColumnAlteration& alteration)
{
    // There is no default label, which lets a compiler that warns about unhandled enumerators
    // point at a newly added kind.
    switch (alteration.kind()) {
    case ColumnAlteration::Kind::rename:
        return "rename(" + alteration.text() + ")";
    case ColumnAlteration::Kind::setType:
        return "type(" + alteration.text() + ")";
    case ColumnAlteration::Kind::setNullable:
        return alteration.nullable() ? "nullable(true)" : "nullable(false)";
    case ColumnAlteration::Kind::setDefault:
        return "default(" + alteration.defaultValue().displayValue() + ")";
    case ColumnAlteration::Kind::dropDefault:
        return "dropDefault";
    case ColumnAlteration::Kind::setCheck:
        return "check(" + alteration.text() + ")";
    case ColumnAlteration::Kind::dropCheck:
        return "dropCheck";
    case ColumnAlteration::Kind::setForeignKey:
        return "fk(" + alteration.text() + ")";
    case ColumnAlteration::Kind::dropForeignKey:
        return "dropFk";
    }
    return {};
}

inline QString describe(const IndexAlteration& alteration)
{
    switch (alteration.kind()) {
    case IndexAlteration::Kind::rename:
        return "rename(" + alteration.text() + ")";
    case IndexAlteration::Kind::setAlgorithm:
        return "algorithm(" + alteration.text() + ")";
    case IndexAlteration::Kind::setUnique:
        return alteration.unique() ? "unique(true)" : "unique(false)";
    case IndexAlteration::Kind::setColumns:
        return "columns(" + alteration.text() + ")";
    case IndexAlteration::Kind::setCondition:
        // An absent condition reads condition(none), while a present but empty one reads
        // condition().
        return alteration.condition() ? "condition(" + *alteration.condition() + ")" : "condition(none)";
    }
    return {};
}

// The overloads for a single alteration have to stay above this template, because ordinary lookup
// from inside it finds just the functions declared before it.
template <class Alteration>
QString describe(const QList<Alteration>& alterations)
{
    QStringList texts;
    for (const Alteration& alteration : alterations)
        texts.append(describe(alteration));
    return "[" + texts.join(", ") + "]";
}

inline QString describe(const DatabaseEdit& edit)
{
    // An edit that belongs to no table shows a dash in the table's place.
    const QString table = edit.table.value_or("-");
    if (const auto* e = edit.as<InsertRowEdit>())
        return "insert " + table + " " + describe(e->columns);
    // The asterisk tells the two insert types apart, which would otherwise read alike.
    if (const auto* e = edit.as<InsertRowEditWithID>())
        return "insert* " + table + " " + describe(e->columns);
    // The row identifier follows the table name without a space, as in "update t{id=1} {a=2}":
    // first the row, then the changes.
    if (const auto* e = edit.as<UpdateRowEdit>())
        return "update " + table + describe(e->rowIdentifier.columns()) + " " + describe(e->changes);
    if (const auto* e = edit.as<DeleteRowEdit>())
        return "delete " + table + describe(e->rowIdentifier.columns());
    if (edit.as<CreateTableEdit>())
        return "create " + table;
    if (edit.as<DropTableEdit>())
        return "drop " + table;
    if (edit.as<TruncateTableEdit>())
        return "truncate " + table;
    // Just the column's name is shown; a test that cares about its type or default has to look at
    // the edit itself.
    if (const auto* e = edit.as<AddColumnEdit>())
        return "add column " + table + "." + e->column.name;
    if (const auto* e = edit.as<DropColumnEdit>())
        return "drop column " + table + "." + e->columnName;
    if (const auto* e = edit.as<AlterColumnEdit>())
        return "alter " + table + "." + e->columnName + " " + describe(e->alterations);
    if (const auto* e = edit.as<CreateIndexEdit>())
        return "create index " + table + "." + e->index.name;
    if (const auto* e = edit.as<DropIndexEdit>())
        return "drop index " + table + "." + e->indexName;
    if (const auto* e = edit.as<AlterIndexEdit>())
        return "alter index " + table + "." + e->indexName + " " + describe(e->alterations);
    if (const auto* e = edit.as<RenameTableEdit>())
        return "rename " + table + " to " + e->newName;
    return "?";
}

// For a list of edits this wins over the template above, since a non-template function is
// preferred when both match equally well. It returns one string per edit instead of one joined
// text.
inline QStringList describe(const QList<DatabaseEditPtr>& edits)
{
    QStringList texts;
    for (const DatabaseEditPtr& edit : edits)
        texts.append(describe(*edit));
    return texts;
}

}  // namespace vorn::test
