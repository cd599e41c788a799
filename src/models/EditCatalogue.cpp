/*
 * Reads from the connected database what pending column and index alterations do not hold
 * themselves: the names of a column's CHECK and foreign key constraints, a MySQL column's full
 * definition, and the index features a rebuild would lose. EditCatalogue::read goes through the
 * edits in order, picks queries by dialect and kind of alteration, awaits each through the
 * StatementRunner and files the answers by table and column or by table and index. The lookups
 * answer from those maps alone, so they give nullopt for whatever read() did not store. The
 * helpers between them only build SQL text and turn result rows into values; what they need comes
 * in through their arguments.
 */
#include "models/EditCatalogue.h"

#include "models/AlterColumnEdit.h"
#include "models/AlterIndexEdit.h"
#include "models/EditSqlText.h"
#include "database/drivers/MySQLColumnDefault.h"

#include <algorithm>

namespace vorn {

// An entry with two empty lists means the database was asked and named no constraint; nullopt
// means nothing was stored for this column.
std::optional<ColumnConstraintNames> EditCatalogue::constraintNames(const QString& table, const QString& column) const
{
    const auto found = m_constraints.constFind({table, column});
    return found == m_constraints.cend() ? std::nullopt : std::optional(*found);
}

// Also nullopt when the column was looked up but the server had no row for it, since read() then
// stores nothing.
std::optional<MySQLColumnDefinition> EditCatalogue::columnDefinition(const QString& table, const QString& column) const
{
    const auto found = m_definitions.constFind({table, column});
    return found == m_definitions.cend() ? std::nullopt : std::optional(*found);
}

// An empty list says that a rebuild was looked at and no loss was found, which differs from
// nullopt, where no rebuild was looked up.
std::optional<QStringList> EditCatalogue::rebuildLosses(const QString& table, const QString& index) const
{
    const auto found = m_rebuildLosses.constFind({table, index});
    return found == m_rebuildLosses.cend() ? std::nullopt : std::optional(*found);
}

// A second call for the same table and index replaces the earlier list, as the hash keeps one
// value per key. The other two setters work the same way.
void EditCatalogue::setRebuildLosses(const QString& table, const QString& index, QStringList losses)
{
    m_rebuildLosses.insert({table, index}, std::move(losses));
}

void EditCatalogue::setConstraintNames(const QString& table, const QString& column, ColumnConstraintNames names)
{
    m_constraints.insert({table, column}, std::move(names));
}

void EditCatalogue::setColumnDefinition(const QString& table, const QString& column, MySQLColumnDefinition definition)
{
    m_definitions.insert({table, column}, std::move(definition));
}

namespace {

// Selects the alterations for which read() fetches the names of the constraints already on the
// column.
bool replacesConstraint(const ColumnAlteration& alteration)
{
    return alteration.family() == ColumnAlteration::Family::checkConstraint
        || alteration.family() == ColumnAlteration::Family::foreignKey;
}

// MySQL changes a type or nullability by restating the whole column, and an attribute left out of
// that statement is lost. These alterations therefore need the current definition.
bool rewritesMySQLColumn(const ColumnAlteration& alteration)
{
    return alteration.family() == ColumnAlteration::Family::type
        || alteration.family() == ColumnAlteration::Family::nullability;
}

// One matching alteration is enough, because an edit can carry several for its column. An edit
// with no alterations gives false.
bool hasAlteration(const AlterColumnEdit& edit, bool (*matches)(const ColumnAlteration&))
{
    return std::any_of(edit.alterations.cbegin(), edit.alterations.cend(), matches);
}

// Null cells are skipped, so the list can be shorter than the row count, and a result without rows
// gives an empty list.
QStringList firstColumnTexts(const QueryResult& result)
{
    QStringList texts;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        if (const auto text = result.cellText(row, 0))
            texts.append(*text);
    }
    return texts;
}

// The constraints of one PostgreSQL column. A table without schema is found
// as an unqualified statement would find it, through the search path.
QCoro::Task<ColumnConstraintNames> readPostgresConstraints(StatementRunner run, EditSqlText sql, DatabaseEditPtr alterEdit)
{
    // The edit must be an AlterColumnEdit, as the cast is not checked. The reference stays valid
    // across the co_await because the coroutine holds alterEdit by value; a reference parameter
    // could dangle once the caller moves on.
    const AlterColumnEdit& edit = *alterEdit->as<AlterColumnEdit>();
    // The table is first written as an SQL name and then quoted again as text, because to_regclass
    // takes a string and parses it as a name. It gives NULL for an unknown table, so the query
    // returns no rows instead of failing.
    const QString relation = sql.tableReference(edit.table, edit.schema);
    // conkey lists every column a constraint covers, so one spanning columns a and b is found from
    // either of them.
    const QString query = QStringLiteral(
                              "SELECT con.conname, con.contype\n"
                              "FROM pg_catalog.pg_constraint con\n"
                              "JOIN pg_catalog.pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = ANY (con.conkey)\n"
                              "WHERE con.conrelid = pg_catalog.to_regclass(")
        + sql.textLiteral(relation) + QStringLiteral(")\n  AND a.attname = ") + sql.textLiteral(edit.columnName)
        + QStringLiteral("\n  AND con.contype IN ('c', 'f')\nORDER BY con.conname");
    const QueryResult result = co_await run(query);
    ColumnConstraintNames names;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        const auto name = result.cellText(row, 0);
        if (!name)
            continue;
        // The query lets only the types c and f through, so whatever is not a CHECK is a foreign
        // key.
        if (result.cell(row, 1) == u"c")
            names.checks.append(*name);
        else
            names.foreignKeys.append(*name);
    }
    co_return names;
}

