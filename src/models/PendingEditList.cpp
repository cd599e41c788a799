#include "PendingEditList.h"

#include "DeleteRowEdit.h"
#include "UpdateRowEdit.h"

#include <algorithm>

namespace vorn {

namespace {

const PendingEditList::Positions noPositions;

}  // namespace

const QList<DatabaseEditPtr>& PendingEditList::edits() const
{
    if (!m_listIsCurrent) {
        m_list.clear();
        m_list.reserve(qsizetype(m_edits.size()));
        for (const auto& [position, edit] : m_edits)
            m_list.append(edit);
        m_listIsCurrent = true;
    }
    return m_list;
}

PendingEditList::Position PendingEditList::append(DatabaseEditPtr edit)
{
    const Position position = m_nextPosition++;
    addToIndexes(position, *edit);
    if (m_listIsCurrent)
        m_list.append(edit);
    m_edits.emplace_hint(m_edits.end(), position, std::move(edit));
    return position;
}

void PendingEditList::replace(Position position, DatabaseEditPtr edit)
{
    DatabaseEditPtr& slot = m_edits.at(position);
    removeFromIndexes(position, *slot);
    addToIndexes(position, *edit);
    slot = std::move(edit);
    m_listIsCurrent = false;
}

void PendingEditList::remove(Position position)
{
    const auto found = m_edits.find(position);
    if (found == m_edits.end())
        return;
    if (std::next(found) == m_edits.end() && m_listIsCurrent)
        m_list.removeLast();
    else
        m_listIsCurrent = false;
    removeFromIndexes(position, *found->second);
    m_edits.erase(found);
}

DatabaseEditPtr PendingEditList::takeLast()
{
    if (m_edits.empty())
        return nullptr;
    const auto last = std::prev(m_edits.end());
    DatabaseEditPtr edit = last->second;
    remove(last->first);
    return edit;
}

void PendingEditList::clear()
{
    m_edits.clear();
    m_positionsById.clear();
    m_byTable.clear();
    m_byRow.clear();
    m_list.clear();
    m_listIsCurrent = true;
}

std::optional<PendingEditList::Position> PendingEditList::firstWithId(const QUuid& id) const
{
    std::optional<Position> first;
    for (auto found = m_positionsById.constFind(id); found != m_positionsById.cend() && found.key() == id; ++found)
        first = first ? std::min(*first, found.value()) : found.value();
    return first;
}

std::vector<PendingEditList::Position> PendingEditList::withIds(const QSet<QUuid>& ids) const
{
    std::vector<Position> positions;
    for (const QUuid& id : ids) {
        for (auto found = m_positionsById.constFind(id); found != m_positionsById.cend() && found.key() == id; ++found)
            positions.push_back(found.value());
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

const PendingEditList::Positions& PendingEditList::ofTable(const QString& table, DatabaseEdit::Kind kind) const
{
    const auto found = m_byTable.constFind(table);
    return found == m_byTable.cend() ? noPositions : found->byKind[size_t(kind)];
}

std::vector<PendingEditList::Position> PendingEditList::ofTable(const QString& table) const
{
    std::vector<Position> positions;
    const auto found = m_byTable.constFind(table);
    if (found == m_byTable.cend())
        return positions;
    for (const Positions& ofKind : found->byKind)
        positions.insert(positions.end(), ofKind.begin(), ofKind.end());
    std::sort(positions.begin(), positions.end());
    return positions;
}

const PendingEditList::Positions& PendingEditList::ofRow(const QString& table, DatabaseEdit::Kind kind,
                                                         const RowIdentifier& row) const
{
    const auto found = m_byRow.constFind(RowKey{table, kind, row});
    return found == m_byRow.cend() ? noPositions : *found;
}

std::optional<PendingEditList::RowKey> PendingEditList::rowKey(const DatabaseEdit& edit)
{
    if (!edit.table)
        return std::nullopt;
    if (const auto* update = edit.as<UpdateRowEdit>())
        return RowKey{*edit.table, edit.kind(), update->rowIdentifier};
    if (const auto* deletion = edit.as<DeleteRowEdit>())
        return RowKey{*edit.table, edit.kind(), deletion->rowIdentifier};
    return std::nullopt;
}

void PendingEditList::addToIndexes(Position position, const DatabaseEdit& edit)
{
    m_positionsById.insert(edit.id, position);
    if (!edit.table)
        return;
    TableEdits& tableEdits = m_byTable[*edit.table];
    tableEdits.byKind[size_t(edit.kind())].insert(position);
    ++tableEdits.count;
    if (const std::optional<RowKey> key = rowKey(edit))
        m_byRow[*key].insert(position);
}

void PendingEditList::removeFromIndexes(Position position, const DatabaseEdit& edit)
{
    m_positionsById.remove(edit.id, position);
    if (!edit.table)
        return;
    const auto tableEdits = m_byTable.find(*edit.table);
    tableEdits->byKind[size_t(edit.kind())].erase(position);
    if (--tableEdits->count == 0)
        m_byTable.erase(tableEdits);
    if (const std::optional<RowKey> key = rowKey(edit)) {
        const auto rowEdits = m_byRow.find(*key);
        rowEdits->erase(position);
        if (rowEdits->empty())
            m_byRow.erase(rowEdits);
    }
}

}  // namespace vorn
