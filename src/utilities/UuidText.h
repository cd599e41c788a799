#pragma once

#include <QString>
#include <QUuid>

namespace vorn {

// The 36-character form of a UUID with upper-case hexadecimal digits: how a
// saved connection's id is stored, and how its keychain item and icon file
// are named.
QString uuidText(const QUuid& id);

}  // namespace vorn
