/*
 * Keeps edits in a row of slots, an edit's position being the index of its slot, and finds them
 * again by id, by table and kind, and by row. Removing empties a slot without shifting the others,
 * so positions hold until an append packs the slots together. The id and row indexes drop a
 * leaving position at once, while the table lists may keep stale ones that readers filter out. The
 * plain list of edits is rebuilt on request when a change could not be carried over to it.
 */
#include "PendingEditList.h"

#include "DeleteRowEdit.h"
#include "UpdateRowEdit.h"

#include <algorithm>

namespace vorn {

namespace {

// Returned when nothing is found, by the lookups that hand out a reference.
const PendingEditList::FewPositions noPositions;

void insertSorted(PendingEditList::FewPositions& positions, PendingEditList::Position position)
{
    positions.insert(std::lower_bound(positions.cbegin(), positions.cend(), position), position);
}

void eraseValue(PendingEditList::FewPositions& positions, PendingEditList::Position position)
{
    // The search may stop at the next larger position, so compare before erasing.
    const auto found = std::lower_bound(positions.cbegin(), positions.cend(), position);
    if (found != positions.cend() && *found == position)
        positions.erase(found);
}

// Below this many, empty slots and stale positions are not worth clearing away.
constexpr qsizetype few = 32;

}  // namespace

const QList<DatabaseEditPtr>& PendingEditList::edits() const
{
    if (!m_listIsCurrent) {
        m_list.clear();
        m_list.reserve(m_count);
        for (const Slot& slot : m_slots) {
            if (slot.edit)
                m_list.append(slot.edit);
        }
        m_listIsCurrent = true;
    }
    return m_list;
}

PendingEditList::Position PendingEditList::append(DatabaseEditPtr edit)
{
    // With 10 edits this packs at 52 slots (2 * 10 + 32), which spreads the cost of moving edits
    // over many removals. Packing renumbers the edits, so positions obtained before an append may
    // not fit after it.
    if (qsizetype(m_slots.size()) >= 2 * m_count + few)
        dropEmptySlots();
    const Position position = Position(m_slots.size());
    const TableId table = edit->table ? tableIdMaking(*edit->table) : noTable;
    // Must come before the move below empties the pointer. A list already out of date is left for
    // edits() to rebuild.
    if (m_listIsCurrent)
        m_list.append(edit);
    m_slots.push_back(Slot{std::move(edit), table});
    addToIndexes(position, *m_slots.back().edit, table);
    ++m_count;
    return position;
}

void PendingEditList::replace(Position position, DatabaseEditPtr edit)
{
    // Reads the old edit from the slot, so it has to run before the slot is overwritten, and the
    // position must hold an edit.
    removeFromIndexes(position);
    Slot& slot = m_slots[size_t(position)];
    slot.table = edit->table ? tableIdMaking(*edit->table) : noTable;
    slot.edit = std::move(edit);
    addToIndexes(position, *slot.edit, slot.table);
    m_listIsCurrent = false;
}

void PendingEditList::remove(Position position)
{
    // A position out of range or already emptied is ignored, so removing twice does not lower the
    // count twice.
    if (position < 0 || position >= Position(m_slots.size()) || !m_slots[size_t(position)].edit)
        return;
    removeFromIndexes(position);
    m_slots[size_t(position)] = Slot();
    --m_count;
    // The edit in the last slot is also the last in the list, which can then be shortened instead
    // of rebuilt.
    if (position + 1 == Position(m_slots.size()) && m_listIsCurrent)
        m_list.removeLast();
    else
        m_listIsCurrent = false;
    // Keeps the last slot filled, which takeLast relies on. Later appends give the popped
    // positions out again.
    while (!m_slots.empty() && !m_slots.back().edit)
        m_slots.pop_back();
}

DatabaseEditPtr PendingEditList::takeLast()
{
    if (m_slots.empty())
        return nullptr;
    DatabaseEditPtr edit = m_slots.back().edit;
    remove(Position(m_slots.size()) - 1);
    return edit;
}

void PendingEditList::clear()
{
    m_slots.clear();
    m_count = 0;
    m_tableIds.clear();
    m_byTable.clear();
    m_tablesWithEdits = 0;
    m_insertsAndCreatesById.clear();
    m_byRow.clear();
    m_list.clear();
    m_listIsCurrent = true;
}

const PendingEditList::FewPositions& PendingEditList::insertsAndCreatesWithId(const QUuid& id) const
{
    const auto found = m_insertsAndCreatesById.constFind(id);
    return found == m_insertsAndCreatesById.cend() ? noPositions : *found;
}

std::vector<PendingEditList::Position> PendingEditList::withIds(const QSet<QUuid>& ids) const
{
    std::vector<Position> positions;
    // The id index covers only inserts and table creations, so finding edits of every kind takes a
    // walk over the slots.
    for (Position position = 0; position < Position(m_slots.size()); ++position) {
        const DatabaseEditPtr& edit = m_slots[size_t(position)].edit;
        if (edit && ids.contains(edit->id))
            positions.push_back(position);
    }
    return positions;
}

std::vector<PendingEditList::Position> PendingEditList::ofTable(const QString& table, DatabaseEdit::Kind kind) const
{
    const TableId id = tableId(table);
    if (id == noTable)
        return {};
    return live(m_byTable[size_t(id)].byKind[size_t(kind)], id, kind);
}

bool PendingEditList::hasOfTable(const QString& table, DatabaseEdit::Kind kind) const
{
    const TableId id = tableId(table);
    // The list of positions may hold stale ones; the live count is exact.
    return id != noTable && m_byTable[size_t(id)].byKind[size_t(kind)].live > 0;
}

std::vector<PendingEditList::Position> PendingEditList::ofTable(const QString& table) const
{
    const TableId id = tableId(table);
    if (id == noTable)
        return {};
    std::vector<Position> positions;
    for (int kind = 0; kind < DatabaseEdit::kindCount; ++kind) {
        const std::vector<Position> ofKind = live(m_byTable[size_t(id)].byKind[size_t(kind)], id, DatabaseEdit::Kind(kind));
        positions.insert(positions.end(), ofKind.begin(), ofKind.end());
    }
    // Each kind is in order only by itself: {0, 3} followed by {1} has to become {0, 1, 3}.
    std::sort(positions.begin(), positions.end());
    return positions;
}

const PendingEditList::FewPositions& PendingEditList::ofRow(const QString& table, DatabaseEdit::Kind kind,
                                                            const RowIdentifier& row) const
{
    const TableId id = tableId(table);
    if (id == noTable)
        return noPositions;
    const auto found = m_byRow.constFind(RowKey{id, row});
    if (found == m_byRow.cend())
        return noPositions;
    return kind == DatabaseEdit::Kind::updateRow ? found->updates
        : kind == DatabaseEdit::Kind::deleteRow  ? found->deletes
                                                 : noPositions;
}

bool PendingEditList::hasTable(const QString& table) const
{
    const TableId id = tableId(table);
    return id != noTable && m_byTable[size_t(id)].count > 0;
}

PendingEditList::TableId PendingEditList::tableId(const QString& table) const
{
    return m_tableIds.value(table, noTable);
}

PendingEditList::TableId PendingEditList::tableIdMaking(const QString& table)
{
    const auto found = m_tableIds.constFind(table);
    if (found != m_tableIds.cend())
        return *found;
    // The id is the index of the entry appended to m_byTable below.
    const TableId id = TableId(m_byTable.size());
    m_tableIds.insert(table, id);
    m_byTable.emplace_back();
    return id;
}

bool PendingEditList::holds(Position position, TableId table, DatabaseEdit::Kind kind) const
{
    const Slot& slot = m_slots[size_t(position)];
    return slot.edit && slot.table == table && slot.edit->kind() == kind;
}

std::vector<PendingEditList::Position> PendingEditList::live(const KindPositions& kindPositions, TableId table,
                                                             DatabaseEdit::Kind kind) const
{
    std::vector<Position> positions;
    positions.reserve(size_t(kindPositions.live));
    for (const Position position : kindPositions.positions) {
        // A stale position may lie beyond the trimmed slots, so the bound is tested before holds()
        // indexes them. It may also be empty or reused by an edit of another table or kind.
        if (position < Position(m_slots.size()) && holds(position, table, kind))
            positions.push_back(position);
    }
    return positions;
}

void PendingEditList::pruneStale(KindPositions& kindPositions, TableId table, DatabaseEdit::Kind kind)
{
    std::erase_if(kindPositions.positions, [&](Position position) {
        return position >= Position(m_slots.size()) || !holds(position, table, kind);
    });
}

const RowIdentifier* PendingEditList::rowIdentifier(const DatabaseEdit& edit)
{
    if (const auto* update = edit.as<UpdateRowEdit>())
        return &update->rowIdentifier;
    if (const auto* deletion = edit.as<DeleteRowEdit>())
        return &deletion->rowIdentifier;
    return nullptr;
}

bool PendingEditList::isFoundById(DatabaseEdit::Kind kind)
{
    return kind == DatabaseEdit::Kind::insertRow || kind == DatabaseEdit::Kind::insertRowWithID
        || kind == DatabaseEdit::Kind::createTable;
}

void PendingEditList::addToIndexes(Position position, const DatabaseEdit& edit, TableId table)
{
    if (isFoundById(edit.kind()))
        insertSorted(m_insertsAndCreatesById[edit.id], position);
    if (table == noTable)
        return;
    TableEdits& tableEdits = m_byTable[size_t(table)];
    KindPositions& ofKind = tableEdits.byKind[size_t(edit.kind())];
    // The position may already be listed as stale. With updates of one table at 3 and 4, removing
    // 4 leaves {3, 4} with one live; a new update appended at 4 finds its place taken, and only
    // the live count rises, back to 2.
    const auto place = std::lower_bound(ofKind.positions.begin(), ofKind.positions.end(), position);
    if (place == ofKind.positions.end() || *place != position)
        ofKind.positions.insert(place, position);
    ++ofKind.live;
    if (tableEdits.count++ == 0)
        ++m_tablesWithEdits;
    if (const RowIdentifier* row = rowIdentifier(edit))
        insertSorted(m_byRow[RowKey{table, *row}].of(edit.kind()), position);
}

// Called while the slot still holds the leaving edit.
void PendingEditList::removeFromIndexes(Position position)
{
    const Slot& slot = m_slots[size_t(position)];
    const DatabaseEdit& edit = *slot.edit;
    if (isFoundById(edit.kind())) {
        const auto withId = m_insertsAndCreatesById.find(edit.id);
        eraseValue(*withId, position);
        // Edits can share an id, so the entry goes only with its last position.
        if (withId->isEmpty())
            m_insertsAndCreatesById.erase(withId);
    }
    if (slot.table == noTable)
        return;
    TableEdits& tableEdits = m_byTable[size_t(slot.table)];
    KindPositions& ofKind = tableEdits.byKind[size_t(edit.kind())];
    // With none live, all listed positions are stale and can go at once. Otherwise they are pruned
    // when they clearly outnumber the live ones: with 4 live, above 2 * 4 + 32 = 40. The leaving
    // position survives that pruning, as its slot is still filled, and is filtered out by live()
    // later.
    if (--ofKind.live == 0)
        ofKind.positions.clear();
    else if (qsizetype(ofKind.positions.size()) > 2 * ofKind.live + few)
        pruneStale(ofKind, slot.table, edit.kind());
    if (--tableEdits.count == 0)
        --m_tablesWithEdits;
    if (const RowIdentifier* row = rowIdentifier(edit)) {
        const auto rowEdits = m_byRow.find(RowKey{slot.table, *row});
        eraseValue(rowEdits->of(edit.kind()), position);
        if (rowEdits->isEmpty())
            m_byRow.erase(rowEdits);
    }
}

// Moves the edits together, in order, and indexes them by their new positions.
void PendingEditList::dropEmptySlots()
{
    // The count and the plain list stay as they are, since neither the edits nor their order
    // change. Table ids are given out afresh, so tables without edits drop out.
    std::vector<DatabaseEditPtr> edits;
    edits.reserve(size_t(m_count));
    for (Slot& slot : m_slots) {
        if (slot.edit)
            edits.push_back(std::move(slot.edit));
    }
    m_slots.clear();
    m_tableIds.clear();
    m_byTable.clear();
    m_tablesWithEdits = 0;
    m_insertsAndCreatesById.clear();
    m_byRow.clear();
    for (DatabaseEditPtr& edit : edits) {
        const Position position = Position(m_slots.size());
        const TableId table = edit->table ? tableIdMaking(*edit->table) : noTable;
        m_slots.push_back(Slot{std::move(edit), table});
        addToIndexes(position, *m_slots.back().edit, table);
    }
}

}  // namespace vorn
