#include "ConnectionLabel.h"

namespace vorn {

QString toString(ConnectionLabel label)
{
    switch (label) {
    case ConnectionLabel::production: return QStringLiteral("Production");
    case ConnectionLabel::staging: return QStringLiteral("Staging");
    case ConnectionLabel::development: return QStringLiteral("Development");
    case ConnectionLabel::testing: return QStringLiteral("Testing");
    case ConnectionLabel::local: return QStringLiteral("Local");
    }
    return {};
}

std::optional<ConnectionLabel> connectionLabelFromString(const QString& text)
{
    for (ConnectionLabel label : allConnectionLabels()) {
        if (toString(label) == text)
            return label;
    }
    return std::nullopt;
}

QList<ConnectionLabel> allConnectionLabels()
{
    return {ConnectionLabel::production, ConnectionLabel::staging, ConnectionLabel::development, ConnectionLabel::testing,
            ConnectionLabel::local};
}

}  // namespace vorn
