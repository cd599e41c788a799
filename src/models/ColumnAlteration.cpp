/*
 * Builds the alterations of a column and sorts them into families. A factory sets the kind and at
 * most one payload member, and the others keep their defaults. The accessors don't check the kind,
 * so a reader has to look at kind() first to know which of them means something. Equality and hash
 * take in all members, which works because the unused ones are the same in any two alterations of
 * one kind.
 */
#include "ColumnAlteration.h"

#include <QHashFunctions>

namespace vorn {

ColumnAlteration ColumnAlteration::rename(QString newName)
{
    ColumnAlteration alteration(Kind::rename);
    alteration.m_text = std::move(newName);
    return alteration;
}

ColumnAlteration ColumnAlteration::setType(QString type)
{
    ColumnAlteration alteration(Kind::setType);
    alteration.m_text = std::move(type);
    return alteration;
}

ColumnAlteration ColumnAlteration::setNullable(bool nullable)
{
    ColumnAlteration alteration(Kind::setNullable);
    // False is also the member's default, so only the kind tells setNullable(false) apart from an
    // alteration that has no flag.
    alteration.m_flag = nullable;
    return alteration;
}

ColumnAlteration ColumnAlteration::setDefault(EditValue value)
{
    ColumnAlteration alteration(Kind::setDefault);
    alteration.m_value = std::move(value);
    return alteration;
}

ColumnAlteration ColumnAlteration::dropDefault()
{
    return ColumnAlteration(Kind::dropDefault);
}

ColumnAlteration ColumnAlteration::setCheck(QString expression)
{
    ColumnAlteration alteration(Kind::setCheck);
    alteration.m_text = std::move(expression);
    return alteration;
}

ColumnAlteration ColumnAlteration::dropCheck()
{
    return ColumnAlteration(Kind::dropCheck);
}

ColumnAlteration ColumnAlteration::setForeignKey(QString reference)
{
    ColumnAlteration alteration(Kind::setForeignKey);
    alteration.m_text = std::move(reference);
    return alteration;
}

ColumnAlteration ColumnAlteration::dropForeignKey()
{
    return ColumnAlteration(Kind::dropForeignKey);
}

ColumnAlteration::Family ColumnAlteration::family() const
{
    switch (m_kind) {
    case Kind::rename:
        return Family::rename;
    case Kind::setType:
        return Family::type;
    case Kind::setNullable:
        return Family::nullability;
    // Setting and dropping share a family, so a pending change can't hold both a new default and
    // its removal.
    case Kind::setDefault:
    case Kind::dropDefault:
        return Family::defaultValue;
    case Kind::setCheck:
    case Kind::dropCheck:
        return Family::checkConstraint;
    case Kind::setForeignKey:
    case Kind::dropForeignKey:
        return Family::foreignKey;
    }
    // Reached only if m_kind holds none of the enumerators; with no default label in the switch, a
    // compiler can warn about a new kind that is not handled.
    return Family::rename;
}

size_t qHash(const ColumnAlteration& alteration, size_t seed)
{
    return qHashMulti(seed, int(alteration.kind()), alteration.text(), alteration.nullable(),
                      alteration.defaultValue());
}

}  // namespace vorn
