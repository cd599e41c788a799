#pragma once

#include "DatabaseEdit.h"
#include "IndexDefinition.h"

namespace vorn {

// A new index.
class CreateIndexEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::createIndex;

    CreateIndexEdit(Header header, IndexDefinition index, bool ifNotExists)
        : DatabaseEdit(staticKind, std::move(header)), index(std::move(index)), ifNotExists(ifNotExists)
    {
    }

    const IndexDefinition index;
    const bool ifNotExists;
};

}  // namespace vorn
