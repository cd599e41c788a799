/*
 * Ties each row limit to its picker text and row count, and finds a limit again from its text.
 */
#include "sql/QueryLimit.h"

namespace vorn {

QString toString(QueryLimit limit)
{
    switch (limit) {
    case QueryLimit::twentyFive: return QStringLiteral("25 rows");
    case QueryLimit::oneHundred: return QStringLiteral("100 rows");
    case QueryLimit::fiveHundred: return QStringLiteral("500 rows");
    case QueryLimit::noLimit: return QStringLiteral("No limit");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

std::optional<QueryLimit> queryLimitFromString(const QString& text)
{
    // Comparing with toString keeps both directions in step; a limit absent from allQueryLimits is
    // not found here.
    for (QueryLimit limit : allQueryLimits()) {
        if (toString(limit) == text)
            return limit;
    }
    return std::nullopt;
}

QList<QueryLimit> allQueryLimits()
{
    return {QueryLimit::twentyFive, QueryLimit::oneHundred, QueryLimit::fiveHundred, QueryLimit::noLimit};
}

std::optional<int> rowCount(QueryLimit limit)
{
    switch (limit) {
    case QueryLimit::twentyFive: return 25;
    case QueryLimit::oneHundred: return 100;
    case QueryLimit::fiveHundred: return 500;
    case QueryLimit::noLimit: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vorn
