/*
 * Writes the SQL of pending edits for one dialect, one edit after another. A builder lives for a
 * single call and carries the table renames it has met, so the edits of a list must be built in
 * their order. Row edits are handed to RowEditSql with those renames; each other kind gives one
 * text without a row-count check. Some options that the dialect cannot express end the call with
 * an unsupportedOperation error, while altering a column or an index gives only a comment text.
 */
#include "GenericEditSql.h"

#include "AddColumnEdit.h"
#include "CreateIndexEdit.h"
#include "CreateTableEdit.h"
#include "DropColumnEdit.h"
#include "DropIndexEdit.h"
#include "DropTableEdit.h"
#include "EditSqlText.h"
#include "RenameTableEdit.h"
#include "RenameTracker.h"
#include "RowEditSql.h"
#include "TruncateTableEdit.h"
#include "database/DatabaseError.h"

namespace vorn {

namespace {

DatabaseError unsupported(const QString& what)
{
    return DatabaseError::unsupportedOperation(what);
}

// Holds state between calls to build(): a rename built earlier affects the table names written
// later. Use one builder per list of edits, and a new one for an unrelated list.
class GenericStatementBuilder {
public:
    explicit GenericStatementBuilder(EditSqlText text)
        : m_dialect(text.dialect()), m_text(text) {}

    QList<EditStatement> build(const DatabaseEdit& edit);

private:
    QString table(const DatabaseEdit& edit) const
    {
        // The tracker is asked first, so the written name takes account of renames already built.
        // An absent table becomes the empty name, and no schema is written.
        return m_text.identifier(m_renames.currentTable(edit.table.value_or(QString())));
    }
    QString columnDefinition(const ColumnDefinition& column, bool withPrimaryKey) const;
    QString createTable(const CreateTableEdit& edit) const;
    QString dropTable(const DropTableEdit& edit) const;
    QString truncate(const TruncateTableEdit& edit) const;
    // The one builder method here that changes state, hence not const: it records the rename.
    QString renameTable(const RenameTableEdit& edit);
    QString dropColumn(const DropColumnEdit& edit) const;
    QString createIndex(const CreateIndexEdit& edit) const;
    QString dropIndex(const DropIndexEdit& edit) const;

