#pragma once

#include <QString>
#include <QUuid>

namespace vorn {

// One column row of the create-table dialog, as typed.
struct NewColumnDefinition {
    QUuid id = QUuid::createUuid();
    QString name;
    QString type = QStringLiteral("TEXT");
    bool isPrimaryKey = false;
    bool nullable = true;
    // Empty for no default.
    QString defaultValue;

    // Both the name and the type are given, exactly as typed.
    bool isValid() const { return !name.isEmpty() && !type.isEmpty(); }

    friend bool operator==(const NewColumnDefinition&, const NewColumnDefinition&) = default;
};

}  // namespace vorn
