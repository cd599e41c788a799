/*
 * Builds the enumeration type, the one factory that attaches labels.
 */
#include "FieldType.h"

namespace vorn {

FieldType FieldType::enumeration(QStringList values)
{
    FieldType type(Kind::enumType);
    type.m_enumValues = std::move(values);
    return type;
}

}  // namespace vorn
