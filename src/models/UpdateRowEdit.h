#pragma once

#include "DatabaseEdit.h"
#include "EditValue.h"
#include "RowIdentifier.h"

namespace vorn {

// Changed cells of one loaded row; one such edit per table and row.
class UpdateRowEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::updateRow;

    UpdateRowEdit(Header header, RowIdentifier rowIdentifier, ColumnValues changes, ColumnValues originalValues)
        : DatabaseEdit(staticKind, std::move(header)), rowIdentifier(std::move(rowIdentifier)), changes(std::move(changes)), originalValues(std::move(originalValues))
    {
    }

    const RowIdentifier rowIdentifier;
    // The new value of every changed column.
    const ColumnValues changes;
    // For the same columns, the value before the first pending change.
    const ColumnValues originalValues;
};

}  // namespace vorn
