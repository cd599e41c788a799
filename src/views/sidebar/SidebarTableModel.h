#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace vorn {

class EditBuffer;

// The rows of the sidebar's table list: one table name each, with the
// table's pending state read afresh from the window's edit buffer.
class SidebarTableModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        hasEditsRole = Qt::UserRole + 1,
        isPendingTruncateRole,
        isPendingDropRole,
    };

    explicit SidebarTableModel(const EditBuffer& editBuffer, QObject* parent = nullptr);

    // The names sorted by code point of their composed (NFC) form: case
    // first, no numeric or locale rules ("B", "a", "a10", "a2", "b").
    static QStringList sortedTableNames(QStringList names);

    // Replaces the rows; a list equal to the current one changes nothing.
    void setTables(const QStringList& sortedNames);
    const QStringList& tables() const { return m_tables; }
    // The first row of that name, -1 when there is none.
    int rowOf(const QString& tableName) const { return int(m_tables.indexOf(tableName)); }
    QString tableAt(int row) const { return m_tables.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void pendingStateChanged();

    const EditBuffer& m_editBuffer;
    QStringList m_tables;
};

}  // namespace vorn
