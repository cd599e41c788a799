#pragma once

#include "sql/SqlDialect.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// A column and the value (as text) a statement writes into it.
struct ColumnValue {
    QString name;
    QString value;
    QString type;
};

// A column and the value a row is found by; an absent value is SQL NULL.
struct WhereCondition {
    QString name;
    std::optional<QString> value;
    QString type;
};

// Builds single-row INSERT, UPDATE and DELETE texts and the COUNT query in a
// driver's dialect, with text literals as the server reads them now. Pure
// string assembly; nothing runs.
class StatementBuilder {
public:
    explicit StatementBuilder(SqlDialect dialect)
        : StatementBuilder(dialect, defaultLiteralBackslashes(dialect)) {}
    StatementBuilder(SqlDialect dialect, LiteralBackslashes backslashes)
        : m_dialect(dialect), m_backslashes(backslashes) {}

    QString quoteIdentifier(const QString& name) const;
    // PostgreSQL writes the schema; MySQL and SQLite ignore it.
    QString tableReference(const QString& table, const std::optional<QString>& schema) const;
    // NULL and DEFAULT (any case, untrimmed) become keywords; anything else a quoted literal.
    QString valueText(const QString& value) const;
    QString quoteLiteral(const QString& value) const;

    QString insertStatement(const QString& table, const std::optional<QString>& schema, const QList<ColumnValue>& columns) const;
    QString updateStatement(const QString& table, const std::optional<QString>& schema, const QList<ColumnValue>& updates,
                            const QList<WhereCondition>& whereConditions) const;
    QString deleteStatement(const QString& table, const std::optional<QString>& schema,
                            const QList<WhereCondition>& whereConditions) const;
    QString countQuery(const QString& table, const std::optional<QString>& schema, const std::optional<QString>& whereClause) const;
    QString truncateStatement(const QString& table, const std::optional<QString>& schema) const;
    QString dropTableStatement(const QString& table, const std::optional<QString>& schema) const;
    QString dropIndexStatement(const QString& indexName, const QString& table, const std::optional<QString>& schema) const;
    QString formatSQLValue(const QString& value, const QString& columnType) const;

private:
    QString conditionTerms(const QList<WhereCondition>& whereConditions) const;

    SqlDialect m_dialect;
    LiteralBackslashes m_backslashes;
};

}  // namespace vorn
