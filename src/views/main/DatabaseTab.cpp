/*
 * Turns a tab's kind and payload into strings and a hash. The kind decides which payload counts:
 * the UUID for query and new-table tabs, the name for table tabs, nothing for the log. id() and
 * viewIdentity() put a prefix per kind before payloadText(), and qHash mixes in the same fields.
 */
#include "DatabaseTab.h"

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

// Same scheme as id() with another separator, so the two are not interchangeable: table users
// gives table-users here and table_users there.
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
    // The kind goes in first, so a query and a new-table tab with equal UUIDs hash from different
    // seeds, and the log hashes by kind alone.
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
