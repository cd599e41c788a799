#pragma once

#include "EditValue.h"
#include "database/ColumnInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace vorn {

// A loaded row's cells in result order; absent is SQL NULL.
using RowValues = std::vector<std::optional<QString>>;
// A row's cells keyed by column name; absent is SQL NULL.
using RowMap = QHash<QString, std::optional<QString>>;

// The values by which an update or a delete finds its row: the primary-key
// columns, or every column when the table has no primary key.
struct RowIdentifier {
    enum class IdentifierType { primaryKey, allColumns };

    ColumnValues columns;
    IdentifierType identifierType = IdentifierType::primaryKey;

    bool operator==(const RowIdentifier& other) const = default;
};

size_t qHash(const RowIdentifier& identifier, size_t seed = 0);

// The identity of a loaded row: its primary-key cells, or all its cells when
// no column is a primary key. Cells are taken exactly as loaded. Nothing when
// a key column lies beyond the row or when there is no cell to identify by.
std::optional<RowIdentifier> makeRowIdentifier(const RowValues& row, const QList<ColumnInfo>& columns);

// The row's cells by column name; a later column of the same name wins.
RowMap rowToDictionary(const RowValues& row, const QList<ColumnInfo>& columns);

}  // namespace vorn
