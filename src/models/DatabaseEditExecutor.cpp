#include "models/DatabaseEditExecutor.h"

#include "database/DatabaseError.h"
#include "models/AddColumnEdit.h"
#include "models/AlterColumnEdit.h"
#include "models/AlterIndexEdit.h"
#include "models/CreateIndexEdit.h"
#include "models/CreateTableEdit.h"
#include "models/DropColumnEdit.h"
#include "models/DropIndexEdit.h"
#include "models/DropTableEdit.h"
#include "models/EditSqlText.h"
#include "models/RenameTableEdit.h"
#include "models/RenameTracker.h"
#include "models/RowEditSql.h"
#include "models/TruncateTableEdit.h"

#include <algorithm>

namespace vorn {

namespace {

const QString comma = QStringLiteral(", ");

DatabaseError unsupported(const QString& what)
{
    return DatabaseError::unsupportedOperation(what);
}

bool hasFamily(const AlterColumnEdit& edit, ColumnAlteration::Family family)
{
    return std::any_of(edit.alterations.cbegin(), edit.alterations.cend(),
                       [family](const ColumnAlteration& alteration) { return alteration.family() == family; });
}

bool changesTypeOrNullability(const AlterColumnEdit& edit)
{
    return hasFamily(edit, ColumnAlteration::Family::type) || hasFamily(edit, ColumnAlteration::Family::nullability);
}

bool isBtree(const QString& algorithm)
{
    return algorithm.compare(QLatin1String("btree"), Qt::CaseInsensitive) == 0;
}

// Trims white space at both ends, line breaks excepted.
QString trimmedKeepingLineBreaks(const QString& text)
{
    auto trims = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text.at(begin)))
        ++begin;
    while (end > begin && trims(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The index an alteration edit asks for, built from the loaded index.
struct IndexShape {
    QString name;
    QStringList columns;
    bool isUnique = false;
    QString algorithm;
    std::optional<QString> condition;
};

// Builds the statements of one commit, edit by edit in commit order, keeping
// track of the renames made so far.
class CommitStatementBuilder {
public:
    CommitStatementBuilder(EditSqlText text, const EditCatalogue* catalogue)
        : m_dialect(text.dialect()), m_text(text), m_catalogue(catalogue)
    {
    }

    QList<EditStatement> build(const DatabaseEdit& edit);

private:
    using Statements = QList<EditStatement>;

    bool isMySQL() const { return m_dialect == SqlDialect::mysql; }
    bool isSQLite() const { return m_dialect == SqlDialect::sqlite; }
    QString loadedTable(const DatabaseEdit& edit) const { return edit.table.value_or(QString()); }
    QString tableReference(const DatabaseEdit& edit) const;
    QString columnName(const DatabaseEdit& edit, const QString& loadedColumn) const;
    QString alterTable(const DatabaseEdit& edit) const { return QStringLiteral("ALTER TABLE ") + tableReference(edit); }
    // An index name as DROP INDEX (and SQLite's CREATE INDEX) takes it: with
    // the schema in front where an index lives in a schema, never on MySQL.
    QString qualifiedIndexName(const DatabaseEdit& edit, const QString& indexName) const;
    // The table an index is made on: SQLite takes it unqualified, in the index's schema.
    QString indexTable(const DatabaseEdit& edit) const;

    Statements createTable(const CreateTableEdit& edit) const;
    QString columnDefinition(const ColumnDefinition& column) const;
    Statements dropTable(const DropTableEdit& edit) const;
    Statements truncate(const TruncateTableEdit& edit) const;
    Statements renameTable(const RenameTableEdit& edit);
    Statements addColumn(const AddColumnEdit& edit) const;
    Statements dropColumn(const DropColumnEdit& edit) const;

    Statements alterColumn(const AlterColumnEdit& edit);
    Statements alterColumnOnSQLite(const AlterColumnEdit& edit);
    // What follows ALTER COLUMN for a type, nullability or default change.
    QString columnChange(const ColumnAlteration& alteration) const;
    // MySQL changes type and nullability by writing the whole column again.
    QString mysqlModifyColumn(const AlterColumnEdit& edit, const QString& column) const;
    Statements checkChange(const AlterColumnEdit& edit, const QString& column, const std::optional<QString>& expression) const;
    Statements foreignKeyChange(const AlterColumnEdit& edit, const QString& column,
                                const std::optional<QString>& reference) const;
    std::optional<ColumnConstraintNames> existingConstraints(const AlterColumnEdit& edit) const;
    QString constraintBaseName(const DatabaseEdit& edit, const QString& column) const;

    Statements createIndex(const CreateIndexEdit& edit) const;
    Statements dropIndex(const DropIndexEdit& edit) const;
    Statements alterIndex(const AlterIndexEdit& edit) const;
    Statements renameIndex(const AlterIndexEdit& edit, const QString& newName) const;
    // Refuses a rebuild that would lose what the catalogue says the index has.
    void refuseLossyRebuild(const AlterIndexEdit& edit) const;
    IndexShape alteredIndex(const AlterIndexEdit& edit) const;
    QString createIndexText(const DatabaseEdit& edit, const IndexShape& index, bool ifNotExists,
                            bool omitsBtree) const;

    SqlDialect m_dialect;
    EditSqlText m_text;
    const EditCatalogue* m_catalogue;
    RenameTracker m_renames;
};

EditStatement plain(QString sql)
{
    return EditStatement{std::move(sql), RowCountCheck::none};
}

QList<EditStatement> CommitStatementBuilder::build(const DatabaseEdit& edit)
{
    switch (edit.kind()) {
    case DatabaseEdit::Kind::insertRow:
    case DatabaseEdit::Kind::insertRowWithID:
    case DatabaseEdit::Kind::updateRow:
    case DatabaseEdit::Kind::deleteRow:
        return RowEditSql(m_text, m_renames).statements(edit);
    case DatabaseEdit::Kind::createTable:
        return createTable(*edit.as<CreateTableEdit>());
    case DatabaseEdit::Kind::dropTable:
        return dropTable(*edit.as<DropTableEdit>());
    case DatabaseEdit::Kind::truncateTable:
        return truncate(*edit.as<TruncateTableEdit>());
    case DatabaseEdit::Kind::addColumn:
        return addColumn(*edit.as<AddColumnEdit>());
    case DatabaseEdit::Kind::dropColumn:
        return dropColumn(*edit.as<DropColumnEdit>());
    case DatabaseEdit::Kind::alterColumn:
        return alterColumn(*edit.as<AlterColumnEdit>());
    case DatabaseEdit::Kind::createIndex:
        return createIndex(*edit.as<CreateIndexEdit>());
    case DatabaseEdit::Kind::dropIndex:
        return dropIndex(*edit.as<DropIndexEdit>());
    case DatabaseEdit::Kind::alterIndex:
        return alterIndex(*edit.as<AlterIndexEdit>());
    case DatabaseEdit::Kind::renameTable:
        return renameTable(*edit.as<RenameTableEdit>());
    }
    Q_UNREACHABLE();
}

QString CommitStatementBuilder::tableReference(const DatabaseEdit& edit) const
{
    return m_text.tableReference(m_renames.currentTable(loadedTable(edit)), edit.schema);
}

QString CommitStatementBuilder::columnName(const DatabaseEdit& edit, const QString& loadedColumn) const
{
    return m_text.identifier(m_renames.currentColumn(loadedTable(edit), loadedColumn));
}

QString CommitStatementBuilder::qualifiedIndexName(const DatabaseEdit& edit, const QString& indexName) const
{
    if (isMySQL() || !edit.schema)
        return m_text.identifier(indexName);
    return m_text.identifier(*edit.schema) + QLatin1Char('.') + m_text.identifier(indexName);
}

QString CommitStatementBuilder::indexTable(const DatabaseEdit& edit) const
{
    if (isSQLite())
        return m_text.identifier(m_renames.currentTable(loadedTable(edit)));
    return tableReference(edit);
}

// Tables and columns

QList<EditStatement> CommitStatementBuilder::createTable(const CreateTableEdit& edit) const
{
    QStringList elements;
    for (const ColumnDefinition& column : edit.columns) {
        QString definition = columnDefinition(column);
        if (column.isUnique && !column.isPrimaryKey)
            definition += QStringLiteral(" UNIQUE");
        if (column.checkConstraint)
            definition += QStringLiteral(" CHECK (") + *column.checkConstraint + QLatin1Char(')');
        elements.append(definition);
    }
    if (edit.primaryKey && !edit.primaryKey->isEmpty())
        elements.append(QStringLiteral("PRIMARY KEY (") + m_text.identifiers(*edit.primaryKey) + QLatin1Char(')'));
    const QString sql = QStringLiteral("CREATE TABLE ") + (edit.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString())
        + tableReference(edit) + QStringLiteral(" (") + elements.join(comma) + QLatin1Char(')');
    return {plain(sql)};
}

// Name, type, NOT NULL and DEFAULT: the part that CREATE TABLE and ADD COLUMN share.
QString CommitStatementBuilder::columnDefinition(const ColumnDefinition& column) const
{
    QString definition = m_text.identifier(column.name) + QLatin1Char(' ') + column.type;
    if (!column.nullable)
        definition += QStringLiteral(" NOT NULL");
    if (column.defaultValue)
        definition += QStringLiteral(" DEFAULT ") + m_text.literal(*column.defaultValue);
    return definition;
}

QList<EditStatement> CommitStatementBuilder::dropTable(const DropTableEdit& edit) const
{
    if (isSQLite() && edit.cascade)
        throw unsupported(QStringLiteral("SQLite cannot drop a table with CASCADE"));
    const QString sql = QStringLiteral("DROP TABLE ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString())
        + tableReference(edit) + (edit.cascade ? QStringLiteral(" CASCADE") : QString());
    return {plain(sql)};
}

QList<EditStatement> CommitStatementBuilder::truncate(const TruncateTableEdit& edit) const
{
    switch (m_dialect) {
    case SqlDialect::postgres:
        return {plain(QStringLiteral("TRUNCATE TABLE ") + tableReference(edit)
                      + (edit.restartIdentity ? QStringLiteral(" RESTART IDENTITY") : QString())
                      + (edit.cascade ? QStringLiteral(" CASCADE") : QString()))};
    case SqlDialect::mysql:
        // TRUNCATE always restarts the AUTO_INCREMENT counter on MySQL.
        if (edit.cascade)
            throw unsupported(QStringLiteral("MySQL cannot truncate a table with CASCADE"));
        return {plain(QStringLiteral("TRUNCATE TABLE ") + tableReference(edit))};
    case SqlDialect::sqlite:
        if (edit.cascade)
            throw unsupported(QStringLiteral("SQLite cannot truncate a table with CASCADE"));
        if (edit.restartIdentity)
            throw unsupported(QStringLiteral("SQLite cannot restart a table's identity when it empties the table"));
        return {plain(QStringLiteral("DELETE FROM ") + tableReference(edit))};
    }
    Q_UNREACHABLE();
}

QList<EditStatement> CommitStatementBuilder::renameTable(const RenameTableEdit& edit)
{
    QString newName = m_text.identifier(edit.newName);
    // On MySQL an unqualified new name would move the table into the connection's database.
    if (isMySQL() && edit.schema)
        newName = m_text.identifier(*edit.schema) + QLatin1Char('.') + newName;
    const QString sql = alterTable(edit) + QStringLiteral(" RENAME TO ") + newName;
    m_renames.tableRenamed(loadedTable(edit), edit.newName);
    return {plain(sql)};
}

QList<EditStatement> CommitStatementBuilder::addColumn(const AddColumnEdit& edit) const
{
    if (isSQLite() && edit.column.isUnique)
        throw unsupported(QStringLiteral("SQLite cannot add a UNIQUE column to an existing table"));
    QString sql = alterTable(edit) + QStringLiteral(" ADD COLUMN ") + columnDefinition(edit.column);
    if (edit.column.isUnique)
        sql += QStringLiteral(" UNIQUE");
    return {plain(sql)};
}

QList<EditStatement> CommitStatementBuilder::dropColumn(const DropColumnEdit& edit) const
{
    if (isSQLite() && edit.cascade)
        throw unsupported(QStringLiteral("SQLite cannot drop a column with CASCADE"));
    // MySQL drops a column from its indexes by itself and takes no CASCADE.
    const bool writesCascade = edit.cascade && m_dialect == SqlDialect::postgres;
    const QString sql = alterTable(edit) + QStringLiteral(" DROP COLUMN ") + columnName(edit, edit.columnName)
        + (writesCascade ? QStringLiteral(" CASCADE") : QString());
    return {plain(sql)};
}

// Column alterations

QList<EditStatement> CommitStatementBuilder::alterColumn(const AlterColumnEdit& edit)
{
    if (isSQLite())
        return alterColumnOnSQLite(edit);

    // MySQL changes type and nullability by writing the whole column again,
    // default included, in one statement.
    const bool rewritesMySQLColumn = isMySQL() && changesTypeOrNullability(edit);
    Statements statements;
    bool columnRewritten = false;
    for (const ColumnAlteration& alteration : edit.alterations) {
        const QString column = m_renames.currentColumn(loadedTable(edit), edit.columnName);
        const QString quoted = m_text.identifier(column);
        switch (alteration.kind()) {
        case ColumnAlteration::Kind::rename:
            statements.append(plain(alterTable(edit) + QStringLiteral(" RENAME COLUMN ") + quoted + QStringLiteral(" TO ")
                                    + m_text.identifier(alteration.text())));
            m_renames.columnRenamed(loadedTable(edit), edit.columnName, alteration.text());
            break;
        case ColumnAlteration::Kind::setType:
        case ColumnAlteration::Kind::setNullable:
        case ColumnAlteration::Kind::setDefault:
        case ColumnAlteration::Kind::dropDefault:
            if (!rewritesMySQLColumn)
                statements.append(plain(alterTable(edit) + QStringLiteral(" ALTER COLUMN ") + quoted + columnChange(alteration)));
            else if (!columnRewritten)
                statements.append(plain(mysqlModifyColumn(edit, column)));
            columnRewritten = true;
            break;
        case ColumnAlteration::Kind::setCheck:
            statements.append(checkChange(edit, column, alteration.text()));
            break;
        case ColumnAlteration::Kind::dropCheck:
            statements.append(checkChange(edit, column, std::nullopt));
            break;
        case ColumnAlteration::Kind::setForeignKey:
            statements.append(foreignKeyChange(edit, column, alteration.text()));
            break;
        case ColumnAlteration::Kind::dropForeignKey:
            statements.append(foreignKeyChange(edit, column, std::nullopt));
            break;
        }
    }
    return statements;
}

QString CommitStatementBuilder::columnChange(const ColumnAlteration& alteration) const
{
    switch (alteration.kind()) {
    case ColumnAlteration::Kind::setType:
        return QStringLiteral(" TYPE ") + alteration.text();
    case ColumnAlteration::Kind::setNullable:
        return alteration.nullable() ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL");
    case ColumnAlteration::Kind::setDefault:
        return QStringLiteral(" SET DEFAULT ") + m_text.literal(alteration.defaultValue());
    case ColumnAlteration::Kind::dropDefault:
        return QStringLiteral(" DROP DEFAULT");
    default:
        Q_UNREACHABLE();
    }
}

QList<EditStatement> CommitStatementBuilder::alterColumnOnSQLite(const AlterColumnEdit& edit)
{
    Statements statements;
    for (const ColumnAlteration& alteration : edit.alterations) {
        if (alteration.kind() != ColumnAlteration::Kind::rename) {
            static const char* const changes[] = {"", "change the type of", "change whether NULL is allowed in",
                                                  "change the default of", "drop the default of",
                                                  "change the CHECK constraint of", "drop the CHECK constraint of",
                                                  "change the foreign key of", "drop the foreign key of"};
            throw unsupported(QStringLiteral("SQLite cannot ") + QLatin1String(changes[int(alteration.kind())])
                              + QStringLiteral(" an existing column (\"") + edit.columnName
                              + QStringLiteral("\" of table \"") + loadedTable(edit) + QStringLiteral("\")"));
        }
    }
    for (const ColumnAlteration& alteration : edit.alterations) {
        statements.append(plain(alterTable(edit) + QStringLiteral(" RENAME COLUMN ")
                                + columnName(edit, edit.columnName) + QStringLiteral(" TO ")
                                + m_text.identifier(alteration.text())));
        m_renames.columnRenamed(loadedTable(edit), edit.columnName, alteration.text());
    }
    return statements;
}

QString CommitStatementBuilder::mysqlModifyColumn(const AlterColumnEdit& edit, const QString& column) const
{
    std::optional<MySQLColumnDefinition> current;
    if (m_catalogue)
        current = m_catalogue->columnDefinition(loadedTable(edit), edit.columnName);
    if (!current && m_catalogue)
        throw unsupported(QStringLiteral("column \"") + edit.columnName + QStringLiteral("\" of table \"")
                          + loadedTable(edit) + QStringLiteral("\" was not found"));
    if (!current && !edit.originalColumn)
        throw unsupported(QStringLiteral("the current definition of column \"") + edit.columnName
                          + QStringLiteral("\" is not known"));
    if (current && current->generated)
        throw unsupported(QStringLiteral("MySQL cannot change the type or nullability of generated column \"")
                          + edit.columnName + QLatin1Char('"'));

    // Without a catalogue (a preview) the loaded description stands in.
    QString type = current ? current->columnType : edit.originalColumn->type;
    bool nullable = current ? current->nullable : edit.originalColumn->nullable;
    std::optional<QString> defaultSql;
    if (current)
        defaultSql = current->defaultSql;
    else if (edit.originalColumn->defaultValue)
        defaultSql = m_text.textLiteral(*edit.originalColumn->defaultValue);
    std::optional<QString> collation = current ? current->collation : std::nullopt;
    for (const ColumnAlteration& alteration : edit.alterations) {
        switch (alteration.kind()) {
        case ColumnAlteration::Kind::setType:
            type = alteration.text();
            // A new type takes the table's character set and collation.
            collation.reset();
            break;
        case ColumnAlteration::Kind::setNullable:
            nullable = alteration.nullable();
            break;
        case ColumnAlteration::Kind::setDefault:
            defaultSql = m_text.literal(alteration.defaultValue());
            break;
        case ColumnAlteration::Kind::dropDefault:
            defaultSql.reset();
            break;
        default:
            break;
        }
    }

    QString sql = alterTable(edit) + QStringLiteral(" MODIFY COLUMN ") + m_text.identifier(column) + QLatin1Char(' ') + type;
    if (collation)
        sql += QStringLiteral(" COLLATE ") + *collation;
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (defaultSql)
        sql += QStringLiteral(" DEFAULT ") + *defaultSql;
    if (current && !current->attributes.isEmpty())
        sql += QLatin1Char(' ') + current->attributes;
    const QString comment = current ? current->comment : edit.originalColumn->comment.value_or(QString());
    if (!comment.isEmpty())
        sql += QStringLiteral(" COMMENT ") + m_text.textLiteral(comment);
    // Writing the column without its own CHECK would drop it.
    if (current && current->columnCheck && !hasFamily(edit, ColumnAlteration::Family::checkConstraint))
        sql += QStringLiteral(" CHECK (") + *current->columnCheck + QLatin1Char(')');
    return sql;
}

std::optional<ColumnConstraintNames> CommitStatementBuilder::existingConstraints(const AlterColumnEdit& edit) const
{
    if (!m_catalogue)
        return std::nullopt;
    return m_catalogue->constraintNames(loadedTable(edit), edit.columnName).value_or(ColumnConstraintNames{});
}

QString CommitStatementBuilder::constraintBaseName(const DatabaseEdit& edit, const QString& column) const
{
    const QString table = edit.table ? m_renames.currentTable(*edit.table) : QStringLiteral("table");
    return table + QLatin1Char('_') + column;
}

// Replaces (expression given) or drops the column's CHECK constraints. With a
// catalogue the constraints are dropped by their real names; without one the
// conventional name stands in.
QList<EditStatement> CommitStatementBuilder::checkChange(const AlterColumnEdit& edit, const QString& column,
                                                         const std::optional<QString>& expression) const
{
    const QString name = m_text.identifier(constraintBaseName(edit, column) + QStringLiteral("_check"));
    Statements statements;
    if (const auto existing = existingConstraints(edit)) {
        for (const QString& check : existing->checks)
            statements.append(plain(alterTable(edit) + QStringLiteral(" DROP CONSTRAINT ") + m_text.identifier(check)));
        // A CHECK kept in a MariaDB column's definition goes when the column is
        // written again without it, which a type or nullability change does anyway.
        const auto definition = m_catalogue->columnDefinition(loadedTable(edit), edit.columnName);
        if (isMySQL() && definition && definition->columnCheck && !changesTypeOrNullability(edit))
            statements.append(plain(mysqlModifyColumn(edit, column)));
    } else if (!expression) {
        statements.append(plain(alterTable(edit) + QStringLiteral(" DROP CONSTRAINT IF EXISTS ") + name));
    }
    if (expression)
        statements.append(plain(alterTable(edit) + QStringLiteral(" ADD CONSTRAINT ") + name + QStringLiteral(" CHECK (")
                                + *expression + QLatin1Char(')')));
    return statements;
}

QList<EditStatement> CommitStatementBuilder::foreignKeyChange(const AlterColumnEdit& edit, const QString& column,
                                                              const std::optional<QString>& reference) const
{
    const QString name = m_text.identifier(constraintBaseName(edit, column) + QStringLiteral("_fkey"));
    const QString drop = isMySQL() ? QStringLiteral(" DROP FOREIGN KEY ") : QStringLiteral(" DROP CONSTRAINT ");
    Statements statements;
    if (const auto existing = existingConstraints(edit)) {
        for (const QString& foreignKey : existing->foreignKeys)
            statements.append(plain(alterTable(edit) + drop + m_text.identifier(foreignKey)));
    } else if (!reference) {
        statements.append(plain(alterTable(edit) + drop + QStringLiteral("IF EXISTS ") + name));
    }
    if (reference)
        statements.append(plain(alterTable(edit) + QStringLiteral(" ADD CONSTRAINT ") + name
                                + QStringLiteral(" FOREIGN KEY (") + m_text.identifier(column)
                                + QStringLiteral(") REFERENCES ") + *reference));
    return statements;
}

// Indexes

QList<EditStatement> CommitStatementBuilder::createIndex(const CreateIndexEdit& edit) const
{
    IndexShape index{edit.index.name, edit.index.columns, edit.index.isUnique, edit.index.indexType.value_or(QString()),
                     edit.index.condition};
    return {plain(createIndexText(edit, index, edit.ifNotExists, false))};
}

QString CommitStatementBuilder::createIndexText(const DatabaseEdit& edit, const IndexShape& index, bool ifNotExists,
                                                bool omitsBtree) const
{
    const bool hasCondition = index.condition && !index.condition->isEmpty();
    const bool writesAlgorithm = !index.algorithm.isEmpty() && !(omitsBtree && isBtree(index.algorithm));
    if (isMySQL() && hasCondition)
        throw unsupported(QStringLiteral("MySQL has no partial indexes (index \"") + index.name + QStringLiteral("\")"));
    if (isSQLite() && !index.algorithm.isEmpty() && !isBtree(index.algorithm))
        throw unsupported(QStringLiteral("SQLite has no index method ") + index.algorithm);

    QString sql = QStringLiteral("CREATE ") + (index.isUnique ? QStringLiteral("UNIQUE ") : QString())
        + QStringLiteral("INDEX ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString())
        + (isSQLite() ? qualifiedIndexName(edit, index.name) : m_text.identifier(index.name)) + QStringLiteral(" ON ")
        + indexTable(edit);
    const QString columns = QStringLiteral(" (") + m_text.identifiers(index.columns) + QLatin1Char(')');
    switch (m_dialect) {
    case SqlDialect::postgres:
        sql += (writesAlgorithm ? QStringLiteral(" USING ") + index.algorithm : QString()) + columns;
        break;
    case SqlDialect::mysql:
        sql += columns + (writesAlgorithm ? QStringLiteral(" USING ") + index.algorithm : QString());
        break;
    case SqlDialect::sqlite:
        sql += columns;
        break;
    }
    if (hasCondition)
        sql += QStringLiteral(" WHERE ") + *index.condition;
    return sql;
}

QList<EditStatement> CommitStatementBuilder::dropIndex(const DropIndexEdit& edit) const
{
    const bool isPrimary = edit.originalIndex && edit.originalIndex->isPrimary;
    const QString cascade = edit.cascade ? QStringLiteral(" CASCADE") : QString();
    switch (m_dialect) {
    case SqlDialect::postgres:
        if (isPrimary)
            return {plain(alterTable(edit) + QStringLiteral(" DROP CONSTRAINT ") + m_text.identifier(edit.indexName) + cascade)};
        return {plain(QStringLiteral("DROP INDEX ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString())
                      + qualifiedIndexName(edit, edit.indexName) + cascade)};
    case SqlDialect::mysql:
        // The index was loaded, so it exists; IF EXISTS and CASCADE are not MySQL's.
        if (isPrimary)
            return {plain(alterTable(edit) + QStringLiteral(" DROP PRIMARY KEY"))};
        return {plain(QStringLiteral("DROP INDEX ") + m_text.identifier(edit.indexName) + QStringLiteral(" ON ")
                      + tableReference(edit))};
    case SqlDialect::sqlite:
        if (isPrimary)
            throw unsupported(QStringLiteral("SQLite cannot drop the primary key of an existing table"));
        if (edit.cascade)
            throw unsupported(QStringLiteral("SQLite cannot drop an index with CASCADE"));
        return {plain(QStringLiteral("DROP INDEX ") + (edit.ifExists ? QStringLiteral("IF EXISTS ") : QString())
                      + qualifiedIndexName(edit, edit.indexName))};
    }
    Q_UNREACHABLE();
}

IndexShape CommitStatementBuilder::alteredIndex(const AlterIndexEdit& edit) const
{
    const IndexInfo& original = *edit.originalIndex;
    IndexShape index{original.name, {}, original.isUnique, original.indexType, original.condition};
    for (const QString& column : original.columns)
        index.columns.append(m_renames.currentColumn(loadedTable(edit), column));
    for (const IndexAlteration& alteration : edit.alterations) {
        switch (alteration.kind()) {
        case IndexAlteration::Kind::rename:
            index.name = alteration.text();
            break;
        case IndexAlteration::Kind::setAlgorithm:
            index.algorithm = alteration.text();
            break;
        case IndexAlteration::Kind::setUnique:
            index.isUnique = alteration.unique();
            break;
        case IndexAlteration::Kind::setColumns:
            index.columns.clear();
            for (const QString& piece : alteration.text().split(QLatin1Char(','), Qt::SkipEmptyParts))
                index.columns.append(trimmedKeepingLineBreaks(piece));
            break;
        case IndexAlteration::Kind::setCondition:
            index.condition = alteration.condition();
            break;
        }
    }
    return index;
}

QList<EditStatement> CommitStatementBuilder::alterIndex(const AlterIndexEdit& edit) const
{
    if (!edit.originalIndex)
        return {plain(QStringLiteral("-- Cannot alter index ") + edit.indexName
                      + QStringLiteral(": original index info not available"))};
    const IndexShape index = alteredIndex(edit);
    const bool isPrimary = edit.originalIndex->isPrimary;
    if (edit.isRenameOnly() && !isSQLite())
        return renameIndex(edit, index.name);
    refuseLossyRebuild(edit);

    if (isMySQL()) {
        // One ALTER TABLE drops and re-creates the index at once: MySQL
        // commits each structure statement on its own.
        if (isPrimary)
            return {plain(alterTable(edit) + QStringLiteral(" DROP PRIMARY KEY, ADD PRIMARY KEY (")
                          + m_text.identifiers(index.columns) + QLatin1Char(')'))};
        if (index.condition && !index.condition->isEmpty())
            throw unsupported(QStringLiteral("MySQL has no partial indexes (index \"") + index.name + QStringLiteral("\")"));
        // FULLTEXT and SPATIAL are kinds of index on MySQL, not methods.
        const bool isKind = index.algorithm.compare(QLatin1String("FULLTEXT"), Qt::CaseInsensitive) == 0
            || index.algorithm.compare(QLatin1String("SPATIAL"), Qt::CaseInsensitive) == 0;
        const bool writesAlgorithm = !index.algorithm.isEmpty() && !isBtree(index.algorithm) && !isKind;
        return {plain(alterTable(edit) + QStringLiteral(" DROP INDEX ") + m_text.identifier(edit.indexName)
                      + QStringLiteral(", ADD ") + (index.isUnique ? QStringLiteral("UNIQUE ") : QString())
                      + (isKind ? index.algorithm.toUpper() + QLatin1Char(' ') : QString())
                      + QStringLiteral("INDEX ") + m_text.identifier(index.name) + QStringLiteral(" (")
                      + m_text.identifiers(index.columns) + QLatin1Char(')')
                      + (writesAlgorithm ? QStringLiteral(" USING ") + index.algorithm : QString()))};
    }
    if (isPrimary) {
        if (isSQLite())
            throw unsupported(QStringLiteral("SQLite cannot change the primary key of an existing table"));
        return {plain(alterTable(edit) + QStringLiteral(" DROP CONSTRAINT ") + m_text.identifier(edit.indexName)),
                plain(alterTable(edit) + QStringLiteral(" ADD CONSTRAINT ") + m_text.identifier(index.name)
                      + QStringLiteral(" PRIMARY KEY (") + m_text.identifiers(index.columns) + QLatin1Char(')'))};
    }
    const QString create = createIndexText(edit, index, false, true);
    return {plain(QStringLiteral("DROP INDEX IF EXISTS ") + qualifiedIndexName(edit, edit.indexName)), plain(create)};
}

QList<EditStatement> CommitStatementBuilder::renameIndex(const AlterIndexEdit& edit, const QString& newName) const
{
    if (isMySQL()) {
        if (edit.originalIndex->isPrimary)
            throw unsupported(QStringLiteral("MySQL's primary key is always named PRIMARY"));
        return {plain(alterTable(edit) + QStringLiteral(" RENAME INDEX ") + m_text.identifier(edit.indexName)
                      + QStringLiteral(" TO ") + m_text.identifier(newName))};
    }
    // Renaming the index of a PRIMARY KEY or UNIQUE constraint renames the constraint too.
    return {plain(QStringLiteral("ALTER INDEX ") + qualifiedIndexName(edit, edit.indexName) + QStringLiteral(" RENAME TO ")
                  + m_text.identifier(newName))};
}

void CommitStatementBuilder::refuseLossyRebuild(const AlterIndexEdit& edit) const
{
    if (!m_catalogue)
        return;
    const QStringList losses = m_catalogue->rebuildLosses(loadedTable(edit), edit.indexName).value_or(QStringList());
    if (!losses.isEmpty())
        throw unsupported(QStringLiteral("changing index \"") + edit.indexName
                          + QStringLiteral("\" would create it again without its ") + losses.join(comma));
}

}  // namespace

EditStatements DatabaseEditExecutor::buildSQL(const DatabaseEditPtr& edit) const
{
    CommitStatementBuilder builder(EditSqlText(m_dialect, m_backslashes), nullptr);
    return EditStatements{edit, builder.build(*edit)};
}

QList<DatabaseEditPtr> DatabaseEditExecutor::commitOrder(const QList<DatabaseEditPtr>& edits)
{
    QList<DatabaseEditPtr> ordered;
    ordered.reserve(edits.size());
    for (const DatabaseEditPtr& edit : edits) {
        if (edit->isDDL())
            ordered.append(edit);
    }
    for (const DatabaseEditPtr& edit : edits) {
        if (!edit->isDDL())
            ordered.append(edit);
    }
    return ordered;
}

QList<EditStatements> DatabaseEditExecutor::buildCommitPlan(const QList<DatabaseEditPtr>& edits,
                                                            const EditCatalogue* catalogue) const
{
    CommitStatementBuilder builder(EditSqlText(m_dialect, m_backslashes), catalogue);
    QList<EditStatements> plan;
    for (const DatabaseEditPtr& edit : commitOrder(edits))
        plan.append(EditStatements{edit, builder.build(*edit)});
    return plan;
}

}  // namespace vorn