// The MySQL database an edit's table is in: its schema, else the connection's.
QString mysqlSchemaCondition(const EditSqlText& sql, const std::optional<QString>& schema, const QString& column)
{
    // The column argument goes into the SQL as written, so it must be a trusted expression such as
    // TABLE_SCHEMA, while the schema is written as a literal. Schema shop gives TABLE_SCHEMA =
    // 'shop'; no schema gives TABLE_SCHEMA = DATABASE().
    return column + QStringLiteral(" = ") + (schema ? sql.textLiteral(*schema) : QStringLiteral("DATABASE()"));
}

// The CHECK constraints of a MySQL column: those whose clause names it (a
// CHECK constraint has no column list). MariaDB keeps a CHECK written in a
// column's definition with the column; only the others can be dropped by name.
QString mysqlChecksQuery(const EditSqlText& sql, const AlterColumnEdit& edit, bool isMariaDB)
{
    const QString table = sql.textLiteral(edit.table.value_or(QString()));
    // Searches for the column as an SQL identifier and not as bare text: a quoted id does not
    // match inside a quoted user_id.
    const QString mentionsColumn = QStringLiteral("LOCATE(") + sql.textLiteral(sql.identifier(edit.columnName)) + QStringLiteral(", cc.CHECK_CLAUSE) > 0");
    // MariaDB's CHECK_CONSTRAINTS view has the table name and level itself, so no join is needed.
    if (isMariaDB)
        return QStringLiteral("SELECT cc.CONSTRAINT_NAME\nFROM information_schema.CHECK_CONSTRAINTS cc\nWHERE ")
            + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("cc.CONSTRAINT_SCHEMA"))
            + QStringLiteral(" AND cc.TABLE_NAME = ") + table + QStringLiteral(" AND cc.LEVEL = 'Table'\n  AND ")
            + mentionsColumn + QStringLiteral("\nORDER BY cc.CONSTRAINT_NAME");
    // MySQL's view lacks the table name, so TABLE_CONSTRAINTS supplies it. Joining on schema and
    // name is enough because CHECK names are unique within a MySQL schema.
    return QStringLiteral(
               "SELECT DISTINCT tc.CONSTRAINT_NAME\n"
               "FROM information_schema.TABLE_CONSTRAINTS tc\n"
               "JOIN information_schema.CHECK_CONSTRAINTS cc\n"
               "  ON cc.CONSTRAINT_SCHEMA = tc.CONSTRAINT_SCHEMA AND cc.CONSTRAINT_NAME = tc.CONSTRAINT_NAME\n"
               "WHERE tc.CONSTRAINT_TYPE = 'CHECK' AND ")
        + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("tc.TABLE_SCHEMA")) + QStringLiteral(" AND tc.TABLE_NAME = ")
        + table + QStringLiteral("\n  AND ") + mentionsColumn + QStringLiteral("\nORDER BY tc.CONSTRAINT_NAME");
}

