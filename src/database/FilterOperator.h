/*
 * Declares the filter operators and their conversions to and from SQL text.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The comparison operators of the filter vocabulary.
enum class FilterOperator {
    equals,
    notEquals,
    lessThan,
    lessThanOrEqual,
    greaterThan,
    greaterThanOrEqual,
    like,
    notLike,
    isNull,
    isNotNull,
    in,
    notIn,
    between
};

QString toString(FilterOperator op);
// Gives nullopt for unknown text, so callers must choose their own fallback.
std::optional<FilterOperator> filterOperatorFromString(const QString& text);
QList<FilterOperator> allFilterOperators();

}  // namespace vorn
