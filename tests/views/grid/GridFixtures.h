#pragma once

#include "database/DialectTables.h"
#include "database/QueryResult.h"
#include "views/grid/DataGridModel.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace vorn::test {

using Cell = std::optional<QString>;

// A result with (name, type) columns and rows of text or NULL cells.
inline QueryResult makeResult(std::initializer_list<std::pair<QString, QString>> columns,
                              const std::vector<std::vector<Cell>>& rows)
{
    QueryResult result;
    for (const auto& [name, type] : columns) {
        ColumnInfo column;
        column.name = name;
        column.type = type;
        result.columns.append(column);
    }
    for (const auto& row : rows) {
        for (const Cell& cell : row) {
            if (cell)
                result.appendCell(*cell);
            else
                result.appendNullCell();
        }
        result.endRow();
    }
    result.squeeze();
    return result;
}

// The PostgreSQL driver's renderers, as a table tab would hand them in.
inline CellFormatter postgresFormatter()
{
    return [](const QString& type) { return DialectTables::valueRenderer(SqlDialect::postgres, type); };
}

}  // namespace vorn::test
