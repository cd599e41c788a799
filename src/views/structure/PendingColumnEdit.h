#pragma once

#include <QString>
#include <QUuid>

namespace vorn {

// The new column typed into the column grid's ghost row.
struct PendingColumnEdit {
    QUuid id = QUuid::createUuid();
    QString name;
    QString type = QStringLiteral("TEXT");
    bool nullable = true;
    // Empty: no default.
    QString defaultValue;

    friend bool operator==(const PendingColumnEdit&, const PendingColumnEdit&) = default;
};

}  // namespace vorn
