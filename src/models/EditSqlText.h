#pragma once

#include "EditValue.h"
#include "sql/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// The pieces of edit SQL in the dialect of the database it goes to:
// identifiers, table references and value literals.
class EditSqlText {
public:
    explicit EditSqlText(SqlDialect dialect) : m_dialect(dialect) {}

    SqlDialect dialect() const { return m_dialect; }

    // Between the dialect's quote characters (double quotes, MySQL backticks),
    // each quote character inside doubled.
    QString identifier(const QString& name) const;
    QString identifiers(const QStringList& names) const;
    // The schema-qualified name when a schema is given; an absent table is
    // the empty name.
    QString tableReference(const std::optional<QString>& table, const std::optional<QString>& schema) const;
    // Between single quotes, each single quote doubled; MySQL also escapes
    // the backslash.
    QString textLiteral(const QString& text) const;
    // The literal of a value. Arrays exist only on PostgreSQL; elsewhere they
    // fail with DatabaseError::unsupportedOperation.
    QString literal(const EditValue& value) const;

private:
    SqlDialect m_dialect;
};

}  // namespace vorn
