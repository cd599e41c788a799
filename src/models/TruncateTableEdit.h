/*
 * Describes the emptying of one table as an edit whose two options are fixed at construction and
 * cannot change while it is pending.
 */
#pragma once

#include "DatabaseEdit.h"

namespace vorn {

// A table to empty.
class TruncateTableEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::truncateTable;

    TruncateTableEdit(Header header, bool restartIdentity, bool cascade)
        : DatabaseEdit(staticKind, std::move(header)), restartIdentity(restartIdentity), cascade(cascade)
    {
    }

    const bool restartIdentity;
    const bool cascade;
};

}  // namespace vorn
