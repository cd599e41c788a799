#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// An index to be created.
struct IndexDefinition {
    QString name;
    QStringList columns;
    bool isUnique = false;
    // The index method (such as btree); absent for the database's default.
    std::optional<QString> indexType;
    // The predicate of a partial index, without the keyword WHERE.
    std::optional<QString> condition;

    bool operator==(const IndexDefinition& other) const = default;
};

size_t qHash(const IndexDefinition& definition, size_t seed = 0);

}  // namespace vorn
