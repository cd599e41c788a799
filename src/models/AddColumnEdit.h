#pragma once

#include "ColumnDefinition.h"
#include "DatabaseEdit.h"

namespace vorn {

// A column to add to an existing table.
class AddColumnEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::addColumn;

    AddColumnEdit(Header header, ColumnDefinition column)
        : DatabaseEdit(staticKind, std::move(header)), column(std::move(column))
    {
    }

    const ColumnDefinition column;
};

}  // namespace vorn