    SqlDialect m_dialect;
    EditSqlText m_text;
    RenameTracker m_renames;
};

QList<EditStatement> GenericStatementBuilder::build(const DatabaseEdit& edit)
{
    QString sql;
    switch (edit.kind()) {
    case DatabaseEdit::Kind::insertRow:
    case DatabaseEdit::Kind::insertRowWithID:
    case DatabaseEdit::Kind::updateRow:
    case DatabaseEdit::Kind::deleteRow:
        // RowEditSql returns a list of its own, so this case leaves early and skips the single
        // unchecked statement at the end.
        return RowEditSql(m_text, m_renames).statements(edit);
    case DatabaseEdit::Kind::createTable:
        sql = createTable(*edit.as<CreateTableEdit>());
        break;
    case DatabaseEdit::Kind::dropTable:
        sql = dropTable(*edit.as<DropTableEdit>());
        break;
    case DatabaseEdit::Kind::truncateTable:
        sql = truncate(*edit.as<TruncateTableEdit>());
        break;
    case DatabaseEdit::Kind::renameTable:
        sql = renameTable(*edit.as<RenameTableEdit>());
        break;
    case DatabaseEdit::Kind::addColumn:
        // Passing false leaves PRIMARY KEY out, even when the column carries the flag.
        sql = QStringLiteral("ALTER TABLE ") + table(edit) + QStringLiteral(" ADD COLUMN ")
            + columnDefinition(edit.as<AddColumnEdit>()->column, false);
        break;
    case DatabaseEdit::Kind::dropColumn:
        sql = dropColumn(*edit.as<DropColumnEdit>());
        break;
    case DatabaseEdit::Kind::createIndex:
        sql = createIndex(*edit.as<CreateIndexEdit>());
        break;
    case DatabaseEdit::Kind::dropIndex:
        sql = dropIndex(*edit.as<DropIndexEdit>());
        break;
    case DatabaseEdit::Kind::alterColumn:
    case DatabaseEdit::Kind::alterIndex:
        // The edit still gets an entry in the result, but its text carries no statement to run.
        sql = QStringLiteral("-- Unsupported edit type");
        break;
    }
    // No row count is demanded, since a correct statement here may change no rows: the DELETE FROM
    // that empties a SQLite table changes none when the table is already empty.
    return {EditStatement{sql, RowCountCheck::none}};
}

QString GenericStatementBuilder::columnDefinition(const ColumnDefinition& column, bool withPrimaryKey) const
{
    // The type goes in as written, because quoting would turn varchar(40) into a name. It must
    // already be valid SQL for the dialect.
    QString definition = m_text.identifier(column.name) + QLatin1Char(' ') + column.type;
    if (!column.nullable)
        definition += QStringLiteral(" NOT NULL");
    // An absent default writes no clause, while a default of kind null writes DEFAULT NULL. A
    // default of kind string is quoted, so now() would become the text 'now()' and not a call.
    if (column.defaultValue)
        definition += QStringLiteral(" DEFAULT ") + m_text.literal(*column.defaultValue);
    if (withPrimaryKey && column.isPrimaryKey)
        definition += QStringLiteral(" PRIMARY KEY");
    return definition;
}

QString GenericStatementBuilder::createTable(const CreateTableEdit& edit) const
{
    QStringList definitions;
    // The key is written within the column's own definition: a bigint column id that is not
    // nullable and is the key gives "id" bigint NOT NULL PRIMARY KEY.
    for (const ColumnDefinition& column : edit.columns)
        definitions.append(columnDefinition(column, true));
    return QStringLiteral("CREATE TABLE ") + (edit.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString())
        + table(edit) + QStringLiteral(" (") + definitions.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString GenericStatementBuilder::dropTable(const DropTableEdit& edit) const
{
    // SQLite's DROP TABLE has no CASCADE. The other two dialects accept the word, though on MySQL
    // it has no effect.
    if (m_dialect == SqlDialect::sqlite && edit.cascade)
        throw unsupported(QStringLiteral("SQLite cannot drop a table with CASCADE"));
    return QStringLiteral("DROP TABLE ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString()) + table(edit)
        + (edit.cascade ? QStringLiteral(" CASCADE") : QString());
}

QString GenericStatementBuilder::truncate(const TruncateTableEdit& edit) const
{
    switch (m_dialect) {
    case SqlDialect::postgres:
        return QStringLiteral("TRUNCATE TABLE ") + table(edit)
            + (edit.restartIdentity ? QStringLiteral(" RESTART IDENTITY") : QString())
            + (edit.cascade ? QStringLiteral(" CASCADE") : QString());
    case SqlDialect::mysql:
        // TRUNCATE always restarts the AUTO_INCREMENT counter on MySQL.
        if (edit.cascade)
            throw unsupported(QStringLiteral("MySQL cannot truncate a table with CASCADE"));
        return QStringLiteral("TRUNCATE TABLE ") + table(edit);
    case SqlDialect::sqlite:
        if (edit.cascade)
            throw unsupported(QStringLiteral("SQLite cannot truncate a table with CASCADE"));
        // The DELETE used for SQLite leaves an AUTOINCREMENT counter as it is, so the request is
        // refused instead of being quietly ignored.
        if (edit.restartIdentity)
            throw unsupported(QStringLiteral("SQLite cannot restart a table's identity when it empties the table"));
        // SQLite has no TRUNCATE statement; a DELETE without a WHERE clause empties the table.
        return QStringLiteral("DELETE FROM ") + table(edit);
    }
    Q_UNREACHABLE();
}

QString GenericStatementBuilder::renameTable(const RenameTableEdit& edit)
{
    // The text must be built before the rename is recorded, because table() reads the tracker. In
    // the reverse order the new name could appear on both sides of RENAME TO.
    const QString sql = QStringLiteral("ALTER TABLE ") + table(edit) + QStringLiteral(" RENAME TO ") + m_text.identifier(edit.newName);
    // Records the table under the edit's own name for it, which is the same key that table() looks
    // up.
    m_renames.tableRenamed(edit.table.value_or(QString()), edit.newName);
    return sql;
}

QString GenericStatementBuilder::dropColumn(const DropColumnEdit& edit) const
{
    if (m_dialect == SqlDialect::sqlite && edit.cascade)
        throw unsupported(QStringLiteral("SQLite cannot drop a column with CASCADE"));
    // MySQL drops a column from its indexes by itself and takes no CASCADE.
    const bool writesCascade = edit.cascade && m_dialect == SqlDialect::postgres;
    return QStringLiteral("ALTER TABLE ") + table(edit) + QStringLiteral(" DROP COLUMN ") + m_text.identifier(edit.columnName)
        + (writesCascade ? QStringLiteral(" CASCADE") : QString());
}

QString GenericStatementBuilder::createIndex(const CreateIndexEdit& edit) const
{
    const IndexDefinition& index = edit.index;
    const QString algorithm = index.indexType.value_or(QString());
    // An empty condition counts as none, which avoids a WHERE with nothing after it and lets MySQL
    // accept the index.
    const bool hasCondition = index.condition && !index.condition->isEmpty();
    const QString columns = QStringLiteral(" (") + m_text.identifiers(index.columns) + QLatin1Char(')');
    // The method is a bare word, not a quoted name, and an empty one leaves the choice to the
    // server.
    const QString method = algorithm.isEmpty() ? QString() : QStringLiteral(" USING ") + algorithm;
    QString sql = QStringLiteral("CREATE ") + (index.isUnique ? QStringLiteral("UNIQUE ") : QString())
        + QStringLiteral("INDEX ") + m_text.identifier(index.name) + QStringLiteral(" ON ") + table(edit);
    switch (m_dialect) {
    // PostgreSQL wants the method before the columns, as in USING gin ("tags"); for MySQL it
    // follows them, as in (`name`) USING btree.
    case SqlDialect::postgres:
        sql += method + columns;
        break;
    case SqlDialect::mysql:
        if (hasCondition)
            throw unsupported(QStringLiteral("MySQL has no partial indexes (index \"") + index.name + QStringLiteral("\")"));
        sql += columns + method;
        break;
    case SqlDialect::sqlite:
        // "btree" in any case is accepted but not written, since SQLite's CREATE INDEX has no
        // USING clause.
        if (!algorithm.isEmpty() && algorithm.compare(QLatin1String("btree"), Qt::CaseInsensitive) != 0)
            throw unsupported(QStringLiteral("SQLite has no index method ") + algorithm);
        sql += columns;
        break;
    }
    // MySQL has already thrown by now if there was a condition, so this is reached with one only
    // on PostgreSQL and SQLite. The condition is inserted as SQL, unquoted.
    if (hasCondition)
        sql += QStringLiteral(" WHERE ") + *index.condition;
    return sql;
}

QString GenericStatementBuilder::dropIndex(const DropIndexEdit& edit) const
{
    switch (m_dialect) {
    case SqlDialect::postgres:
        return QStringLiteral("DROP INDEX ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString())
            + m_text.identifier(edit.indexName) + (edit.cascade ? QStringLiteral(" CASCADE") : QString());
    case SqlDialect::mysql:
        // A MySQL index belongs to its table; the index was loaded, so it exists.
        return QStringLiteral("DROP INDEX ") + m_text.identifier(edit.indexName) + QStringLiteral(" ON ") + table(edit);
    case SqlDialect::sqlite:
        if (edit.cascade)
            throw unsupported(QStringLiteral("SQLite cannot drop an index with CASCADE"));
        return QStringLiteral("DROP INDEX ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString())
            + m_text.identifier(edit.indexName);
    }
    Q_UNREACHABLE();
}

}  // namespace

EditStatements GenericEditSql::generateGenericSQL(const DatabaseEditPtr& edit) const
{
    // The builder is new for each call, so renames from other edits are unknown here. Use
    // generateSQL() for edits that depend on one another.
    GenericStatementBuilder builder(EditSqlText(m_dialect, m_backslashes));
    return EditStatements{edit, builder.build(*edit)};
}

QList<EditStatements> GenericEditSql::generateSQL(const QList<DatabaseEditPtr>& edits) const
{
    // One builder serves the whole list, which is how a table rename reaches the edits after it.
    GenericStatementBuilder builder(EditSqlText(m_dialect, m_backslashes));
    QList<EditStatements> result;
    result.reserve(edits.size());
    // An error from one edit leaves the loop, so the caller gets entries for the whole list or
    // none.
    for (const DatabaseEditPtr& edit : edits)
        result.append(EditStatements{edit, builder.build(*edit)});
    return result;
}

}  // namespace vorn
