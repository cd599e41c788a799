/*
 * Translates filter operators to their SQL spelling and back. The reverse direction searches
 * allFilterOperators() and compares toString() results, so one table of texts serves both ways.
 */
#include "FilterOperator.h"

namespace vorn {

QString toString(FilterOperator op)
{
    switch (op) {
    case FilterOperator::equals: return QStringLiteral("=");
    case FilterOperator::notEquals: return QStringLiteral("!=");
    case FilterOperator::lessThan: return QStringLiteral("<");
    case FilterOperator::lessThanOrEqual: return QStringLiteral("<=");
    case FilterOperator::greaterThan: return QStringLiteral(">");
    case FilterOperator::greaterThanOrEqual: return QStringLiteral(">=");
    case FilterOperator::like: return QStringLiteral("LIKE");
    case FilterOperator::notLike: return QStringLiteral("NOT LIKE");
    // This operator and the next are complete without a value, whereas BETWEEN needs two.
    case FilterOperator::isNull: return QStringLiteral("IS NULL");
    case FilterOperator::isNotNull: return QStringLiteral("IS NOT NULL");
    case FilterOperator::in: return QStringLiteral("IN");
    case FilterOperator::notIn: return QStringLiteral("NOT IN");
    case FilterOperator::between: return QStringLiteral("BETWEEN");
    }
    return {};
}

// The text must match exactly, with its case and single spaces: "NOT LIKE" is found, "not like" is
// not. "<>" gives nullopt too, because notEquals is spelled "!=".
std::optional<FilterOperator> filterOperatorFromString(const QString& text)
{
    for (FilterOperator op : allFilterOperators()) {
        if (toString(op) == text)
            return op;
    }
    return std::nullopt;
}

// Follows the order of the enumeration. An operator missing here still has a text but cannot be
// read back from it.
QList<FilterOperator> allFilterOperators()
{
    return {FilterOperator::equals, FilterOperator::notEquals, FilterOperator::lessThan,
            FilterOperator::lessThanOrEqual, FilterOperator::greaterThan, FilterOperator::greaterThanOrEqual,
            FilterOperator::like, FilterOperator::notLike, FilterOperator::isNull, FilterOperator::isNotNull,
            FilterOperator::in, FilterOperator::notIn, FilterOperator::between};
}

}  // namespace vorn
