#pragma once

#include "DatabaseEdit.h"
#include "IndexAlteration.h"
#include "database/IndexInfo.h"

#include <QList>
#include <algorithm>
#include <QString>
#include <optional>

namespace vorn {

// The pending changes of one existing index, one alteration per kind.
class AlterIndexEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::alterIndex;

    AlterIndexEdit(Header header, QString indexName, QList<IndexAlteration> alterations,
                   std::optional<IndexInfo> originalIndex)
        : DatabaseEdit(staticKind, std::move(header)), indexName(std::move(indexName)), alterations(std::move(alterations)), originalIndex(std::move(originalIndex))
    {
    }

    // The name as loaded.
    const QString indexName;
    const QList<IndexAlteration> alterations;
    // The index as loaded, from which the altered index is rebuilt.
    const std::optional<IndexInfo> originalIndex;

    // Only a new name: sent as a rename where the database has one, so the
    // index keeps everything else it has.
    bool isRenameOnly() const
    {
        return !alterations.isEmpty()
            && std::all_of(alterations.cbegin(), alterations.cend(), [](const IndexAlteration& alteration) {
                   return alteration.kind() == IndexAlteration::Kind::rename;
               });
    }
};

}  // namespace vorn