QCoro::Task<ColumnConstraintNames> readMySQLConstraints(StatementRunner run, EditSqlText sql, DatabaseEditPtr alterEdit,
                                                        bool isMariaDB)
{
    const AlterColumnEdit& edit = *alterEdit->as<AlterColumnEdit>();
    // KEY_COLUMN_USAGE also lists primary and unique keys; those have no referenced table, and the
    // last condition leaves them out.
    const QString foreignKeys = QStringLiteral(
                                    "SELECT DISTINCT CONSTRAINT_NAME\n"
                                    "FROM information_schema.KEY_COLUMN_USAGE\nWHERE ")
        + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("TABLE_SCHEMA")) + QStringLiteral(" AND TABLE_NAME = ")
        + sql.textLiteral(edit.table.value_or(QString())) + QStringLiteral(" AND COLUMN_NAME = ")
        + sql.textLiteral(edit.columnName) + QStringLiteral("\n  AND REFERENCED_TABLE_NAME IS NOT NULL\nORDER BY CONSTRAINT_NAME");
    ColumnConstraintNames names;
    names.checks = firstColumnTexts(co_await run(mysqlChecksQuery(sql, edit, isMariaDB)));
    names.foreignKeys = firstColumnTexts(co_await run(foreignKeys));
    co_return names;
}

// The CHECK clause MariaDB keeps in a column's own definition, if any.
QCoro::Task<std::optional<QString>> readMariaDBColumnCheck(StatementRunner run, EditSqlText sql, DatabaseEditPtr alterEdit)
{
    const AlterColumnEdit& edit = *alterEdit->as<AlterColumnEdit>();
    // MariaDB names a column's own CHECK after the column, hence the comparison with the column
    // name. The level condition keeps out a table constraint that happens to have that name.
    const QString query = QStringLiteral("SELECT CHECK_CLAUSE\nFROM information_schema.CHECK_CONSTRAINTS\nWHERE ")
        + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("CONSTRAINT_SCHEMA")) + QStringLiteral(" AND TABLE_NAME = ")
        + sql.textLiteral(edit.table.value_or(QString())) + QStringLiteral(" AND LEVEL = 'Column' AND CONSTRAINT_NAME = ")
        + sql.textLiteral(edit.columnName);
    const QueryResult result = co_await run(query);
    co_return result.rowCount() > 0 ? result.cellText(0, 0) : std::nullopt;
}

// MySQL's COLUMN_DEFAULT as SQL. MariaDB writes it as SQL already (NULL for
// none); MySQL writes the bare value and marks expressions in EXTRA.
std::optional<QString> mysqlDefaultSql(const EditSqlText& sql, const std::optional<QString>& columnDefault,
                                       const QString& extra, bool writtenAsSql)
{
    // A null COLUMN_DEFAULT means there is no default to restate.
    if (!columnDefault)
        return std::nullopt;
    if (writtenAsSql) {
        // Only the bare word means no default. A text default of NULL arrives with its quotes and
        // does not match here.
        if (*columnDefault == QLatin1String("NULL"))
            return std::nullopt;
        // MariaDB escapes the backslashes of a text default whatever the
        // session's mode: where they are plain characters, write it again.
        const bool isText = columnDefault->size() >= 2 && columnDefault->startsWith(QLatin1Char('\''))
            && columnDefault->endsWith(QLatin1Char('\''));
        // For example, the value a\b arrives as 'a\\b'. Where backslashes are plain characters,
        // restating that unchanged would store two of them, so it is unquoted to a\b and written
        // again as 'a\b'.
        if (isText && sql.backslashes() == LiteralBackslashes::plain)
            return sql.textLiteral(MySQLColumnDefault::unquoteLiteral(*columnDefault));
        return columnDefault;
    }
    // Without the marker the text is a plain value and is quoted: abc becomes 'abc', and 0 becomes
    // '0', which MySQL converts for a numeric column.
    if (!extra.contains(QLatin1String("DEFAULT_GENERATED"), Qt::CaseInsensitive))
        return sql.textLiteral(*columnDefault);
    // MySQL accepts this one without parentheses. Comparing the start also covers a form with
    // precision, such as CURRENT_TIMESTAMP(6).
    if (columnDefault->startsWith(QLatin1String("CURRENT_TIMESTAMP"), Qt::CaseInsensitive))
        return columnDefault;
    // Other expression defaults are valid only in parentheses: uuid() becomes (uuid()).
    return QLatin1Char('(') + *columnDefault + QLatin1Char(')');
}

