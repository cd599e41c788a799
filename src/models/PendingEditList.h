#pragma once

#include "DatabaseEdit.h"
#include "RowIdentifier.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vorn {

// The edit buffer's pending edits in pending order, indexed by id, by table
// and kind, and by row, so that no buffer operation has to scan the whole
// list. A position is an order key: positions grow with each append, a
// replaced edit keeps its position, and a removed edit's is never reused.
class PendingEditList {
public:
    using Position = quint64;
    using Positions = std::set<Position>;

    // The edits, oldest first.
    const QList<DatabaseEditPtr>& edits() const;
    qsizetype size() const { return qsizetype(m_edits.size()); }
    bool isEmpty() const { return m_edits.empty(); }
    const DatabaseEditPtr& at(Position position) const { return m_edits.at(position); }

    Position append(DatabaseEditPtr edit);
    // Puts another edit at the place of the one at this position.
    void replace(Position position, DatabaseEditPtr edit);
    void remove(Position position);
    DatabaseEditPtr takeLast();
    void clear();

    std::optional<Position> firstWithId(const QUuid& id) const;
    // The positions of the edits whose id is in the set, in pending order.
    std::vector<Position> withIds(const QSet<QUuid>& ids) const;
    // The edits of this kind that concern the table.
    const Positions& ofTable(const QString& table, DatabaseEdit::Kind kind) const;
    // Every edit that concerns the table, in pending order.
    std::vector<Position> ofTable(const QString& table) const;
    // The update (or delete) edits of this table that identify this row.
    const Positions& ofRow(const QString& table, DatabaseEdit::Kind kind, const RowIdentifier& row) const;

    bool hasTable(const QString& table) const { return m_byTable.contains(table); }
    // The number of distinct tables that the edits concern.
    qsizetype tableCount() const { return m_byTable.size(); }

private:
    struct RowKey {
        QString table;
        DatabaseEdit::Kind kind;
        RowIdentifier row;

        bool operator==(const RowKey& other) const = default;
        friend size_t qHash(const RowKey& key, size_t seed = 0) { return qHashMulti(seed, key.table, int(key.kind), key.row); }
    };
    struct TableEdits {
        std::array<Positions, DatabaseEdit::kindCount> byKind;
        qsizetype count = 0;
    };

    static std::optional<RowKey> rowKey(const DatabaseEdit& edit);
    void addToIndexes(Position position, const DatabaseEdit& edit);
    void removeFromIndexes(Position position, const DatabaseEdit& edit);

    std::map<Position, DatabaseEditPtr> m_edits;
    Position m_nextPosition = 0;
    QMultiHash<QUuid, Position> m_positionsById;
    QHash<QString, TableEdits> m_byTable;
    QHash<RowKey, Positions> m_byRow;
    // edits(), rebuilt after a change that an append or a removal at the end
    // cannot keep up to date.
    mutable QList<DatabaseEditPtr> m_list;
    mutable bool m_listIsCurrent = true;
};

}  // namespace vorn
