/*
 * Stores the selected table names and signals only when names or order change.
 */
#include "views/sidebar/SidebarSelection.h"

namespace vorn {

void SidebarSelection::setSelectedTables(const QStringList& tables)
{
    if (tables == m_selectedTables)
        return;
    m_selectedTables = tables;
    Q_EMIT selectedTablesChanged();
}

}  // namespace vorn
