#include "views/connection/ConnectionListModel.h"

#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "views/connection/ConnectionLabelColors.h"
#include "views/connection/ConnectionListDrop.h"

#include <QColor>
#include <QKeySequence>
#include <QSet>

// The resource lives in a static library; nothing else would pull it in.
static void initialiseIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace vorn {

const QString ConnectionListModel::ungroupedTitle = QStringLiteral("Ungrouped");

ConnectionListModel::ConnectionListModel(ConnectionManager& manager, QObject* parent)
    : QAbstractListModel(parent), m_manager(manager)
{
    initialiseIconResources();
    connect(&m_manager, &ConnectionManager::connectionsChanged, this, [this] {
        m_icons.clear();
        rebuild();
    });
    connect(&m_manager, &ConnectionManager::groupsChanged, this, &ConnectionListModel::rebuild);
    connect(&m_manager, &ConnectionManager::isNoGroupCollapsedChanged, this, &ConnectionListModel::rebuild);
    rebuild();
}

void ConnectionListModel::rebuild()
{
    beginResetModel();
    m_groups = m_manager.sortedGroups();
    m_connections.clear();
    m_rows.clear();
    m_connectionRowCount = 0;

    QSet<QUuid> groupIds;
    for (qsizetype index = 0; index < m_groups.size(); ++index) {
        const ConnectionGroup& group = m_groups[index];
        groupIds.insert(group.id);
        m_rows.append({true, group.id, index, 0});
        if (!group.isCollapsed)
            appendConnections(m_manager.connections(group), group.id);
    }

    QList<Connection> ungrouped = m_manager.ungroupedConnections();
    QList<Connection> strays;
    for (const Connection& connection : m_manager.connections()) {
        if (connection.groupId && !groupIds.contains(*connection.groupId))
            strays.append(connection);
    }
    std::stable_sort(strays.begin(), strays.end(),
                     [](const Connection& a, const Connection& b) { return a.sortOrder < b.sortOrder; });
    ungrouped.append(strays);

    const bool hasHeader = !m_groups.isEmpty();
    if (hasHeader)
        m_rows.append({true, ConnectionGroup::noGroupId, -1, 0});
    if (!hasHeader || !m_manager.isNoGroupCollapsed())
        appendConnections(ungrouped, ConnectionGroup::noGroupId);
    endResetModel();
}

void ConnectionListModel::appendConnections(const QList<Connection>& connections, const QUuid& sectionId)
{
    for (const Connection& connection : connections) {
        m_connections.append(connection);
        ++m_connectionRowCount;
        const int shortcut = m_connectionRowCount <= shortcutCount ? m_connectionRowCount : 0;
        m_rows.append({false, sectionId, m_connections.size() - 1, shortcut});
    }
}

bool ConnectionListModel::isHeader(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].isHeader;
}

QUuid ConnectionListModel::sectionId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].sectionId : QUuid();
}

std::optional<Connection> ConnectionListModel::connectionAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].isHeader)
        return std::nullopt;
    return m_connections[m_rows[row].item];
}

std::optional<ConnectionGroup> ConnectionListModel::groupAt(int row) const
{
    if (!isHeader(row) || m_rows[row].item < 0)
        return std::nullopt;
    return m_groups[m_rows[row].item];
}

int ConnectionListModel::rowOfConnection(const QUuid& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows[row].isHeader && m_connections[m_rows[row].item].id == id)
            return row;
    }
    return -1;
}

int ConnectionListModel::rowOfShortcut(int number) const
{
    if (number < 1 || number > shortcutCount)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].shortcut == number)
            return row;
    }
    return -1;
}

QString ConnectionListModel::dragText(int row) const
{
    if (const std::optional<Connection> connection = connectionAt(row))
        return ConnectionListDrop::dragText(ConnectionListDrop::Kind::connection, connection->id);
    if (const std::optional<ConnectionGroup> group = groupAt(row))
        return ConnectionListDrop::dragText(ConnectionListDrop::Kind::group, group->id);
    return {};
}

QString ConnectionListModel::shortcutText(int number)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + number)))
        .toString(QKeySequence::NativeText);
}

int ConnectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags ConnectionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant ConnectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    if (role == isHeaderRole)
        return row.isHeader;
    if (role == sectionIdRole)
        return row.sectionId;
    if (row.isHeader) {
        const bool isUngrouped = row.item < 0;
        switch (role) {
        case Qt::DisplayRole:
            return isUngrouped ? ungroupedTitle : m_groups[row.item].name;
        case isCollapsedRole:
            return isUngrouped ? m_manager.isNoGroupCollapsed() : m_groups[row.item].isCollapsed;
        default:
            return {};
        }
    }
    const Connection& connection = m_connections[row.item];
    switch (role) {
    case Qt::DisplayRole:
        return connection.name;
    case Qt::DecorationRole: {
        const QImage image = icon(connection);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    case connectionIdRole:
        return connection.id;
    case labelTextRole:
        if (connection.label)
            return toString(*connection.label);
        return connection.customLabel.value_or(QString());
    case labelColorRole:
        return connection.label ? QVariant(connectionLabelColor(*connection.label)) : QVariant();
    case shortcutRole:
        return row.shortcut > 0 ? shortcutText(row.shortcut) : QString();
    default:
        return {};
    }
}

QImage ConnectionListModel::icon(const Connection& connection) const
{
    const auto cached = m_icons.constFind(connection.id);
    if (cached != m_icons.constEnd())
        return *cached;
    const QImage image = IconStorageService::shared().loadImage(connection).value_or(QImage());
    m_icons.insert(connection.id, image);
    return image;
}

}  // namespace vorn
