/*
 * Serves table names to a list view, either in full or as fuzzy matches, and keeps the selected
 * row. Whether the search text is empty decides if rows come from m_tables or m_matches, so the
 * text and the matches have to change together inside one model reset. setTables and setSearchText
 * both do this through filter.
 */
#include "CommandPaletteModel.h"

namespace vorn {

CommandPaletteModel::CommandPaletteModel(QStringList tables, QObject* parent)
    : QAbstractListModel(parent), m_tables(std::move(tables))
{
}

void CommandPaletteModel::setTables(QStringList tables)
{
    beginResetModel();
    m_tables = std::move(tables);
    // The prepared items belong to the old tables and must go before filter runs, or it would
    // search the old names.
    m_searchableTables.reset();
    filter();
    endResetModel();
}

void CommandPaletteModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    beginResetModel();
    m_searchText = text;
    filter();
    endResetModel();
    Q_EMIT searchTextChanged();
    // Selecting the first row waits until the reset has ended, so its change signals refer to the
    // new rows.
    setSelectedIndex(0);
}

void CommandPaletteModel::filter()
{
    if (m_searchText.isEmpty()) {
        m_matches.clear();
        return;
    }
    // Prepared once and reused for each further keystroke until the tables change.
    if (!m_searchableTables)
        m_searchableTables.emplace(m_tables, false);
    m_matches = FuzzySearch::search(m_searchText, *m_searchableTables);
}

void CommandPaletteModel::setSelectedIndex(int index)
{
    // Negative positions become 0, but there is no upper limit, which is why readers compare the
    // index with rowCount.
    index = std::max(index, 0);
    if (index == m_selectedIndex)
        return;
    const int previous = std::exchange(m_selectedIndex, index);
    // The old and the new row both need repainting. Either may lie past the end, and such a row is
    // skipped.
    for (const int row : {previous, index}) {
        if (row < rowCount())
            Q_EMIT dataChanged(this->index(row), this->index(row), {isSelectedRole});
    }
    Q_EMIT selectedIndexChanged();
}

void CommandPaletteModel::navigateUp()
{
    if (m_selectedIndex > 0)
        setSelectedIndex(m_selectedIndex - 1);
}

void CommandPaletteModel::navigateDown()
{
    // With no rows the limit is -1, so the selection doesn't move.
    if (m_selectedIndex < rowCount() - 1)
        setSelectedIndex(m_selectedIndex + 1);
}

std::optional<QString> CommandPaletteModel::selectedTable() const
{
    if (m_selectedIndex >= rowCount())
        return std::nullopt;
    return tableAt(m_selectedIndex);
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_searchText.isEmpty() ? m_tables.size() : m_matches.size());
}

// The row must be below rowCount, and the callers check that first.
QString CommandPaletteModel::tableAt(int row) const
{
    return m_searchText.isEmpty() ? m_tables[row] : m_matches[row].item;
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return tableAt(index.row());
    case matchedIndicesRole:
        // Both branches give a list of the same type, so a delegate can read the role without
        // regard to the search text.
        return QVariant::fromValue(m_searchText.isEmpty() ? QList<qint64>() : m_matches[index.row()].matchedIndices);
    case isSelectedRole:
        return index.row() == m_selectedIndex;
    default:
        return {};
    }
}

}  // namespace vorn
