#pragma once

#include <QString>

namespace vorn {

// Whether a table tab shows the table's rows or its structure.
enum class TableBrowserViewMode { data,
                                  structure };

// "Data" or "Schema".
inline QString toString(TableBrowserViewMode mode)
{
    return mode == TableBrowserViewMode::data ? QStringLiteral("Data") : QStringLiteral("Schema");
}

}  // namespace vorn
