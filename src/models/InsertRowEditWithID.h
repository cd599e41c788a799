#pragma once

#include "DatabaseEdit.h"
#include "EditValue.h"

namespace vorn {

// A new grid row once a value has been set; it keeps the id of the insert it
// replaced, by which the new row finds its edit again. Produces an insert.
class InsertRowEditWithID final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::insertRowWithID;

    InsertRowEditWithID(Header header, ColumnValues columns)
        : DatabaseEdit(staticKind, std::move(header)), columns(std::move(columns))
    {
    }

    const ColumnValues columns;
};

}  // namespace vorn
