#pragma once

#include "database/DatabaseFeatures.h"

namespace vorn {

// Which parts of the column grid a database offers. The column set (with
// or without Check) is fixed when the grid is made.
struct SchemaTableFlags {
    // Drops, in-place alterations and the ghost row.
    bool canAlterTable = false;
    bool showCheckColumn = false;
    bool canAlterNullable = false;
    bool canAlterType = false;
    bool canAlterForeignKey = false;
    bool canAlterDefault = false;

    static SchemaTableFlags fromFeatures(DatabaseFeatures features);
    bool operator==(const SchemaTableFlags&) const = default;
};

}  // namespace vorn