QCoro::Task<std::optional<MySQLColumnDefinition>> readMySQLColumn(StatementRunner run, EditSqlText sql,
                                                                  DatabaseEditPtr alterEdit, bool isMariaDB)
{
    const AlterColumnEdit& edit = *alterEdit->as<AlterColumnEdit>();
    // The cell numbers below follow this select list, from COLUMN_TYPE at 0 to
    // GENERATION_EXPRESSION at 6. Changing the order here means changing them too.
    const QString query = QStringLiteral(
                              "SELECT COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, COLUMN_COMMENT, COLLATION_NAME,\n"
                              "  GENERATION_EXPRESSION\nFROM information_schema.COLUMNS\nWHERE ")
        + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("TABLE_SCHEMA")) + QStringLiteral(" AND TABLE_NAME = ")
        + sql.textLiteral(edit.table.value_or(QString())) + QStringLiteral(" AND COLUMN_NAME = ")
        + sql.textLiteral(edit.columnName);
    const QueryResult result = co_await run(query);
    if (result.rowCount() == 0)
        co_return std::nullopt;
    // Needed before the default, whose form depends on the marker in EXTRA.
    const QString extra = result.cellText(0, 3).value_or(QString());
    MySQLColumnDefinition column;
    column.columnType = result.cellText(0, 0).value_or(QString());
    column.nullable = result.cell(0, 1) == u"YES";
    // MariaDB (10.2.7 and later, as every version this program supports) writes its defaults as SQL.
    column.defaultSql = mysqlDefaultSql(sql, result.cellText(0, 2), extra, isMariaDB);
    // The marker is information for readers of the catalogue and not valid in a column definition.
    // "DEFAULT_GENERATED on update CURRENT_TIMESTAMP" leaves "on update CURRENT_TIMESTAMP". The
    // removal works on a copy because extra is searched again below.
    column.attributes = QString(extra).remove(QLatin1String("DEFAULT_GENERATED"), Qt::CaseInsensitive).trimmed();
    column.comment = result.cellText(0, 4).value_or(QString());
    // Stays absent for columns without a collation, such as numbers.
    column.collation = result.cellText(0, 5);
    // DEFAULT_GENERATED alone does not make a column generated, so the search is for VIRTUAL and
    // STORED and not for the word GENERATED.
    column.generated = !result.cellText(0, 6).value_or(QString()).isEmpty()
        || extra.contains(QLatin1String("VIRTUAL"), Qt::CaseInsensitive)
        || extra.contains(QLatin1String("STORED"), Qt::CaseInsensitive);
    if (isMariaDB)
        column.columnCheck = co_await readMariaDBColumnCheck(run, sql, alterEdit);
    co_return column;
}

// What a PostgreSQL index holds beyond its name, key columns, uniqueness,
// method and condition. The key columns are the first indnkeyatts entries of
// indkey, indclass, indcollation and indoption.
QString postgresRebuildLossesQuery(const EditSqlText& sql, const AlterIndexEdit& edit)
{
    // These catalogue vectors count from 0. An index on (a, b) INCLUDE (c) has indnatts 3 and
    // indnkeyatts 2, so k takes 0 and 1 and leaves out c, which has no operator class or order.
    const QString keys = QStringLiteral("FROM pg_catalog.generate_series(0, i.indnkeyatts - 1) k ");
    // A CASE without ELSE gives NULL and concat_ws skips NULLs, so one cell lists just the losses
    // that apply, such as "column order, comment". Reading indnullsnotdistinct through to_jsonb
    // keeps the query valid on servers whose pg_index has no such column.
    return QStringLiteral(
               "SELECT pg_catalog.concat_ws(', ',\n"
               "  CASE WHEN i.indnatts > i.indnkeyatts THEN 'INCLUDE columns' END,\n"
               "  CASE WHEN i.indexprs IS NOT NULL THEN 'expression parts' END,\n"
               "  CASE WHEN EXISTS (SELECT 1 ")
        + keys + QStringLiteral("WHERE i.indoption[k] <> 0) THEN 'column order' END,\n"
                                "  CASE WHEN EXISTS (SELECT 1 ")
        + keys + QStringLiteral("JOIN pg_catalog.pg_opclass oc ON oc.oid = i.indclass[k] WHERE NOT oc.opcdefault)\n"
                                "    THEN 'operator classes' END,\n"
                                "  CASE WHEN EXISTS (SELECT 1 ")
        + keys + QStringLiteral("JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[k]\n"
                                "    WHERE i.indcollation[k] <> a.attcollation) THEN 'collations' END,\n"
                                "  CASE WHEN c.reloptions IS NOT NULL THEN 'storage parameters' END,\n"
                                "  CASE WHEN c.reltablespace <> 0 THEN 'tablespace' END,\n"
                                "  CASE WHEN pg_catalog.to_jsonb(i) ->> 'indnullsnotdistinct' = 'true' THEN 'NULLS NOT DISTINCT' END,\n"
                                "  CASE WHEN pg_catalog.obj_description(c.oid, 'pg_class') IS NOT NULL THEN 'comment' END)\n"
                                "FROM pg_catalog.pg_index i\n"
                                "JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid\n"
                                "WHERE i.indrelid = pg_catalog.to_regclass(")
        + sql.textLiteral(sql.tableReference(edit.table, edit.schema)) + QStringLiteral(") AND c.relname = ")
        + sql.textLiteral(edit.indexName);
}

