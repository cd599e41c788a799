#pragma once

#include "models/Connection.h"
#include "models/ConnectionGroup.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorn {

// The saved connections and groups, kept in the preferences store as JSON
// lists. Every change reads the list as it is stored now, changes it and
// writes all of it back, so managers living side by side (the connection
// window's, each database window's) never undo each other's changes; after a
// write every manager takes in the new lists. Records the store holds but
// that cannot be read are kept there unchanged (see storeProblems()).
// Lives on the GUI thread.
class ConnectionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<vorn::Connection> connections READ connections NOTIFY connectionsChanged)
    Q_PROPERTY(QList<vorn::ConnectionGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(bool isNoGroupCollapsed READ isNoGroupCollapsed NOTIFY isNoGroupCollapsedChanged)

public:
    static const QString connectionsKey;  // "saved_connections"
    static const QString groupsKey;  // "saved_connection_groups"
    static const QString noGroupCollapsedKey;  // "no_group_collapsed"

    explicit ConnectionManager(QObject* parent = nullptr);
    ~ConnectionManager() override;

    // In stored order, not display order.
    const QList<Connection>& connections() const { return m_connections; }
    const QList<ConnectionGroup>& groups() const { return m_groups; }
    bool isNoGroupCollapsed() const { return m_isNoGroupCollapsed; }
    // What the last read of the store could not use, in words for people.
    const QStringList& storeProblems() const { return m_storeProblems; }

    // Replaces the connection with the same id, or appends it.
    void saveConnection(const Connection& connection);
    // Changes only the page size of a saved connection (the database window's
    // one change), leaving every other field as stored.
    void savePageSize(const QUuid& connectionId, qint64 pageSize);
    // Removes the connection and its icon file, then deletes its keychain
    // password; a keychain failure is ignored.
    QCoro::Task<void> deleteConnection(Connection connection);
    void saveGroup(const ConnectionGroup& group);
    // Its connections become ungrouped and keep their sortOrder.
    void deleteGroup(const ConnectionGroup& group);
    // ConnectionGroup::noGroupId toggles the section of ungrouped connections.
    void toggleGroupCollapsed(const QUuid& groupId);

    // Display order: ascending sortOrder, ties in stored order.
    QList<Connection> connections(const ConnectionGroup& group) const;
    QList<Connection> ungroupedConnections() const;
    QList<ConnectionGroup> sortedGroups() const;

    // Drops the group before the group at toIndex (counted before the move)
    // and numbers all groups by position.
    void moveGroup(const QUuid& groupId, qsizetype toIndex);
    // Moves the connection into the group (nothing: ungrouped), at the
    // position or at the end, and renumbers the groups involved.
    void moveConnection(const QUuid& connectionId, std::optional<QUuid> toGroup, std::optional<qsizetype> position);

Q_SIGNALS:
    void connectionsChanged();
    void groupsChanged();
    void isNoGroupCollapsedChanged();

private:
    // Each change gets the lists as stored now and answers whether to write.
    using ConnectionsChange = std::function<bool(QList<Connection>&)>;
    using GroupsChange = std::function<bool(QList<ConnectionGroup>&)>;
    static void changeStoredConnections(const ConnectionsChange& change);
    static void changeStoredGroups(const GroupsChange& change);
    static void reloadAllManagers();

    void reload();

    QList<Connection> m_connections;
    QList<ConnectionGroup> m_groups;
    bool m_isNoGroupCollapsed = false;
    QStringList m_storeProblems;
};

}  // namespace vorn
