/*
 * Each factory fixes the kind through the private constructor and fills the one member that kind
 * uses, text or flag, leaving the other at its default.
 */
#include "IndexAlteration.h"

#include <QHashFunctions>

namespace vorn {

IndexAlteration IndexAlteration::rename(QString newName)
{
    IndexAlteration alteration(Kind::rename);
    alteration.m_text = std::move(newName);
    return alteration;
}

IndexAlteration IndexAlteration::setAlgorithm(QString algorithm)
{
    IndexAlteration alteration(Kind::setAlgorithm);
    alteration.m_text = std::move(algorithm);
    return alteration;
}

IndexAlteration IndexAlteration::setUnique(bool unique)
{
    IndexAlteration alteration(Kind::setUnique);
    alteration.m_flag = unique;
    return alteration;
}

IndexAlteration IndexAlteration::setColumns(QString columns)
{
    IndexAlteration alteration(Kind::setColumns);
    alteration.m_text = std::move(columns);
    return alteration;
}

IndexAlteration IndexAlteration::setCondition(std::optional<QString> condition)
{
    IndexAlteration alteration(Kind::setCondition);
    alteration.m_text = std::move(condition);
    return alteration;
}

size_t qHash(const IndexAlteration& alteration, size_t seed)
{
    // Equality tells an absent condition from an empty one, but text() gives an empty string for
    // both, so has_value() is hashed as well to keep them apart.
    return qHashMulti(seed, int(alteration.kind()), alteration.condition().has_value(), alteration.text(),
                      alteration.unique());
}

}  // namespace vorn
