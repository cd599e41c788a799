#pragma once

#include "database/QueryResult.h"
#include "models/CellEdit.h"
#include "views/grid/DataGridEditState.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

namespace vorn::test {

// A loaded page of "items" (id, name, qty) with three rows, NULLs in rows 1
// and 2: (1, 'one', 5), (2, NULL, 6), (3, 'three', NULL). With keyed, id is
// the primary key; without, the page has no key column.
inline QueryResult previewPage(bool keyed)
{
    QueryResult page;
    for (const auto& [name, type] : {std::pair{"id", "INTEGER"}, {"name", "TEXT"}, {"qty", "INTEGER"}}) {
        ColumnInfo column;
        column.name = QString::fromLatin1(name);
        column.type = QString::fromLatin1(type);
        column.isPrimaryKey = keyed && column.name == QStringLiteral("id");
        page.columns.append(column);
    }
    const QList<QList<std::optional<QString>>> rows{
        {"1", "one", "5"}, {"2", std::nullopt, "6"}, {"3", "three", std::nullopt}};
    for (const auto& row : rows) {
        for (const std::optional<QString>& cell : row) {
            if (cell)
                page.appendCell(*cell);
            else
                page.appendNullCell();
        }
        page.endRow();
    }
    page.squeeze();
    return page;
}

// The tab's local edits as the preview receives them.
struct PreviewEdits {
    QHash<CellEdit, QString> editBuffer;
    QSet<int> deletedRows;
    QMap<int, DataGridEditState::NewRow> newRows;
};

inline DataGridEditState::NewRow untouchedRow()
{
    return DataGridEditState::NewRow(3);
}

}  // namespace vorn::test
