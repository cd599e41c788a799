/*
 * Hashes a column definition over the same fields its equality compares, so equal definitions get
 * equal hashes.
 */
#include "ColumnDefinition.h"

#include <QHashFunctions>

namespace vorn {

size_t qHash(const ColumnDefinition& definition, size_t seed)
{
    using ::qHash;
    size_t hash = qHashMulti(seed, definition.name, definition.type, definition.nullable, definition.isPrimaryKey,
                             definition.isUnique);
    // The using declaration is needed for qHash(false, hash): a bool has no namespace to search,
    // and the overloads in vorn hide the global ones.
    hash = definition.defaultValue ? qHash(*definition.defaultValue, hash) : qHash(false, hash);
    return definition.checkConstraint ? qHash(*definition.checkConstraint, hash) : qHash(false, hash);
}

}  // namespace vorn
