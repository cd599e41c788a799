/*
 * Names one column and whether its drop cascades, under the dropColumn kind; both values are
 * const, so another choice needs a new object.
 */
#pragma once

#include "DatabaseEdit.h"

#include <QString>

namespace vorn {

// A column to drop.
class DropColumnEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::dropColumn;

    DropColumnEdit(Header header, QString columnName, bool cascade)
        : DatabaseEdit(staticKind, std::move(header)), columnName(std::move(columnName)), cascade(cascade)
    {
    }

    const QString columnName;
    const bool cascade;
};

}  // namespace vorn
