/*
 * Turns one pending row edit into a single SQL statement, paired with the row-count check that
 * goes with it. statements() picks the builder by the edit's type; the builders get current names
 * from m_renames and SQL text from m_text, so edits can keep the names they were loaded with.
 * m_renames is a reference, so the tracker must outlive this object, and a rename recorded between
 * two calls shows in the later statement.
 */
#include "RowEditSql.h"

#include "DeleteRowEdit.h"
#include "InsertRowEdit.h"
#include "InsertRowEditWithID.h"
#include "UpdateRowEdit.h"
#include "database/DatabaseError.h"

namespace vorn {

namespace {

const QString comma = QStringLiteral(", ");

RowCountCheck rowCountCheck(const RowIdentifier& identifier)
{
    // A row found by all its cells may have twins, of which only one is meant.
    return identifier.identifierType() == RowIdentifier::IdentifierType::primaryKey ? RowCountCheck::atLeastOne
                                                                                    : RowCountCheck::exactlyOne;
}

}  // namespace

QList<EditStatement> RowEditSql::statements(const DatabaseEdit& edit) const
{
    if (const auto* insertEdit = edit.as<InsertRowEdit>())
        return {insert(edit, insertEdit->columns)};
    if (const auto* insertEdit = edit.as<InsertRowEditWithID>())
        return {insert(edit, insertEdit->columns)};
    if (const auto* updateEdit = edit.as<UpdateRowEdit>())
        return {update(edit, updateEdit->changes, updateEdit->rowIdentifier)};
    if (const auto* deleteEdit = edit.as<DeleteRowEdit>())
        return {deleteRow(edit, deleteEdit->rowIdentifier)};
    // Reached only when the edit is none of the four row edits, which breaks the caller's side of
    // the contract. The compiler may assume this never happens, so there is no error to catch.
    Q_UNREACHABLE();
}

QString RowEditSql::tableReference(const DatabaseEdit& edit) const
{
    // The schema passes through as it is, because the tracker follows only tables and columns.
    return m_text.tableReference(m_renames.currentTable(edit.table.value_or(QString())), edit.schema);
}

QString RowEditSql::columnName(const DatabaseEdit& edit, const QString& loadedColumn) const
{
    // The column is looked up under the loaded table name, not the current one, because the
    // tracker keys columns by loaded names; with the new table name the entry would be missed.
    return m_text.identifier(m_renames.currentColumn(edit.table.value_or(QString()), loadedColumn));
}

EditStatement RowEditSql::insert(const DatabaseEdit& edit, const ColumnValues& columns) const
{
    const bool isSQLite = m_text.dialect() == SqlDialect::sqlite;
    QStringList names;
    QStringList values;
    for (const auto& [column, value] : columns) {
        // SQLite takes no DEFAULT among the values; a column left out gets its default.
        if (isSQLite && value.kind() == EditValue::Kind::sqlDefault)
            continue;
        // Both lists grow together, so each value stands at the same place as its column; a
        // skipped column must therefore be left out of both.
        names.append(columnName(edit, column));
        values.append(m_text.literal(value));
    }
    QString sql = QStringLiteral("INSERT INTO ") + tableReference(edit);
    // No names are left when the edit has no columns or when SQLite skipped them all. MySQL writes
    // a row of defaults with two empty lists, while the other dialects get DEFAULT VALUES.
    if (names.isEmpty())
        sql += m_text.dialect() == SqlDialect::mysql ? QStringLiteral(" () VALUES ()") : QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + names.join(comma) + QStringLiteral(") VALUES (") + values.join(comma)
            + QLatin1Char(')');
    return EditStatement{sql, RowCountCheck::none};
}

EditStatement RowEditSql::update(const DatabaseEdit& edit, const ColumnValues& changes,
                                 const RowIdentifier& identifier) const
{
    QStringList assignments;
    for (const auto& [column, value] : changes) {
        // Leaving the column out, as insert() does, would silently keep the old value, so the
        // whole edit is refused before any statement is returned.
        if (m_text.dialect() == SqlDialect::sqlite && value.kind() == EditValue::Kind::sqlDefault)
            throw DatabaseError::unsupportedOperation(QStringLiteral("SQLite cannot set column \"") + column
                                                      + QStringLiteral("\" back to its default in an UPDATE"));
        assignments.append(columnName(edit, column) + QStringLiteral(" = ") + m_text.literal(value));
    }
    const QString sql = QStringLiteral("UPDATE ") + tableReference(edit) + QStringLiteral(" SET ")
        + assignments.join(comma) + QStringLiteral(" WHERE ") + whereClause(edit, identifier);
    return EditStatement{sql, rowCountCheck(identifier)};
}

EditStatement RowEditSql::deleteRow(const DatabaseEdit& edit, const RowIdentifier& identifier) const
{
    const QString sql = QStringLiteral("DELETE FROM ") + tableReference(edit) + QStringLiteral(" WHERE ") + whereClause(edit, identifier);
    return EditStatement{sql, rowCountCheck(identifier)};
}

// Joins one term per identifying column with AND, so a row must match in all of them. The columns
// go by their current names, but the values are those the identifier holds.
QString RowEditSql::whereClause(const DatabaseEdit& edit, const RowIdentifier& identifier) const
{
    QStringList terms;
    for (const auto& [column, value] : identifier.columns()) {
        const QString name = columnName(edit, column);
        // In SQL a comparison with NULL is never true, so "= NULL" would find no row. Cells id 7
        // and note NULL give a test for id = 7 AND note IS NULL.
        if (value.isNull())
            terms.append(name + QStringLiteral(" IS NULL"));
        else
            terms.append(name + QStringLiteral(" = ") + m_text.literal(value));
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace vorn
