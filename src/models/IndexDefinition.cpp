/*
 * Hashes an index definition over the same five fields that its equality compares.
 */
#include "IndexDefinition.h"

#include <QHashFunctions>

namespace vorn {

size_t qHash(const IndexDefinition& definition, size_t seed)
{
    using ::qHash;
    size_t hash = qHashMulti(seed, definition.name, definition.columns, definition.isUnique);
    // An absent option mixes in false instead of being skipped.
    hash = definition.indexType ? qHash(*definition.indexType, hash) : qHash(false, hash);
    return definition.condition ? qHash(*definition.condition, hash) : qHash(false, hash);
}

}  // namespace vorn
