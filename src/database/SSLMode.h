#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The TLS mode of a connection; the raw texts are also what is stored and shown.
enum class SSLMode { disable,
                     prefer,
                     require,
                     verifyCA,
                     verifyFull };

QString toString(SSLMode mode);
std::optional<SSLMode> sslModeFromString(const QString& text);
QList<SSLMode> allSSLModes();

}  // namespace vorn