QString mysqlRebuildLossesQuery(const EditSqlText& sql, const AlterIndexEdit& edit)
{
    // STATISTICS has one row per key part, and MAX over a condition is 1 when it holds for at
    // least one part: a prefix on the second of two columns gives MAX(0, 1) = 1. Without GROUP BY
    // there is one result row even if no index matches, with an empty text.
    return QStringLiteral(
               "SELECT CONCAT_WS(', ',\n"
               "  IF(MAX(COLUMN_NAME IS NULL), 'expression parts', NULL),\n"
               "  IF(MAX(SUB_PART IS NOT NULL), 'column prefix lengths', NULL),\n"
               "  IF(MAX(COLLATION = 'D'), 'column order', NULL),\n"
               "  IF(MAX(INDEX_COMMENT <> ''), 'comment', NULL))\n"
               "FROM information_schema.STATISTICS\nWHERE ")
        + mysqlSchemaCondition(sql, edit.schema, QStringLiteral("TABLE_SCHEMA")) + QStringLiteral(" AND TABLE_NAME = ")
        + sql.textLiteral(edit.table.value_or(QString())) + QStringLiteral(" AND INDEX_NAME = ")
        + sql.textLiteral(edit.indexName);
}

// SQLite's rebuilt statement restates no collation, order or expression, and
// its driver does not read a partial index's condition.
QString sqliteRebuildLossesQuery(const EditSqlText& sql, const AlterIndexEdit& edit)
{
    const QString index = sql.textLiteral(edit.indexName);
    const QString schema = sql.textLiteral(edit.schema.value_or(QStringLiteral("main")));
    // An unfinished subquery: each use adds its condition and the closing parenthesis. key = 1
    // leaves out the row locator that SQLite appends to the index columns.
    const QString keyParts = QStringLiteral("SELECT 1 FROM pragma_index_xinfo(") + index + QStringLiteral(", ") + schema
        + QStringLiteral(") WHERE key = 1 AND ");
    // Each loss comes as a row of its own, unlike the joined text of the other dialects. A cid of
    // -2 marks an expression. Collations are searched for in the stored CREATE INDEX text, where
    // LIKE ignores ASCII case.
    return QStringLiteral("SELECT 'expression parts' WHERE EXISTS (") + keyParts + QStringLiteral("cid = -2)\n")
        + QStringLiteral("UNION ALL SELECT 'column order' WHERE EXISTS (") + keyParts + QStringLiteral("\"desc\" = 1)\n")
        + QStringLiteral("UNION ALL SELECT 'collations' WHERE EXISTS (SELECT 1 FROM ")
        + sql.identifier(edit.schema.value_or(QStringLiteral("main"))) + QStringLiteral(".sqlite_master WHERE type = 'index' AND name = ")
        + index + QStringLiteral(" AND sql LIKE '%collate%')\n")
        + QStringLiteral("UNION ALL SELECT 'its WHERE condition' WHERE EXISTS (SELECT 1 FROM pragma_index_list(")
        + sql.textLiteral(edit.table.value_or(QString())) + QStringLiteral(", ") + schema
        + QStringLiteral(") WHERE name = ") + index + QStringLiteral(" AND partial = 1)");
}

