/*
 * Follows renames through a commit, so that names taken at load time still lead to the current
 * ones. Names without an entry come back unchanged, so only renamed tables and columns are stored.
 */
#include "RenameTracker.h"

namespace vorn {

QString RenameTracker::currentTable(const QString& loadedTable) const
{
    return m_tables.value(loadedTable, loadedTable);
}

QString RenameTracker::currentColumn(const QString& loadedTable, const QString& loadedColumn) const
{
    return m_columns.value({loadedTable, loadedColumn}, loadedColumn);
}

void RenameTracker::tableRenamed(const QString& table, const QString& newName)
{
    // Carries earlier renames forward: after a to b, renaming b to c turns the entry a to b into a
    // to c, and the insert below adds b to c. Both the loaded and the intermediate name then lead
    // to c.
    for (auto entry = m_tables.begin(); entry != m_tables.end(); ++entry) {
        if (entry.value() == table)
            entry.value() = newName;
    }
    m_tables.insert(table, newName);
}

void RenameTracker::columnRenamed(const QString& loadedTable, const QString& loadedColumn, const QString& newName)
{
    m_columns.insert({loadedTable, loadedColumn}, newName);
}

}  // namespace vorn
