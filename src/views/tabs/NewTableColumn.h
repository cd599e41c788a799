#pragma once

#include <QString>
#include <QUuid>

namespace vorn {

// One column row of a new-table tab.
struct NewTableColumn {
    QUuid id = QUuid::createUuid();
    QString name;
    QString type = QStringLiteral("TEXT");
    bool nullable = true;
    bool isPrimaryKey = false;
    QString defaultValue;

    friend bool operator==(const NewTableColumn&, const NewTableColumn&) = default;
};

}  // namespace vorn
