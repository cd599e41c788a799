#pragma once

#include "EditValue.h"

#include <QString>
#include <optional>

namespace vorn {

// A column to be created, by a new table or by an added column.
struct ColumnDefinition {
    QString name;
    // SQL type as the user wrote it.
    QString type;
    bool nullable = true;
    std::optional<EditValue> defaultValue;
    bool isPrimaryKey = false;
    bool isUnique = false;
    // A CHECK expression without the keyword and the parentheses.
    std::optional<QString> checkConstraint;

    bool operator==(const ColumnDefinition& other) const = default;
};

size_t qHash(const ColumnDefinition& definition, size_t seed = 0);

}  // namespace vorn
