#pragma once

#include "models/ConnectionLabel.h"

#include <QColor>

namespace vorn {

// The colour of each fixed connection label: one table for the connection
// list and the label picker.
QColor connectionLabelColor(ConnectionLabel label);

}  // namespace vorn
