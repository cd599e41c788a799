#pragma once

#include "DatabaseEdit.h"
#include "EditValue.h"

namespace vorn {

// A new grid row that has no value yet. Produces an insert.
class InsertRowEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::insertRow;

    InsertRowEdit(Header header, ColumnValues columns)
        : DatabaseEdit(staticKind, std::move(header)), columns(std::move(columns))
    {
    }

    const ColumnValues columns;
};

}  // namespace vorn
