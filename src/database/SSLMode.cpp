/*
 * Maps each TLS mode to its fixed text and back, with toString as the single table that both
 * directions use.
 */
#include "SSLMode.h"

namespace vorn {

QString toString(SSLMode mode)
{
    switch (mode) {
    case SSLMode::disable: return QStringLiteral("Disable");
    case SSLMode::prefer: return QStringLiteral("Prefer");
    case SSLMode::require: return QStringLiteral("Require");
    case SSLMode::verifyCA: return QStringLiteral("Verify CA");
    case SSLMode::verifyFull: return QStringLiteral("Verify Full");
    }
    return {};
}

// Compares text with toString of every listed mode, so the match is exact and case-sensitive:
// "Verify CA" gives verifyCA, while "verify ca" gives no mode.
std::optional<SSLMode> sslModeFromString(const QString& text)
{
    for (SSLMode mode : allSSLModes()) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QList<SSLMode> allSSLModes()
{
    return {SSLMode::disable, SSLMode::prefer, SSLMode::require, SSLMode::verifyCA, SSLMode::verifyFull};
}

}  // namespace vorn
