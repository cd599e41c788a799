#pragma once

#include "models/Connection.h"
#include "models/ConnectionGroup.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <optional>

namespace vorn {

class ConnectionManager;

// The rows of the saved-connection list, top to bottom: each group in display
// order as a header followed, unless it is collapsed, by its connections;
// then the ungrouped connections, under a header of their own (which can
// collapse them) only while a group exists. A connection whose group is not
// among the saved groups is shown with the ungrouped ones, after them, so
// that no saved connection is out of reach. The first nine connection rows
// carry the number of their Ctrl shortcut. Follows every change of the
// manager.
class ConnectionListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        isHeaderRole = Qt::UserRole + 1,  // bool
        sectionIdRole,  // QUuid: the group, or ConnectionGroup::noGroupId
        connectionIdRole,  // QUuid, connection rows only
        isCollapsedRole,  // bool, header rows only
        labelTextRole,  // QString: the fixed label's name, else the custom label
        labelColorRole,  // QColor of a fixed label; none for a custom one
        shortcutRole,  // QString: "Ctrl+1" to "Ctrl+9", empty for later rows
    };
    static constexpr int shortcutCount = 9;
    static const QString ungroupedTitle;

    explicit ConnectionListModel(ConnectionManager& manager, QObject* parent = nullptr);

    bool isHeader(int row) const;
    // The group of a header or connection row, or ConnectionGroup::noGroupId.
    QUuid sectionId(int row) const;
    std::optional<Connection> connectionAt(int row) const;
    // The group of a header row; nothing for the ungrouped header.
    std::optional<ConnectionGroup> groupAt(int row) const;
    int rowOfConnection(const QUuid& id) const;
    // The header row of the group, or of the ungrouped section for
    // ConnectionGroup::noGroupId; -1 when none is shown.
    int rowOfHeader(const QUuid& sectionId) const;
    // The row that Ctrl+number (1 to 9) opens, -1 when there is none.
    int rowOfShortcut(int number) const;
    // The connection rows shown, in order.
    int connectionRowCount() const { return m_connectionRowCount; }
    // What a drag of the row carries; empty for the ungrouped header.
    QString dragText(int row) const;

    // The key text of Ctrl+number as the platform writes it.
    static QString shortcutText(int number);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        bool isHeader = false;
        QUuid sectionId;
        // Into m_groups for a group's header (-1: the ungrouped header),
        // into m_connections for a connection.
        qsizetype item = -1;
        int shortcut = 0;  // 1 to 9, 0 for none
    };

    void rebuild();
    void appendConnections(QList<qsizetype> indexes, const QUuid& sectionId);
    QImage icon(const Connection& connection) const;

    ConnectionManager& m_manager;
    QList<ConnectionGroup> m_groups;
    // The manager's list as it was at the last rebuild (shared, not copied).
    QList<Connection> m_connections;
    QList<Row> m_rows;
    int m_connectionRowCount = 0;
    mutable QHash<DatabaseType, QImage> m_typePictures;
    mutable QHash<QUuid, QImage> m_customIcons;
};

}  // namespace vorn
