#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// A fixed environment label of a saved connection; its raw text is its name
// and its stored form.
enum class ConnectionLabel { production,
                             staging,
                             development,
                             testing,
                             local };

QString toString(ConnectionLabel label);
std::optional<ConnectionLabel> connectionLabelFromString(const QString& text);
QList<ConnectionLabel> allConnectionLabels();

}  // namespace vorn
