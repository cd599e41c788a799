#pragma once

#include "ColumnAlteration.h"
#include "DatabaseEdit.h"
#include "database/ColumnInfo.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The pending changes of one existing column, one alteration per family, in
// the order in which each family was last set.
class AlterColumnEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::alterColumn;

    AlterColumnEdit(Header header, QString columnName, QList<ColumnAlteration> alterations,
                    std::optional<ColumnInfo> originalColumn)
        : DatabaseEdit(staticKind, std::move(header)), columnName(std::move(columnName)), alterations(std::move(alterations)), originalColumn(std::move(originalColumn))
    {
    }

    // The name as loaded, before any pending rename.
    const QString columnName;
    const QList<ColumnAlteration> alterations;
    // The column as the database holds it.
    const std::optional<ColumnInfo> originalColumn;
};

}  // namespace vorn
