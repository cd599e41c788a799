#pragma once

#include "FieldType.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorn {

// One column of a table or of a result.
struct ColumnInfo {
    QUuid id = QUuid::createUuid();
    QString name;
    QString type;
    bool nullable = true;
    bool isPrimaryKey = false;
    FieldType fieldType;
    std::optional<QStringList> enumValues;
    std::optional<QString> defaultValue;
    std::optional<QString> checkConstraint;
    std::optional<QString> foreignKey;
    std::optional<QString> comment;
    qint64 ordinalPosition = 0;

    // The kind of values a type name holds; non-empty labels make it an enum.
    static FieldType detectFieldType(const QString& typeName, const std::optional<QStringList>& enumValues);
};

}  // namespace vorn
