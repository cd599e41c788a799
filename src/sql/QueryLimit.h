#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The default row limit of a query tab, in the order of its picker.
enum class QueryLimit { twentyFive,
                        oneHundred,
                        fiveHundred,
                        noLimit };

// "25 rows", "100 rows", "500 rows", "No limit".
QString toString(QueryLimit limit);
// Exactly those four texts; anything else gives none.
std::optional<QueryLimit> queryLimitFromString(const QString& text);
QList<QueryLimit> allQueryLimits();
// 25, 100 or 500; none for noLimit.
std::optional<int> rowCount(QueryLimit limit);

}  // namespace vorn
