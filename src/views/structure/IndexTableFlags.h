#pragma once

#include "database/DatabaseFeatures.h"
#include "sql/SqlDialect.h"

namespace vorn {

// What of an index the commit can change where the index is a primary key:
// PostgreSQL restates its name and columns, MySQL and MariaDB only its
// columns (the key is always named PRIMARY), SQLite nothing.
enum class PrimaryKeyEdits { nameAndColumns,
                             columns,
                             none };

// Which columns the index grid has, fixed when the grid is made, and what a
// primary key's row may change.
struct IndexTableFlags {
    bool showAlgorithmColumn = false;
    bool showConditionColumn = false;
    PrimaryKeyEdits primaryKeyEdits = PrimaryKeyEdits::none;

    static IndexTableFlags fromFeatures(DatabaseFeatures features, SqlDialect dialect)
    {
        IndexTableFlags flags;
        flags.showAlgorithmColumn = features.contains(DatabaseFeatures::indexAlgorithms);
        flags.showConditionColumn = features.contains(DatabaseFeatures::partialIndexes);
        flags.primaryKeyEdits = dialect == SqlDialect::postgres ? PrimaryKeyEdits::nameAndColumns
            : dialect == SqlDialect::mysql                      ? PrimaryKeyEdits::columns
                                                                : PrimaryKeyEdits::none;
        return flags;
    }
    bool operator==(const IndexTableFlags&) const = default;
};

}  // namespace vorn
