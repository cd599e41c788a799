#pragma once

#include "DatabaseFeatures.h"
#include "sql/SqlDialect.h"
#include "ValueRenderer.h"

#include <QStringList>

namespace vorn {

// The tables that are constant per driver: capability masks, the renderer
// per column type and the vocabulary lists for completion and pickers.
class DialectTables {
public:
    static DatabaseFeatures supportedFeatures(SqlDialect dialect);
    static ValueRenderer valueRenderer(SqlDialect dialect, const QString& typeName);
    static QStringList sqlKeywords(SqlDialect dialect);
    static QStringList sqlFunctions(SqlDialect dialect);
    static QStringList dataTypes(SqlDialect dialect);
    static QStringList indexAlgorithms(SqlDialect dialect);
    static QStringList whereClauseKeywords(SqlDialect dialect);
};

}  // namespace vorn
