/*
 * Formats a UUID, upper-cased because QUuid::toString() gives lower-case digits.
 */
#include "UuidText.h"

namespace vorn {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace vorn
