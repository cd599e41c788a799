/*
 * Translates the feature set of a database into the flags of the column grid, one feature for each
 * flag, so a feature the database lacks leaves its part of the grid switched off.
 */
#include "views/structure/SchemaTableFlags.h"

namespace vorn {

SchemaTableFlags SchemaTableFlags::fromFeatures(DatabaseFeatures features)
{
    SchemaTableFlags flags;
    flags.canAlterTable = features.contains(DatabaseFeatures::alterTable);
    flags.showCheckColumn = features.contains(DatabaseFeatures::checkConstraints);
    flags.canAlterNullable = features.contains(DatabaseFeatures::alterColumnNullability);
    flags.canAlterType = features.contains(DatabaseFeatures::alterColumnType);
    flags.canAlterForeignKey = features.contains(DatabaseFeatures::alterForeignKey);
    flags.canAlterDefault = features.contains(DatabaseFeatures::alterColumnDefault);
    return flags;
}

}  // namespace vorn