QCoro::Task<QStringList> readRebuildLosses(StatementRunner run, EditSqlText sql, DatabaseEditPtr alterEdit)
{
    const AlterIndexEdit& edit = *alterEdit->as<AlterIndexEdit>();
    switch (sql.dialect()) {
    case SqlDialect::postgres:
    case SqlDialect::mysql: {
        const QString query = sql.dialect() == SqlDialect::postgres ? postgresRebuildLossesQuery(sql, edit)
                                                                    : mysqlRebuildLossesQuery(sql, edit);
        const QueryResult result = co_await run(query);
        // "column order, comment" becomes two entries. Skipping empty parts turns an empty text
        // into an empty list, not a list with one empty loss. A new label in either query must not
        // contain a comma followed by a space.
        co_return result.cellText(0, 0).value_or(QString()).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    }
    case SqlDialect::sqlite:
        co_return firstColumnTexts(co_await run(sqliteRebuildLossesQuery(sql, edit)));
    }
    co_return QStringList();
}

// A rename is a rebuild only on SQLite, which cannot rename an index.
bool rebuildsIndex(SqlDialect dialect, const AlterIndexEdit& edit)
{
    // Without the original index the edit does not count as a rebuild, and no losses are read for
    // it.
    return edit.originalIndex && (dialect == SqlDialect::sqlite || !edit.isRenameOnly());
}

QCoro::Task<bool> connectedToMariaDB(StatementRunner run)
{
    // MariaDB puts its name into the version text and MySQL does not. An absent text counts as
    // MySQL.
    const QueryResult result = co_await run(QStringLiteral("SELECT VERSION()"));
    co_return result.cellText(0, 0).value_or(QString()).contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
}

}  // namespace

// The parameters are taken by value so that they live in the coroutine across each wait. Queries
// run one after another, and an exception from one ends the whole read without a catalogue.
QCoro::Task<EditCatalogue> EditCatalogue::read(StatementRunner run, EditSqlText sql, QList<DatabaseEditPtr> edits)
{
    const SqlDialect dialect = sql.dialect();
    EditCatalogue catalogue;
    // Empty until the first MySQL column edit that needs the answer, so the server is asked at
    // most once per read, and not at all for index edits.
    std::optional<bool> isMariaDB;
    for (const DatabaseEditPtr& edit : edits) {
        // An index edit that is no rebuild falls through and is skipped below, as it is not a
        // column edit.
        if (const auto* indexEdit = edit->as<AlterIndexEdit>(); indexEdit && rebuildsIndex(dialect, *indexEdit)) {
            catalogue.setRebuildLosses(indexEdit->table.value_or(QString()), indexEdit->indexName,
                                       co_await readRebuildLosses(run, sql, edit));
            continue;
        }
        const auto* alteration = edit->as<AlterColumnEdit>();
        if (!alteration || dialect == SqlDialect::sqlite)
            continue;
        // An edit without a table is filed under an empty name; a lookup has to use the same one.
        const QString table = alteration->table.value_or(QString());
        const bool replaces = hasAlteration(*alteration, replacesConstraint);
        if (dialect == SqlDialect::postgres) {
            // PostgreSQL alters a column's properties one by one, so the names suffice and no
            // definition is read.
            if (replaces)
                catalogue.setConstraintNames(table, alteration->columnName, co_await readPostgresConstraints(run, sql, edit));
            continue;
        }
        // On MySQL a column whose CHECK constraint changes may be written again too.
        if (!replaces && !hasAlteration(*alteration, rewritesMySQLColumn))
            continue;
        if (!isMariaDB)
            isMariaDB = co_await connectedToMariaDB(run);
        if (replaces)
            catalogue.setConstraintNames(table, alteration->columnName, co_await readMySQLConstraints(run, sql, edit, *isMariaDB));
        // A column the server does not know leaves no entry, so columnDefinition() gives nullopt
        // and not an empty definition.
        if (auto column = co_await readMySQLColumn(run, sql, edit, *isMariaDB))
            catalogue.setColumnDefinition(table, alteration->columnName, std::move(*column));
    }
    co_return catalogue;
}

}  // namespace vorn
