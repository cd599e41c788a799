/*
 * Ties a row identifier to the deleteRow kind; the identifier is const, so pointing the deletion
 * elsewhere takes a new edit object.
 */
#pragma once

#include "DatabaseEdit.h"
#include "RowIdentifier.h"

namespace vorn {

// A loaded row to delete.
class DeleteRowEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::deleteRow;

    DeleteRowEdit(Header header, RowIdentifier rowIdentifier)
        : DatabaseEdit(staticKind, std::move(header)), rowIdentifier(std::move(rowIdentifier))
    {
    }

    const RowIdentifier rowIdentifier;
};

}  // namespace vorn
