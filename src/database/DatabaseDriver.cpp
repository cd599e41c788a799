/*
 * Implements the parts of a driver that follow from its dialect alone, so a concrete driver
 * supplies only dialect() and, if needed, literalBackslashes(). Statement texts go through a
 * StatementBuilder and the constant lists through DialectTables. Nothing here contacts the server:
 * the build functions return text, and running it is left to the caller.
 */
#include "DatabaseDriver.h"

#include "DialectTables.h"

namespace vorn {

// Virtual, so deleting through a DatabaseDriver pointer destroys the concrete driver.
DatabaseDriver::~DatabaseDriver() = default;

// builder() makes a new builder on each call, so the literals follow the backslash reading that
// holds at that moment. A text built earlier keeps the reading it was built with.
QString DatabaseDriver::buildInsertStatement(const QString& table, const std::optional<QString>& schema,
                                             const QList<ColumnValue>& columns) const
{
    return builder().insertStatement(table, schema, columns);
}

QString DatabaseDriver::buildUpdateStatement(const QString& table, const std::optional<QString>& schema,
                                             const QList<ColumnValue>& updates,
                                             const QList<WhereCondition>& whereConditions) const
{
    return builder().updateStatement(table, schema, updates, whereConditions);
}

QString DatabaseDriver::buildDeleteStatement(const QString& table, const std::optional<QString>& schema,
                                             const QList<WhereCondition>& whereConditions) const
{
    return builder().deleteStatement(table, schema, whereConditions);
}

QString DatabaseDriver::buildCountQuery(const QString& table, const std::optional<QString>& schema,
                                        const std::optional<QString>& whereClause) const
{
    return builder().countQuery(table, schema, whereClause);
}

QString DatabaseDriver::buildTruncateStatement(const QString& table, const std::optional<QString>& schema) const
{
    return builder().truncateStatement(table, schema);
}

QString DatabaseDriver::buildDropTableStatement(const QString& table, const std::optional<QString>& schema) const
{
    return builder().dropTableStatement(table, schema);
}

QString DatabaseDriver::buildDropIndexStatement(const QString& indexName, const QString& table,
                                                const std::optional<QString>& schema) const
{
    return builder().dropIndexStatement(indexName, table, schema);
}

// Goes through the same builder as the statements, so a value formatted here uses the same dialect
// and backslash reading as theirs.
QString DatabaseDriver::formatSQLValue(const QString& value, const QString& columnType) const
{
    return builder().formatSQLValue(value, columnType);
}

// This and the lookups below depend on the dialect but not on the backslash reading, so they need
// no builder.
DatabaseFeatures DatabaseDriver::supportedFeatures() const
{
    return DialectTables::supportedFeatures(dialect());
}

ValueRenderer DatabaseDriver::getValueRenderer(const QString& typeName) const
{
    return DialectTables::valueRenderer(dialect(), typeName);
}

QStringList DatabaseDriver::getSQLKeywords() const
{
    return DialectTables::sqlKeywords(dialect());
}

QStringList DatabaseDriver::getSQLFunctions() const
{
    return DialectTables::sqlFunctions(dialect());
}

QStringList DatabaseDriver::getDataTypes() const
{
    return DialectTables::dataTypes(dialect());
}

QStringList DatabaseDriver::getIndexAlgorithms() const
{
    return DialectTables::indexAlgorithms(dialect());
}

QStringList DatabaseDriver::getWhereClauseKeywords() const
{
    return DialectTables::whereClauseKeywords(dialect());
}

}  // namespace vorn
