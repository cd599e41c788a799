/*
 * Flattens the manager's groups and connections into one list of header and connection rows.
 * Signals from the manager lead to rebuild(), which takes new snapshots of both lists and lays out
 * the rows inside a model reset. A row holds an index into one of the snapshots, so rows and
 * snapshots have to be replaced together. Pictures are loaded when first asked for and kept in two
 * caches, of which only the one for custom icons is emptied when the connections change.
 */
#include "views/connection/ConnectionListModel.h"

#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "views/connection/ConnectionLabelColors.h"
#include "views/connection/ConnectionListDrop.h"

#include <QColor>
#include <QKeySequence>
#include <algorithm>

// The resource lives in a static library; nothing else would pull it in.
static void initialiseIconResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // vorn.
    Q_INIT_RESOURCE(icons);
}

namespace vorn {

const QString ConnectionListModel::ungroupedTitle = QStringLiteral("Ungrouped");

ConnectionListModel::ConnectionListModel(ConnectionManager& manager, QObject* parent)
    : QAbstractListModel(parent), m_manager(manager)
{
    initialiseIconResources();
    connect(&m_manager, &ConnectionManager::connectionsChanged, this, [this] {
        // Emptied before the rebuild: the reset makes views ask for their data again, and they
        // would otherwise get the old pictures.
        m_customIcons.clear();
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
    m_connections = m_manager.connections();
    m_rows.clear();
    // The most rows there can be: one per group, one per connection and the ungrouped header.
    m_rows.reserve(m_groups.size() + m_connections.size() + 1);
    m_connectionRowCount = 0;

    // One pass sorts the connections into their sections, in stored order.
    QHash<QUuid, QList<qsizetype>> members;
    // Each group gets an entry even if it stays empty, so a failed lookup below means that the
    // group is not saved.
    for (const ConnectionGroup& group : m_groups)
        members.insert(group.id, {});
    QList<qsizetype> ungrouped, strays;
    for (qsizetype index = 0; index < m_connections.size(); ++index) {
        const std::optional<QUuid>& groupId = m_connections[index].groupId;
        if (!groupId)
            ungrouped.append(index);
        else if (const auto section = members.find(*groupId); section != members.end())
            section->append(index);
        else
            strays.append(index);
    }

    for (qsizetype index = 0; index < m_groups.size(); ++index) {
        const ConnectionGroup& group = m_groups[index];
        m_rows.append({true, group.id, index, 0});
        if (!group.isCollapsed)
            appendConnections(members.value(group.id), group.id);
    }
    const bool hasHeader = !m_groups.isEmpty();
    if (hasHeader)
        m_rows.append({true, ConnectionGroup::noGroupId, -1, 0});
    // Without a header there is nothing to unfold the section with, so the collapsed flag is
    // ignored then.
    if (!hasHeader || !m_manager.isNoGroupCollapsed()) {
        // Two calls instead of one joined list: the sorting is done per call, so strays stay
        // behind the ungrouped ones whatever their sortOrder.
        appendConnections(ungrouped, ConnectionGroup::noGroupId);
        appendConnections(strays, ConnectionGroup::noGroupId);
    }
    endResetModel();
}

// Takes the indexes by value because it sorts them in place.
void ConnectionListModel::appendConnections(QList<qsizetype> indexes, const QUuid& sectionId)
{
    // Display order: ascending sortOrder, ties in stored order.
    std::stable_sort(indexes.begin(), indexes.end(), [this](qsizetype a, qsizetype b) {
        return m_connections[a].sortOrder < m_connections[b].sortOrder;
    });
    for (const qsizetype index : indexes) {
        ++m_connectionRowCount;
        // The count runs on across sections and passes over collapsed ones: after two rows in the
        // first open group the next section starts at 3, and the tenth row gets 0.
        const int shortcut = m_connectionRowCount <= shortcutCount ? m_connectionRowCount : 0;
        m_rows.append({false, sectionId, index, shortcut});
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
    // The ungrouped header has item -1, as no ConnectionGroup stands behind it.
    if (!isHeader(row) || m_rows[row].item < 0)
        return std::nullopt;
    return m_groups[m_rows[row].item];
}

// A connection in a collapsed section has no row, so -1 does not mean that it is not saved.
int ConnectionListModel::rowOfConnection(const QUuid& id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows[row].isHeader && m_connections[m_rows[row].item].id == id)
            return row;
    }
    return -1;
}

int ConnectionListModel::rowOfHeader(const QUuid& sectionId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].isHeader && m_rows[row].sectionId == sectionId)
            return row;
    }
    return -1;
}

int ConnectionListModel::rowOfShortcut(int number) const
{
    // Rows without a shortcut store 0, so a number of 0 would otherwise match the first of them,
    // such as a header.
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
    // The digit keys have consecutive codes, so 3 gives Qt::Key_3.
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + number)))
        .toString(QKeySequence::NativeText);
}

int ConnectionListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of its rows, and those have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags ConnectionListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // No drag or drop flags here, because ConnectionListView handles both itself.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant ConnectionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The two roles below are answered for both kinds of row; after them item has to be read
    // against a different list for each kind.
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
        // The ungrouped flag is read from the manager and not from a snapshot; its change signal
        // brings a rebuild, so views ask again.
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
        // A missing picture leaves the role unset instead of handing out a null image.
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
    // The picture of a type never changes; a custom icon may, with any change
    // of the connections, so those are read again after one.
    if (!connection.customIconFilename) {
        // Keyed by type, so connections of one type share a single load. A failed load is stored
        // as a null image and is not tried again.
        const auto cached = m_typePictures.constFind(connection.type);
        if (cached != m_typePictures.constEnd())
            return *cached;
        const QImage picture = IconStorageService::shared().loadImage(connection).value_or(QImage());
        m_typePictures.insert(connection.type, picture);
        return picture;
    }
    const auto cached = m_customIcons.constFind(connection.id);
    if (cached != m_customIcons.constEnd())
        return *cached;
    const QImage image = IconStorageService::shared().loadImage(connection).value_or(QImage());
    // A failure is kept too, as a null image, until the next change of the connections empties the
    // cache.
    m_customIcons.insert(connection.id, image);
    return image;
}

}  // namespace vorn
