#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One open tab of a database window, named by its kind and payload. Table
// tabs are identified by the table name alone, so a window holds at most one
// tab per table.
class DatabaseTab {
public:
    // In declaration order; the position takes part in the hash.
    enum class Kind { query,
                      table,
                      queryLog,
                      newTable };

    static DatabaseTab query(const QUuid& uuid) { return DatabaseTab(Kind::query, uuid, {}); }
    static DatabaseTab table(const QString& tableName) { return DatabaseTab(Kind::table, {}, tableName); }
    static DatabaseTab queryLog() { return DatabaseTab(Kind::queryLog, {}, {}); }
    static DatabaseTab newTable(const QUuid& uuid) { return DatabaseTab(Kind::newTable, uuid, {}); }

    // The query log tab; there so the type can travel in signals.
    DatabaseTab() = default;

    Kind kind() const { return m_kind; }
    bool isTable() const { return m_kind == Kind::table; }
    // The UUID of a query or new-table tab, null for the others.
    QUuid uuid() const { return m_uuid; }
    // The table name of a table tab, empty for the others.
    QString tableName() const { return m_tableName; }

    // "query_" + UUID, "table_" + table name, "queryLog", "newTable_" + UUID.
    QString id() const;
    // The tab an id names: "queryLog", "query_" or "newTable_" and a UUID in
    // its 36-character form, or "table_" and any table name (empty included).
    static std::optional<DatabaseTab> fromId(const QString& id);
    // The identity of the tab's view: the id with "-" in place of "_".
    QString viewIdentity() const;

    friend bool operator==(const DatabaseTab&, const DatabaseTab&) = default;

private:
    DatabaseTab(Kind kind, const QUuid& uuid, const QString& tableName)
        : m_kind(kind), m_uuid(uuid), m_tableName(tableName)
    {
    }

    QString payloadText() const;

    Kind m_kind = Kind::queryLog;
    QUuid m_uuid;
    QString m_tableName;
};

size_t qHash(const DatabaseTab& tab, size_t seed = 0);

}  // namespace vorn

Q_DECLARE_METATYPE(vorn::DatabaseTab)
