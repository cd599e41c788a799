#pragma once

#include "DatabaseEdit.h"
#include "RowIdentifier.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVarLengthArray>
#include <array>
#include <optional>
#include <vector>

namespace vorn {

// The edit buffer's pending edits in pending order, indexed by table and
// kind, by row and (for the kinds found by id) by id, so that no buffer
// operation has to scan the whole list.
//
// A position is the edit's slot: positions grow in pending order, and a
// replaced edit keeps its position. Removed edits leave empty slots, which an
// append clears away once they outnumber the edits; that renumbers the edits,
// so a position is valid only until the next append.
class PendingEditList {
public:
    using Position = qsizetype;
    // Ascending; nearly always a single position.
    using FewPositions = QVarLengthArray<Position, 1>;

    // The edits, oldest first.
    const QList<DatabaseEditPtr>& edits() const;
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const DatabaseEditPtr& at(Position position) const { return m_slots[size_t(position)].edit; }

    Position append(DatabaseEditPtr edit);
    // Puts another edit in the place of the one at this position.
    void replace(Position position, DatabaseEditPtr edit);
    void remove(Position position);
    DatabaseEditPtr takeLast();
    void clear();

    // The inserts and table creations with this id, in pending order: the
    // kinds that the buffer finds by id.
    const FewPositions& insertsAndCreatesWithId(const QUuid& id) const;
    // The edits whose id is in the set, in pending order.
    std::vector<Position> withIds(const QSet<QUuid>& ids) const;
    // The edits of this kind that concern the table, in pending order.
    std::vector<Position> ofTable(const QString& table, DatabaseEdit::Kind kind) const;
    bool hasOfTable(const QString& table, DatabaseEdit::Kind kind) const;
    // Every edit that concerns the table, in pending order.
    std::vector<Position> ofTable(const QString& table) const;
    // The update (or delete) edits of this table that identify this row.
    const FewPositions& ofRow(const QString& table, DatabaseEdit::Kind kind, const RowIdentifier& row) const;

    bool hasTable(const QString& table) const;
    // The number of distinct tables that the edits concern.
    qsizetype tableCount() const { return m_tablesWithEdits; }

private:
    using TableId = int;
    static constexpr TableId noTable = -1;

    struct Slot {
        DatabaseEditPtr edit;
        TableId table = noTable;
    };
    // The positions of one kind of edit of one table, ascending. Removing an
    // edit leaves its position here; such stale positions (whose slot is
    // empty or holds another table's or kind's edit) are skipped on reading
    // and cleared away once they outnumber the live ones.
    struct KindPositions {
        std::vector<Position> positions;
        qsizetype live = 0;
    };
    struct TableEdits {
        std::array<KindPositions, DatabaseEdit::kindCount> byKind;
        qsizetype count = 0;
    };
    struct RowKey {
        TableId table;
        RowIdentifier row;

        bool operator==(const RowKey& other) const = default;
        friend size_t qHash(const RowKey& key, size_t seed = 0) { return qHashMulti(seed, key.row, key.table); }
    };
    // A row's updates and deletes share one entry, so that a delete, which
    // looks for both, finds them with one lookup.
    struct RowEdits {
        FewPositions updates;
        FewPositions deletes;

        FewPositions& of(DatabaseEdit::Kind kind) { return kind == DatabaseEdit::Kind::updateRow ? updates : deletes; }
        bool isEmpty() const { return updates.isEmpty() && deletes.isEmpty(); }
    };

    TableId tableId(const QString& table) const;
    TableId tableIdMaking(const QString& table);
    bool holds(Position position, TableId table, DatabaseEdit::Kind kind) const;
    std::vector<Position> live(const KindPositions& kindPositions, TableId table, DatabaseEdit::Kind kind) const;
    void pruneStale(KindPositions& kindPositions, TableId table, DatabaseEdit::Kind kind);
    static const RowIdentifier* rowIdentifier(const DatabaseEdit& edit);
    static bool isFoundById(DatabaseEdit::Kind kind);
    void addToIndexes(Position position, const DatabaseEdit& edit, TableId table);
    void removeFromIndexes(Position position);
    void dropEmptySlots();

    // Empty where an edit was removed; never empty at the end.
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
    // Tables get a small number when their first edit comes and keep it
    // until the list is cleared or renumbered.
    QHash<QString, TableId> m_tableIds;
    std::vector<TableEdits> m_byTable;
    qsizetype m_tablesWithEdits = 0;
    QHash<QUuid, FewPositions> m_insertsAndCreatesById;
    QHash<RowKey, RowEdits> m_byRow;
    // edits(), rebuilt after a change that an append or a removal at the end
    // cannot keep up to date.
    mutable QList<DatabaseEditPtr> m_list;
    mutable bool m_listIsCurrent = true;
};

}  // namespace vorn
