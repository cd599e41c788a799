#include "RowIdentifier.h"

#include <QHashFunctions>

namespace vorn {

namespace {

EditValue loadedValue(const RowValues& row, qsizetype position, const QString& columnType)
{
    const std::optional<QString>& cell = row[size_t(position)];
    return EditValue::fromLoaded(cell ? std::optional<QStringView>(*cell) : std::nullopt, columnType);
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

size_t qHash(const RowIdentifier& identifier, size_t seed)
{
    using ::qHash;
    // The map is ordered by name, so equal maps hash alike.
    size_t hash = qHash(int(identifier.identifierType), seed);
    for (auto entry = identifier.columns.cbegin(); entry != identifier.columns.cend(); ++entry)
        hash = qHash(entry.value(), qHash(entry.key(), hash));
    return hash;
}

std::optional<RowIdentifier> makeRowIdentifier(const RowValues& row, const QList<ColumnInfo>& columns)
{
    const qsizetype cellCount = qsizetype(row.size());
    RowIdentifier identifier;
    bool hasPrimaryKey = false;
    for (const ColumnInfo& column : columns) {
        if (!column.isPrimaryKey)
            continue;
        hasPrimaryKey = true;
        const qsizetype position = positionOfColumn(columns, column.name);
        if (position >= cellCount)
            return std::nullopt;
        identifier.columns.insert(column.name, loadedValue(row, position, column.type));
    }
    if (hasPrimaryKey)
        return identifier;

    identifier.identifierType = RowIdentifier::IdentifierType::allColumns;
    for (qsizetype i = 0; i < columns.size() && i < cellCount; ++i)
        identifier.columns.insert(columns[i].name, loadedValue(row, i, columns[i].type));
    if (identifier.columns.isEmpty())
        return std::nullopt;
    return identifier;
}

RowMap rowToDictionary(const RowValues& row, const QList<ColumnInfo>& columns)
{
    RowMap map;
    for (qsizetype i = 0; i < columns.size() && i < qsizetype(row.size()); ++i)
        map.insert(columns[i].name, row[size_t(i)]);
    return map;
}

}  // namespace vorn
