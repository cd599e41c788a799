/*
 * Keeps saved connections and groups in the preferences store and mirrors them in every live
 * manager. A change reads the stored list afresh, edits it, writes it back and then reloads all
 * managers; the members are a copy that only reload() replaces. Signals come from reload() too,
 * and only for the parts that differ. Order within a section follows sortOrder, with ties left in
 * stored order.
 */
#include "ConnectionManager.h"

#include "IconStorageService.h"
#include "KeychainError.h"
#include "KeychainService.h"
#include "SavedRecordList.h"
#include "utilities/PreferencesStore.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>

namespace vorn {

// These are the names under which the data is stored; with another name, what was saved before
// would no longer be found.
const QString ConnectionManager::connectionsKey = QStringLiteral("saved_connections");
const QString ConnectionManager::groupsKey = QStringLiteral("saved_connection_groups");
const QString ConnectionManager::noGroupCollapsedKey = QStringLiteral("no_group_collapsed");

namespace {
Q_LOGGING_CATEGORY(managerLog, "ConnectionManager")

QList<ConnectionManager*>& liveManagers()
{
    // Created on first use, so it exists before any constructor or destructor touches it.
    static QList<ConnectionManager*> managers;
    return managers;
}

template <typename Record>
qsizetype firstIndexOf(const QList<Record>& records, const QUuid& id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
    return found == records.end() ? -1 : found - records.begin();
}

template <typename Record>
QList<Record> stableSortedBySortOrder(QList<Record> records)
{
    // The sort is stable so that records with equal sortOrder keep their stored order and do not
    // jump about between calls.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.sortOrder < b.sortOrder; });
    return records;
}

QList<Connection> connectionsInGroup(const QList<Connection>& connections, const std::optional<QUuid>& groupId)
{
    QList<Connection> members;
    for (const Connection& connection : connections) {
        if (connection.groupId == groupId)
            members.append(connection);
    }
    return stableSortedBySortOrder(members);
}

// Gives the connections of the ids, in this order, the sortOrder 0, 1, 2, ...
void numberInOrder(QList<Connection>& connections, const QList<QUuid>& ids)
{
    // Each id must be in the list, since the index is used without a check for -1. The callers
    // take their ids from the same list.
    for (qsizetype position = 0; position < ids.size(); ++position)
        connections[firstIndexOf(connections, ids[position])].sortOrder = position;
}

QList<QUuid> idsOf(const QList<Connection>& connections)
{
    QList<QUuid> ids;
    for (const Connection& connection : connections)
        ids.append(connection.id);
    return ids;
}
}  // namespace

// Registers the manager, so that changes made through other managers reach it as well, and then
// loads. Only the problems of this first read are logged; later reloads just refresh
// m_storeProblems.
ConnectionManager::ConnectionManager(QObject* parent)
    : QObject(parent)
{
    liveManagers().append(this);
    reload();
    for (const QString& problem : m_storeProblems)
        qCWarning(managerLog).noquote() << problem;
}

ConnectionManager::~ConnectionManager()
{
    liveManagers().removeOne(this);
}

void ConnectionManager::reload()
{
    const std::unique_ptr<QSettings> store = PreferencesStore::open();
    const auto groups = SavedRecordList<ConnectionGroup>::read(*store, groupsKey);
    const auto connections = SavedRecordList<Connection>::read(*store, connectionsKey);
    const bool isNoGroupCollapsed = PreferencesStore::boolValue(*store, noGroupCollapsedKey, false);
    m_storeProblems = groups.problems + connections.problems;

    // The differences are worked out before the members are overwritten, and all three members are
    // set before the first signal, so a handler of one signal already sees the groups, connections
    // and flag of the same read.
    const bool groupsDiffer = groups.records != m_groups;
    const bool connectionsDiffer = connections.records != m_connections;
    const bool collapsedDiffers = isNoGroupCollapsed != m_isNoGroupCollapsed;
    m_groups = groups.records;
    m_connections = connections.records;
    m_isNoGroupCollapsed = isNoGroupCollapsed;
    if (groupsDiffer)
        Q_EMIT groupsChanged();
    if (connectionsDiffer)
        Q_EMIT connectionsChanged();
    if (collapsedDiffers)
        Q_EMIT isNoGroupCollapsedChanged();
}

void ConnectionManager::reloadAllManagers()
{
    // A signal handler may destroy a manager while the others reload.
    QList<QPointer<ConnectionManager>> managers;
    // The loop below runs over this copy because a manager destroyed meanwhile takes itself out of
    // the live list; its QPointer here turns null and is skipped.
    for (ConnectionManager* manager : liveManagers())
        managers.append(manager);
    for (const QPointer<ConnectionManager>& manager : managers) {
        if (manager)
            manager->reload();
    }
}

// Applies the change to what is stored now, not to m_connections. A change that returns false ends
// the call with nothing written and no manager reloaded.
void ConnectionManager::changeStoredConnections(const ConnectionsChange& change)
{
    {
        // The inner block ends the life of this QSettings before the reload; its destructor writes
        // out pending changes, so the managers read the new list.
        const std::unique_ptr<QSettings> store = PreferencesStore::open();
        auto stored = SavedRecordList<Connection>::read(*store, connectionsKey);
        if (!change(stored.records))
            return;
        stored.write(*store);
    }
    reloadAllManagers();
}

void ConnectionManager::changeStoredGroups(const GroupsChange& change)
{
    {
        const std::unique_ptr<QSettings> store = PreferencesStore::open();
        auto stored = SavedRecordList<ConnectionGroup>::read(*store, groupsKey);
        if (!change(stored.records))
            return;
        stored.write(*store);
    }
    reloadAllManagers();
}

void ConnectionManager::saveConnection(const Connection& connection)
{
    // A known id is replaced where it stands, which keeps its place among records of equal
    // sortOrder; an unknown one goes to the end.
    changeStoredConnections([&](QList<Connection>& connections) {
        const qsizetype index = firstIndexOf(connections, connection.id);
        if (index < 0)
            connections.append(connection);
        else
            connections[index] = connection;
        return true;
    });
}

void ConnectionManager::savePageSize(const QUuid& connectionId, qint64 pageSize)
{
    // Sets the one field in the stored record, so other fields saved in the meantime are kept. If
    // the connection has been deleted, nothing is written and it does not come back.
    changeStoredConnections([&](QList<Connection>& connections) {
        const qsizetype index = firstIndexOf(connections, connectionId);
        if (index < 0)
            return false;
        connections[index].pageSize = pageSize;
        return true;
    });
}

// Takes the connection by value because the coroutine still needs its id after the caller's own
// object may be gone. Nothing after the wait uses the manager.
QCoro::Task<void> ConnectionManager::deleteConnection(Connection connection)
{
    // The record goes first, so the list never shows a connection whose
    // password is already gone; the keychain may take a while to answer.
    if (connection.customIconFilename)
        IconStorageService::shared().deleteIcon(*connection.customIconFilename);
    changeStoredConnections([&](QList<Connection>& connections) {
        connections.removeIf([&](const Connection& c) { return c.id == connection.id; });
        return true;
    });
    try {
        co_await KeychainService::deletePassword(connection.id);
    } catch (const KeychainError&) {
        // A password left behind does no harm to the list.
    }
}

void ConnectionManager::saveGroup(const ConnectionGroup& group)
{
    changeStoredGroups([&](QList<ConnectionGroup>& groups) {
        const qsizetype index = firstIndexOf(groups, group.id);
        if (index < 0)
            groups.append(group);
        else
            groups[index] = group;
        return true;
    });
}

void ConnectionManager::deleteGroup(const ConnectionGroup& group)
{
    changeStoredGroups([&](QList<ConnectionGroup>& groups) {
        groups.removeIf([&](const ConnectionGroup& g) { return g.id == group.id; });
        return true;
    });
    // The connections outlive their group: they move to the ungrouped section and keep their
    // sortOrder, so they mix with those already there.
    changeStoredConnections([&](QList<Connection>& connections) {
        for (Connection& connection : connections) {
            if (connection.groupId == group.id)
                connection.groupId.reset();
        }
        return true;
    });
}

void ConnectionManager::toggleGroupCollapsed(const QUuid& groupId)
{
    // The ungrouped section has no group record to hold its state, so its flag lives under a key
    // of its own. Both branches flip the stored value, not the member.
    if (groupId == ConnectionGroup::noGroupId) {
        {
            const std::unique_ptr<QSettings> store = PreferencesStore::open();
            store->setValue(noGroupCollapsedKey, !PreferencesStore::boolValue(*store, noGroupCollapsedKey, false));
        }
        reloadAllManagers();
        return;
    }
    changeStoredGroups([&](QList<ConnectionGroup>& groups) {
        const qsizetype index = firstIndexOf(groups, groupId);
        if (index < 0)
            return false;
        groups[index].isCollapsed = !groups[index].isCollapsed;
        return true;
    });
}

QList<Connection> ConnectionManager::connections(const ConnectionGroup& group) const
{
    return connectionsInGroup(m_connections, group.id);
}

QList<Connection> ConnectionManager::ungroupedConnections() const
{
    return connectionsInGroup(m_connections, std::nullopt);
}

QList<ConnectionGroup> ConnectionManager::sortedGroups() const
{
    return stableSortedBySortOrder(m_groups);
}

// toIndex is a gap in the stored order as it was before the move. With groups A, B, C, moving A to
// 2 gives B, A, C.
void ConnectionManager::moveGroup(const QUuid& groupId, qsizetype toIndex)
{
    changeStoredGroups([&](QList<ConnectionGroup>& groups) {
        const qsizetype from = firstIndexOf(groups, groupId);
        if (from < 0)
            return false;
        const ConnectionGroup moved = groups.takeAt(from);
        // Taking the group out shifts all later ones down by one, so a target beyond the old place
        // drops by one: from 0 to 2 becomes 1. The clamp sends targets out of range to the nearest
        // end.
        const qsizetype to = std::clamp<qsizetype>(from < toIndex ? toIndex - 1 : toIndex, 0, groups.size());
        groups.insert(to, moved);
        // Renumbers all groups, so that sortOrder matches the stored order again.
        for (qsizetype position = 0; position < groups.size(); ++position)
            groups[position].sortOrder = position;
        return true;
    });
}

// Moves a connection to a group, or to the ungrouped section when toGroup is empty. Without a
// position it goes last; with one, it takes that place among the other members, not counting
// itself.
void ConnectionManager::moveConnection(const QUuid& connectionId, std::optional<QUuid> toGroup,
                                       std::optional<qsizetype> position)
{
    // The ungrouped section's id means no group: a connection stored with it
    // would show in no section at all.
    if (toGroup == ConnectionGroup::noGroupId)
        toGroup.reset();
    changeStoredConnections([&](QList<Connection>& connections) {
        const qsizetype index = firstIndexOf(connections, connectionId);
        if (index < 0)
            return false;
        const std::optional<QUuid> fromGroup = connections[index].groupId;
        connections[index].groupId = toGroup;

        if (!position) {
            // Starts from the connection's own sortOrder, so the result is also above that: 5
            // moved to a group with 0 and 1 becomes 6. Gaps do no harm, since only the order of
            // the numbers counts.
            qint64 largest = connections[index].sortOrder;
            for (const Connection& connection : connections) {
                if (connection.groupId == toGroup)
                    largest = std::max(largest, connection.sortOrder);
            }
            connections[index].sortOrder = largest + 1;
        } else {
            QList<QUuid> order;
            // The moved connection already carries the new group and so appears here; the loop
            // skips it to count only the others.
            const QList<Connection> others = connectionsInGroup(connections, toGroup);
            for (const Connection& other : others) {
                if (other.id == connectionId)
                    continue;
                // With members A, B, C, moving A to position 1 puts B first, then A, then C. Once
                // it is in, the list is longer than the position, so it cannot be added twice.
                if (order.size() == *position)
                    order.append(connectionId);
                order.append(other.id);
            }
            // Covers an empty group and a position that no other member stands at, such as one
            // past the end or a negative one: the connection goes last.
            if (!order.contains(connectionId))
                order.append(connectionId);
            numberInOrder(connections, order);
        }

        // Closes the gap in the group it left: 0, 1, 2 without the middle one becomes 0, 1. The
        // moved connection no longer counts there, as its groupId has changed.
        if (fromGroup != toGroup)
            numberInOrder(connections, idsOf(connectionsInGroup(connections, fromGroup)));
        return true;
    });
}

}  // namespace vorn
