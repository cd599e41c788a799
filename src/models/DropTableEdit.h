/*
 * Holds the cascade and if-exists choices of a table drop, while the table itself comes with the
 * header handed to the base class.
 */
#pragma once

#include "DatabaseEdit.h"

namespace vorn {

// A table to drop.
class DropTableEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::dropTable;

    DropTableEdit(Header header, bool cascade, bool ifExists)
        : DatabaseEdit(staticKind, std::move(header)), cascade(cascade), ifExists(ifExists)
    {
    }

    const bool cascade;
    const bool ifExists;
};

}  // namespace vorn
