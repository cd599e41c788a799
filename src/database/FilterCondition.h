#pragma once

#include "FilterOperator.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One filter row; equal only when every field, the id included, is equal.
struct FilterCondition {
    QUuid id = QUuid::createUuid();
    QString column;
    FilterOperator filterOperator = FilterOperator::equals;
    QString value;
    std::optional<QString> secondValue;

    bool operator==(const FilterCondition& other) const = default;
};

}  // namespace vorn
