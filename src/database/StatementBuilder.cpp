/*
 * Assembles SQL text from names and values for one dialect. Table and column names pass through
 * quoteIdentifier, tables by way of tableReference, and values pass through valueText, which
 * leaves two keywords bare and hands the rest to quoteLiteral. UPDATE and DELETE share
 * conditionTerms for their WHERE part. The methods are const and keep nothing between calls; the
 * dialect and the backslash rule set at construction decide how the text differs.
 */
#include "StatementBuilder.h"

#include <QStringList>

namespace vorn {

QString StatementBuilder::quoteIdentifier(const QString& name) const
{
    const QChar quote = m_dialect == SqlDialect::mysql ? QLatin1Char('`') : QLatin1Char('"');
    QString escaped = name;
    // A quote character inside the name is doubled so it cannot end the identifier early: a"b
    // becomes "a""b" in PostgreSQL and SQLite, and a`b becomes `a``b` in MySQL.
    escaped.replace(quote, QString(2, quote));
    return quote + escaped + quote;
}

QString StatementBuilder::tableReference(const QString& table, const std::optional<QString>& schema) const
{
    // Schema and table are quoted separately, since quoting the joined text would name one table
    // with a dot in it.
    if (m_dialect == SqlDialect::postgres && schema)
        return quoteIdentifier(*schema) + QLatin1Char('.') + quoteIdentifier(table);
    return quoteIdentifier(table);
}

QString StatementBuilder::valueText(const QString& value) const
{
    // Only the whole value counts as a keyword: null gives NULL, but "null " with a trailing space
    // becomes the literal 'null '.
    const QString upper = value.toUpper();
    if (upper == QLatin1String("NULL"))
        return QStringLiteral("NULL");
    if (upper == QLatin1String("DEFAULT"))
        return QStringLiteral("DEFAULT");
    return quoteLiteral(value);
}

QString StatementBuilder::quoteLiteral(const QString& value) const
{
    QString escaped = value;
    // Where the server reads a backslash as an escape, each one is doubled, or a value ending in a
    // backslash would swallow the closing quote. Under that rule C:\it's becomes 'C:\\it''s';
    // otherwise the backslash stays single.
    if (m_backslashes == LiteralBackslashes::escape)
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString StatementBuilder::insertStatement(const QString& table, const std::optional<QString>& schema,
                                          const QList<ColumnValue>& columns) const
{
    // Both lists grow in the same pass, so each value stands at the position of its column name.
    QStringList names;
    QStringList values;
    for (const ColumnValue& column : columns) {
        names << quoteIdentifier(column.name);
        values << valueText(column.value);
    }
    return QStringLiteral("INSERT INTO ") + tableReference(table, schema) + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(")\nVALUES (") + values.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

QString StatementBuilder::updateStatement(const QString& table, const std::optional<QString>& schema,
                                          const QList<ColumnValue>& updates,
                                          const QList<WhereCondition>& whereConditions) const
{
    QStringList assignments;
    // Assignments go through valueText, so an update to DEFAULT resets a column to its default
    // rather than storing that word.
    for (const ColumnValue& update : updates)
        assignments << quoteIdentifier(update.name) + QStringLiteral(" = ") + valueText(update.value);
    return QStringLiteral("UPDATE ") + tableReference(table, schema) + QStringLiteral("\nSET ")
        + assignments.join(QStringLiteral(", ")) + QStringLiteral("\nWHERE ") + conditionTerms(whereConditions);
}

QString StatementBuilder::deleteStatement(const QString& table, const std::optional<QString>& schema,
                                          const QList<WhereCondition>& whereConditions) const
{
    return QStringLiteral("DELETE FROM ") + tableReference(table, schema) + QStringLiteral("\nWHERE ")
        + conditionTerms(whereConditions);
}

// Unlike names and values elsewhere, whereClause goes in verbatim, without quoting, so it must
// already be valid SQL in this dialect. An absent or empty clause counts the whole table.
QString StatementBuilder::countQuery(const QString& table, const std::optional<QString>& schema,
                                     const std::optional<QString>& whereClause) const
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + tableReference(table, schema);
    if (whereClause && !whereClause->isEmpty())
        sql += QStringLiteral("\nWHERE ") + *whereClause;
    return sql;
}

QString StatementBuilder::truncateStatement(const QString& table, const std::optional<QString>& schema) const
{
    // SQLite has no TRUNCATE; an unqualified DELETE empties the table.
    if (m_dialect == SqlDialect::sqlite)
        return QStringLiteral("DELETE FROM ") + tableReference(table, schema);
    return QStringLiteral("TRUNCATE TABLE ") + tableReference(table, schema);
}

QString StatementBuilder::dropTableStatement(const QString& table, const std::optional<QString>& schema) const
{
    return QStringLiteral("DROP TABLE ") + tableReference(table, schema);
}

QString StatementBuilder::dropIndexStatement(const QString& indexName, const QString& table,
                                             const std::optional<QString>& schema) const
{
    // MySQL index names are unique only within a table, so its form needs ON with the table; the
    // other two dialects leave the table out.
    switch (m_dialect) {
    case SqlDialect::postgres:
        // A PostgreSQL index lives in its table's schema.
        return QStringLiteral("DROP INDEX ") + tableReference(indexName, schema);
    case SqlDialect::mysql:
        return QStringLiteral("DROP INDEX ") + quoteIdentifier(indexName) + QStringLiteral(" ON ")
            + tableReference(table, schema);
    case SqlDialect::sqlite:
        return QStringLiteral("DROP INDEX ") + quoteIdentifier(indexName);
    }
    Q_UNREACHABLE();
}

// The column type has no influence: 42 becomes '42' for a number column too, and the server
// converts the literal.
QString StatementBuilder::formatSQLValue(const QString& value, const QString& columnType) const
{
    Q_UNUSED(columnType);
    return valueText(value);
}

// Joins one term per condition with AND. An absent value needs IS NULL because a comparison with
// NULL is true for no row: in PostgreSQL, id 7 and an absent note give "id" = '7' AND "note" IS
// NULL.
QString StatementBuilder::conditionTerms(const QList<WhereCondition>& whereConditions) const
{
    QStringList terms;
    for (const WhereCondition& condition : whereConditions) {
        if (condition.value)
            terms << quoteIdentifier(condition.name) + QStringLiteral(" = ") + valueText(*condition.value);
        else
            terms << quoteIdentifier(condition.name) + QStringLiteral(" IS NULL");
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace vorn
