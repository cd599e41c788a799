/*
 * Converts a tab to its text id and back, and derives a view identity and a hash from the same
 * kind and payload. fromId() reads what id() writes, so a prefix or the UUID form must change in
 * both together. Kinds without a payload yield fixed text.
 */
#include "views/tabs/DatabaseTab.h"

#include "utilities/UuidText.h"

namespace vorn {

QString DatabaseTab::payloadText() const
{
    switch (m_kind) {
    case Kind::query:
    case Kind::newTable:
        return uuidText(m_uuid);
    case Kind::table:
        return m_tableName;
    case Kind::queryLog:
        break;
    }
    return {};
}

QString DatabaseTab::id() const
{
    switch (m_kind) {
    case Kind::query:
        return QStringLiteral("query_") + payloadText();
    case Kind::table:
        return QStringLiteral("table_") + payloadText();
    case Kind::queryLog:
        return QStringLiteral("queryLog");
    case Kind::newTable:
        return QStringLiteral("newTable_") + payloadText();
    }
    return {};
}

namespace {
std::optional<QUuid> uuidFromText(QStringView text)
{
    // Only the bare form, as the ids are written: no braces.
    const QUuid uuid = QUuid::fromString(text);
    // QUuid::fromString() also takes braces, which make 38 characters, so the length check keeps
    // them out. It returns the null UUID for unreadable text, so a null result counts as a
    // failure.
    if (text.size() != 36 || uuid.isNull())
        return std::nullopt;
    return uuid;
}
}  // namespace

std::optional<DatabaseTab> DatabaseTab::fromId(const QString& id)
{
    static const QString queryPrefix = QStringLiteral("query_");
    static const QString newTablePrefix = QStringLiteral("newTable_");
    static const QString tablePrefix = QStringLiteral("table_");
    if (id == QLatin1String("queryLog"))
        return queryLog();
    if (id.startsWith(queryPrefix)) {
        const std::optional<QUuid> uuid = uuidFromText(QStringView(id).mid(queryPrefix.size()));
        return uuid ? std::optional(query(*uuid)) : std::nullopt;
    }
    if (id.startsWith(newTablePrefix)) {
        const std::optional<QUuid> uuid = uuidFromText(QStringView(id).mid(newTablePrefix.size()));
        return uuid ? std::optional(newTable(*uuid)) : std::nullopt;
    }
    // Whatever follows the prefix is the name, unchecked: "table_query_1" gives the table
    // "query_1". No prefix here begins another one, so the order of these tests does not matter.
    if (id.startsWith(tablePrefix))
        return table(id.mid(tablePrefix.size()));
    return std::nullopt;
}

QString DatabaseTab::viewIdentity() const
{
    switch (m_kind) {
    case Kind::query:
        return QStringLiteral("query-") + payloadText();
    case Kind::table:
        return QStringLiteral("table-") + payloadText();
    case Kind::queryLog:
        return QStringLiteral("queryLog");
    case Kind::newTable:
        return QStringLiteral("newTable-") + payloadText();
    }
    return {};
}

size_t qHash(const DatabaseTab& tab, size_t seed)
{
    // Mixing in the kind lets a query tab and a new-table tab with the same UUID hash differently,
    // in line with operator==, which also compares the kind.
    seed = qHashMulti(seed, int(tab.kind()));
    switch (tab.kind()) {
    case DatabaseTab::Kind::query:
    case DatabaseTab::Kind::newTable:
        return qHash(tab.uuid(), seed);
    case DatabaseTab::Kind::table:
        return qHash(tab.tableName(), seed);
    case DatabaseTab::Kind::queryLog:
        break;
    }
    return seed;
}

}  // namespace vorn
