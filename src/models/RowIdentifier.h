#pragma once

#include "ColumnMap.h"
#include "EditValue.h"
#include "database/ColumnInfo.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace vorn {

// A loaded row's cells in result order; absent is SQL NULL.
using RowValues = std::vector<std::optional<QString>>;
// A row's cells keyed by column name; absent is SQL NULL.
using RowMap = ColumnMap<std::optional<QString>>;

// The values by which an update or a delete finds its row: the primary-key
// columns, or every column when the table has no primary key. Immutable; it
// keeps its hash, since the edit buffer looks rows up by it all the time.
class RowIdentifier {
public:
    enum class IdentifierType { primaryKey,
                                allColumns };

    RowIdentifier()
        : RowIdentifier(ColumnValues(), IdentifierType::primaryKey) {}
    RowIdentifier(ColumnValues columns, IdentifierType identifierType);

    const ColumnValues& columns() const { return m_columns; }
    IdentifierType identifierType() const { return m_identifierType; }

    bool operator==(const RowIdentifier& other) const
    {
        return m_hash == other.m_hash && m_identifierType == other.m_identifierType && m_columns == other.m_columns;
    }

private:
    ColumnValues m_columns;
    IdentifierType m_identifierType;
    size_t m_hash;

    friend size_t qHash(const RowIdentifier& identifier, size_t seed = 0) { return ::qHash(identifier.m_hash, seed); }
};

// The identity of a loaded row: its primary-key cells, or all its cells when
// no column is a primary key. Cells are taken exactly as loaded. Nothing when
// a key column lies beyond the row or when there is no cell to identify by.
std::optional<RowIdentifier> makeRowIdentifier(const RowValues& row, const QList<ColumnInfo>& columns);

// The row's cells by column name; a later column of the same name wins.
RowMap rowToDictionary(const RowValues& row, const QList<ColumnInfo>& columns);

}  // namespace vorn
