#pragma once

#include "DatabaseEdit.h"

#include <QString>

namespace vorn {

// A new name for the table named by `table`.
class RenameTableEdit final : public DatabaseEdit {
public:
    static constexpr Kind staticKind = Kind::renameTable;

    RenameTableEdit(Header header, QString newName)
        : DatabaseEdit(staticKind, std::move(header)), newName(std::move(newName))
    {
    }

    const QString newName;
};

}  // namespace vorn
