/*
 * Works out which values identify a loaded row, so that an update or delete can find it again.
 * makeRowIdentifier() pairs cells with columns by position, prefers the primary key and falls back
 * to all cells; the constructor then computes the hash once for later lookups and comparisons.
 */
#include "RowIdentifier.h"

namespace vorn {

namespace {

EditValue loadedValue(const RowValues& row, qsizetype position, const QString& columnType)
{
    return EditValue::fromLoaded(row[size_t(position)], columnType);
}

qsizetype positionOfColumn(const QList<ColumnInfo>& columns, const QString& name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name)
            return i;
    }
    return -1;
}

}  // namespace

RowIdentifier::RowIdentifier(ColumnValues columns, IdentifierType identifierType)
    : m_columns(std::move(columns)), m_identifierType(identifierType)
{
    // The map is ordered by name, so equal maps hash alike. The process-wide
    // seed keeps the hash as hard to aim collisions at as any table's.
    using ::qHash;
    // The identifier type goes in first and each result seeds the next step, so the same cells
    // taken as a key and as all columns normally hash differently.
    size_t hash = qHash(int(m_identifierType), QHashSeed::globalSeed());
    for (const auto& [name, value] : m_columns)
        hash = qHash(value, qHash(name, hash));
    m_hash = hash;
}

std::optional<RowIdentifier> makeRowIdentifier(const RowValues& row, const QList<ColumnInfo>& columns)
{
    const qsizetype cellCount = qsizetype(row.size());
    ColumnValues keyValues;
    bool hasPrimaryKey = false;
    for (const ColumnInfo& column : columns) {
        if (!column.isPrimaryKey)
            continue;
        hasPrimaryKey = true;
        // The name comes from this same list, so a position is always found; for a repeated name
        // it is the first one.
        const qsizetype position = positionOfColumn(columns, column.name);
        // A key with a column missing could match several rows, so there is no identifier at all
        // rather than a partial one.
        if (position >= cellCount)
            return std::nullopt;
        keyValues.insert(column.name, loadedValue(row, position, column.type));
    }
    if (hasPrimaryKey)
        return RowIdentifier(std::move(keyValues), RowIdentifier::IdentifierType::primaryKey);

    ColumnValues allValues;
    // Stops at the shorter of the two lists: three columns and two cells give an identifier of two
    // values.
    for (qsizetype i = 0; i < columns.size() && i < cellCount; ++i)
        allValues.insert(columns[i].name, loadedValue(row, i, columns[i].type));
    if (allValues.isEmpty())
        return std::nullopt;
    return RowIdentifier(std::move(allValues), RowIdentifier::IdentifierType::allColumns);
}

RowMap rowToDictionary(const RowValues& row, const QList<ColumnInfo>& columns)
{
    RowMap map;
    for (qsizetype i = 0; i < columns.size() && i < qsizetype(row.size()); ++i)
        map.insert(columns[i].name, row[size_t(i)]);
    return map;
}

}  // namespace vorn
