#pragma once

#include "ColumnDefinition.h"
#include "DatabaseEdit.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace vorn {

// A new table.
class CreateTableEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::createTable;

    CreateTableEdit(Header header, QList<ColumnDefinition> columns, std::optional<QStringList> primaryKey,
                    bool ifNotExists)
        : DatabaseEdit(staticKind, std::move(header)), columns(std::move(columns)), primaryKey(std::move(primaryKey)), ifNotExists(ifNotExists)
    {
    }

    // In the order of the new table.
    const QList<ColumnDefinition> columns;
    // The key columns in key order; absent when the table gets none.
    const std::optional<QStringList> primaryKey;
    const bool ifNotExists;
};

}  // namespace vorn
