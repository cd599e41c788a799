/*
 * Keeps two lookups, constraint names and MySQL column definitions, each keyed by the pair of
 * table and column. They are filled separately, so a column may be present in one and absent from
 * the other.
 */
#include "EditCatalogue.h"

namespace vorn {

// Uses constFind, so asking for an unknown column gives nullopt without creating an entry.
std::optional<ColumnConstraintNames> EditCatalogue::constraintNames(const QString& table, const QString& column) const
{
    const auto found = m_constraints.constFind({table, column});
    return found == m_constraints.cend() ? std::nullopt : std::optional(*found);
}

std::optional<MySQLColumnDefinition> EditCatalogue::columnDefinition(const QString& table, const QString& column) const
{
    // The key carries no schema, and both names must match exactly.
    const auto found = m_definitions.constFind({table, column});
    return found == m_definitions.cend() ? std::nullopt : std::optional(*found);
}

void EditCatalogue::setConstraintNames(const QString& table, const QString& column, ColumnConstraintNames names)
{
    m_constraints.insert({table, column}, std::move(names));
}

void EditCatalogue::setColumnDefinition(const QString& table, const QString& column, MySQLColumnDefinition definition)
{
    m_definitions.insert({table, column}, std::move(definition));
}

}  // namespace vorn
