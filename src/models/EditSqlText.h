#pragma once

#include "EditValue.h"
#include "sql/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// The pieces of edit SQL in the dialect of the database it goes to:
// identifiers, table references and value literals, the literals written as
// the server reads backslashes now.
class EditSqlText {
public:
    explicit EditSqlText(SqlDialect dialect)
        : EditSqlText(dialect, defaultLiteralBackslashes(dialect)) {}
    EditSqlText(SqlDialect dialect, LiteralBackslashes backslashes)
        : m_dialect(dialect), m_backslashes(backslashes) {}

    SqlDialect dialect() const { return m_dialect; }
    LiteralBackslashes backslashes() const { return m_backslashes; }

    // Between the dialect's quote characters (double quotes, MySQL backticks),
    // each quote character inside doubled.
    QString identifier(const QString& name) const;
    QString identifiers(const QStringList& names) const;
    // The schema-qualified name when a schema is given; an absent table is
    // the empty name.
    QString tableReference(const std::optional<QString>& table, const std::optional<QString>& schema) const;
    // Between single quotes, each single quote doubled, and each backslash
    // too where the server reads it as an escape.
    QString textLiteral(const QString& text) const;
    // The literal of a value. Arrays exist only on PostgreSQL; elsewhere they
    // fail with DatabaseError::unsupportedOperation.
    QString literal(const EditValue& value) const;

private:
    SqlDialect m_dialect;
    LiteralBackslashes m_backslashes;
};

}  // namespace vorn
