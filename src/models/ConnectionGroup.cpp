#include "ConnectionGroup.h"

#include "JsonRecordReader.h"
#include "utilities/UuidText.h"

#include <QHashFunctions>

namespace vorn {

const QUuid ConnectionGroup::noGroupId = QUuid();

QJsonObject ConnectionGroup::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("isCollapsed"), isCollapsed},
        {QStringLiteral("createdAt"), JsonRecordReader::referenceSeconds(createdAt)},
        {QStringLiteral("sortOrder"), sortOrder},
    };
}

ConnectionGroup ConnectionGroup::fromJson(const QJsonValue& record)
{
    const JsonRecordReader reader(record);
    ConnectionGroup group;
    group.id = reader.requiredUuid(QStringLiteral("id"));
    group.name = reader.requiredString(QStringLiteral("name"));
    group.isCollapsed = reader.requiredBool(QStringLiteral("isCollapsed"));
    group.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    group.sortOrder = reader.requiredInteger(QStringLiteral("sortOrder"));
    return group;
}

size_t qHash(const ConnectionGroup& group, size_t seed)
{
    return qHashMulti(seed, group.id, group.name, group.isCollapsed, group.createdAt, group.sortOrder);
}

}  // namespace vorn
