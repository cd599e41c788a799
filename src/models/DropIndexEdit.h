#pragma once

#include "DatabaseEdit.h"
#include "database/IndexInfo.h"

#include <QString>
#include <optional>

namespace vorn {

// An index to drop.
class DropIndexEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::dropIndex;

    DropIndexEdit(Header header, QString indexName, bool cascade, bool ifExists, std::optional<IndexInfo> originalIndex)
        : DatabaseEdit(staticKind, std::move(header)), indexName(std::move(indexName)), cascade(cascade), ifExists(ifExists), originalIndex(std::move(originalIndex))
    {
    }

    const QString indexName;
    const bool cascade;
    const bool ifExists;
    // The index as loaded; tells whether it is the primary key.
    const std::optional<IndexInfo> originalIndex;
};

}  // namespace vorn
