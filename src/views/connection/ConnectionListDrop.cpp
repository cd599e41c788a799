#include "views/connection/ConnectionListDrop.h"

#include "models/ConnectionGroup.h"
#include "services/ConnectionManager.h"
#include "utilities/UuidText.h"

#include <algorithm>

namespace vorn {

namespace {
const QString connectionPrefix = QStringLiteral("conn:");
const QString groupPrefix = QStringLiteral("group:");

template <typename Record>
QList<QUuid> idsOf(const QList<Record>& records)
{
    QList<QUuid> ids;
    ids.reserve(records.size());
    for (const Record& record : records)
        ids.append(record.id);
    return ids;
}

std::optional<QUuid> idAfter(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix) || text.size() != prefix.size() + 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(QStringView(text).mid(prefix.size()));
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

// The group a section stands for; nothing for the ungrouped connections.
std::optional<QUuid> groupOfSection(const QUuid& sectionId)
{
    return sectionId == ConnectionGroup::noGroupId ? std::nullopt : std::optional<QUuid>(sectionId);
}
}  // namespace

QString ConnectionListDrop::dragText(Kind kind, const QUuid& id)
{
    return (kind == Kind::connection ? connectionPrefix : groupPrefix) + uuidText(id);
}

std::optional<ConnectionListDrop::Dragged> ConnectionListDrop::parse(const QString& text)
{
    if (const std::optional<QUuid> id = idAfter(text, connectionPrefix))
        return Dragged{Kind::connection, *id};
    if (const std::optional<QUuid> id = idAfter(text, groupPrefix))
        return Dragged{Kind::group, *id};
    return std::nullopt;
}

bool ConnectionListDrop::apply(ConnectionManager& manager, const QString& text, const ConnectionDropTarget& target)
{
    const std::optional<Dragged> dragged = parse(text);
    if (!dragged)
        return false;
    return dragged->kind == Kind::connection ? moveConnection(manager, dragged->id, target)
                                             : moveGroup(manager, dragged->id, target);
}

bool ConnectionListDrop::moveConnection(ConnectionManager& manager, const QUuid& id, const ConnectionDropTarget& target)
{
    if (!idsOf(manager.connections()).contains(id))
        return false;
    const std::optional<QUuid> group = groupOfSection(target.sectionId);
    if (group && !idsOf(manager.groups()).contains(*group))
        return false;

    if (target.place == ConnectionDropTarget::Place::belowRows) {
        manager.moveConnection(id, std::nullopt, std::nullopt);
        return true;
    }
    if (target.place == ConnectionDropTarget::Place::header) {
        manager.moveConnection(id, group, std::nullopt);
        return true;
    }
    if (target.connectionId == id)
        return false;
    ConnectionGroup section;
    section.id = target.sectionId;
    QList<QUuid> members = idsOf(group ? manager.connections(section) : manager.ungroupedConnections());
    members.removeAll(id);
    const qsizetype at = members.indexOf(target.connectionId);
    // A row of the ungrouped section whose group is not saved any more: the
    // connection goes last among the ungrouped.
    const qsizetype position = at < 0 ? members.size() : at + (target.place == ConnectionDropTarget::Place::afterRow);
    manager.moveConnection(id, group, position);
    return true;
}

bool ConnectionListDrop::moveGroup(ConnectionManager& manager, const QUuid& id, const ConnectionDropTarget& target)
{
    const QList<QUuid> shown = idsOf(manager.sortedGroups());
    if (!shown.contains(id))
        return false;
    const std::optional<QUuid> before =
        target.place == ConnectionDropTarget::Place::belowRows ? std::nullopt : groupOfSection(target.sectionId);
    if (before == id || (before && !shown.contains(*before)))
        return false;

    QList<QUuid> wanted = shown;
    wanted.removeOne(id);
    wanted.insert(before ? wanted.indexOf(*before) : wanted.size(), id);
    if (wanted == shown)
        return false;

    // The manager's position counts groups in stored order, which is the
    // order shown only once groups have been numbered by a move.
    const QList<QUuid> stored = idsOf(manager.groups());
    QList<QUuid> storedOthers = stored, wantedOthers = wanted;
    storedOthers.removeOne(id);
    wantedOthers.removeOne(id);
    if (storedOthers == wantedOthers) {
        manager.moveGroup(id, before ? stored.indexOf(*before) : stored.size());
        return true;
    }
    // The other groups are stored in an order other than the one shown: one
    // move cannot give the order wanted, so every group goes last in turn,
    // in that order, which leaves the stored order as wanted.
    for (const QUuid& group : wanted)
        manager.moveGroup(group, manager.groups().size());
    return true;
}

}  // namespace vorn
