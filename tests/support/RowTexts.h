#pragma once

#include "database/QueryResult.h"

#include <QStringList>

namespace vorn::test {

// A result's rows as "a|b|c", NULL as "<NULL>": how the integration tests
// compare what a table holds.
inline QStringList rowTexts(const QueryResult& result)
{
    QStringList rows;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < result.columnCount(); ++column)
            cells.append(result.cellText(row, column).value_or(QStringLiteral("<NULL>")));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

}  // namespace vorn::test
