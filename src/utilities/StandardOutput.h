#pragma once

#include <QString>

namespace vorn {

// Writes the text and a line break to standard output as UTF-8, flushed at
// once so that lines of the program and of its libraries stay in order.
void printLine(const QString& text);

}  // namespace vorn
