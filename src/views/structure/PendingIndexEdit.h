#pragma once

#include <QString>
#include <QUuid>

namespace vorn {

// The new index typed into the index grid's ghost row.
struct PendingIndexEdit {
    QUuid id = QUuid::createUuid();
    QString name;
    // The index method.
    QString indexType = QStringLiteral("btree");
    bool isUnique = false;
    // The column names as typed, separated by commas.
    QString columns;
    // The condition of a partial index as typed; empty: none.
    QString condition;

    // Return queues the entry only with a name and columns.
    bool isValid() const { return !name.isEmpty() && !columns.isEmpty(); }

    friend bool operator==(const PendingIndexEdit&, const PendingIndexEdit&) = default;
};

}  // namespace vorn
