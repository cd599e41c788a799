/*
 * Plain data describing an index.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorn {

// One index of a table.
struct IndexInfo {
    // Random for each new object, so two descriptions of the same index get different ids unless
    // copied.
    QUuid id = QUuid::createUuid();
    QString name;
    QStringList columns;
    bool isUnique = false;
    bool isPrimary = false;
    QString indexType;
    std::optional<QString> condition;
    std::optional<QStringList> include;
    std::optional<QString> comment;
    qint64 ordinalPosition = 0;
};

}  // namespace vorn
