#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One recorded statement; a failure may carry both a duration and an error.
struct QueryLogEntry {
    QUuid id;
    QDateTime timestamp;
    QString query;
    std::optional<double> executionTime;
    std::optional<QString> error;
};

}  // namespace vorn
