#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

namespace vorn {

// A named, collapsible folder of saved connections.
struct ConnectionGroup {
    QUuid id;
    QString name;
    bool isCollapsed = false;
    QDateTime createdAt;
    qint64 sortOrder = 0;  // among the groups

    // Names the section of ungrouped connections wherever a group id is
    // expected; never the id of a real group.
    static const QUuid noGroupId;

    bool operator==(const ConnectionGroup& other) const = default;

    QJsonObject toJson() const;
    // Every key is required; throws RecordDecodingError.
    static ConnectionGroup fromJson(const QJsonValue& record);
};

size_t qHash(const ConnectionGroup& group, size_t seed = 0);

}  // namespace vorn
