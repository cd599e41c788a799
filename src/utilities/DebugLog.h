#pragma once

#include <QString>

namespace vorn {

// Writes one diagnostic line to standard output, the system log and the
// diagnostic file. Never fails.
void debugLog(const QString& message);

// The diagnostic file, "/tmp/vorn-debug.log" unless a test moves it.
QString debugLogPath();
void setDebugLogPath(const QString& path);

}  // namespace vorn
