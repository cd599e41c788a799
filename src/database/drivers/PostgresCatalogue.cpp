/*
 * Builds the SQL that asks PostgreSQL's system catalogues about schemas, tables, columns and
 * indexes, and turns the rows that come back into plain value lists. Nothing here runs a query or
 * keeps state: a query text goes out, and its QueryResult comes back in to the matching reader.
 * The readers address cells by position, so the order of a SELECT list and the numbers in its
 * reader must change together. Array cells arrive as text and are split by arrayElements(), while
 * null cells of optional fields stay empty optionals.
 */
#include "PostgresCatalogue.h"

namespace vorn {

namespace {

// With a schema the table is found by name in that schema; without one the
// first table of that name outside the system schemas.
constexpr char qualifiedTable[] = R"(WITH target_table AS (
    SELECT c.oid
    FROM pg_catalog.pg_class c
    JOIN pg_catalog.pg_namespace n ON c.relnamespace = n.oid
    WHERE c.relname = $1 AND n.nspname = $2
),
)";

// Both table fragments define target_table and end in an open comma, because columnsOfTable goes
// on with the same WITH list. This one refers to $1 alone, so a query built from it takes one
// parameter, not two.
constexpr char unqualifiedTable[] = R"(WITH target_table AS (
    SELECT c.oid, n.nspname
    FROM pg_catalog.pg_class c
    JOIN pg_catalog.pg_namespace n ON c.relnamespace = n.oid
    WHERE c.relname = $1
    AND n.nspname NOT IN ('pg_catalog', 'information_schema')
    LIMIT 1
),
)";

// One row per column. A column in several CHECK or FOREIGN KEY constraints
// gets them joined, in constraint-name order; each column of a composite
// foreign key is paired with its own referenced column. The enumeration
// labels come from the column's own type, so a same-named type in another
// schema cannot mix in.
constexpr char columnsOfTable[] = R"(pk_cols AS (
    SELECT unnest(con.conkey) as attnum
    FROM pg_catalog.pg_constraint con, target_table
    WHERE con.conrelid = target_table.oid AND con.contype = 'p'
),
check_cons AS (
    SELECT k.attnum, string_agg(pg_catalog.pg_get_constraintdef(con.oid), ' ' ORDER BY con.conname) as def
    FROM pg_catalog.pg_constraint con
    JOIN target_table ON con.conrelid = target_table.oid
    CROSS JOIN LATERAL unnest(con.conkey) AS k(attnum)
    WHERE con.contype = 'c'
    GROUP BY k.attnum
),
fk_cons AS (
    SELECT k.attnum,
           string_agg(fn.nspname || '.' || fc.relname || '(' || fa.attname || ')', ', ' ORDER BY con.conname) as ref
    FROM pg_catalog.pg_constraint con
    JOIN target_table ON con.conrelid = target_table.oid
    CROSS JOIN LATERAL unnest(con.conkey, con.confkey) AS k(attnum, refnum)
    JOIN pg_catalog.pg_class fc ON con.confrelid = fc.oid
    JOIN pg_catalog.pg_namespace fn ON fc.relnamespace = fn.oid
    JOIN pg_catalog.pg_attribute fa ON fa.attrelid = fc.oid AND fa.attnum = k.refnum
    WHERE con.contype = 'f'
    GROUP BY k.attnum
)
SELECT
    a.attname as column_name,
    t.typname as data_type,
    NOT a.attnotnull as is_nullable,
    pk.attnum IS NOT NULL as is_primary_key,
    pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) as default_value,
    ck.def as check_constraint,
    fk.ref as foreign_key,
    pgd.description as comment,
    (SELECT array_agg(e.enumlabel::text ORDER BY e.enumsortorder)
     FROM pg_catalog.pg_enum e WHERE e.enumtypid = t.oid) as enum_values
FROM
    pg_catalog.pg_attribute a
    JOIN target_table ON a.attrelid = target_table.oid
    JOIN pg_catalog.pg_type t ON a.atttypid = t.oid
    LEFT JOIN pg_catalog.pg_attrdef ad ON a.attrelid = ad.adrelid AND a.attnum = ad.adnum
    LEFT JOIN pg_catalog.pg_description pgd ON pgd.objoid = target_table.oid
        AND pgd.classoid = 'pg_catalog.pg_class'::regclass AND pgd.objsubid = a.attnum
    LEFT JOIN pk_cols pk ON pk.attnum = a.attnum
    LEFT JOIN check_cons ck ON ck.attnum = a.attnum
    LEFT JOIN fk_cons fk ON fk.attnum = a.attnum
WHERE
    a.attnum > 0
    AND NOT a.attisdropped
ORDER BY
    a.attnum)";

// One row per index. The key parts come in index order, an expression as its
// text; the INCLUDE columns are the parts after the key parts.
constexpr char indexesOfTable[] = R"(SELECT
    i.relname as index_name,
    am.amname as index_type,
    ix.indisunique as is_unique,
    ix.indisprimary as is_primary,
    ARRAY(
        SELECT CASE WHEN k.attnum > 0 THEN a.attname::text
                    ELSE pg_catalog.pg_get_indexdef(ix.indexrelid, k.ord::int, true) END
        FROM unnest(ix.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
        LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum
        WHERE k.ord <= ix.indnkeyatts
        ORDER BY k.ord
    ) as column_names,
    pg_catalog.pg_get_expr(ix.indpred, ix.indrelid) as condition,
    (
        SELECT array_agg(a.attname::text ORDER BY k.ord)
        FROM unnest(ix.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
        JOIN pg_catalog.pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.attnum
        WHERE k.ord > ix.indnkeyatts
    ) as include_columns,
    pg_catalog.obj_description(i.oid, 'pg_class') as comment
FROM
    pg_catalog.pg_index ix
    JOIN pg_catalog.pg_class i ON i.oid = ix.indexrelid
    JOIN pg_catalog.pg_class t ON t.oid = ix.indrelid
    JOIN pg_catalog.pg_am am ON am.oid = i.relam
    JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
WHERE
    t.relkind IN ('r', 'p')
    AND t.relname = $1
)";

// Goes between the WHERE conditions and the ORDER BY, hence the leading AND and the closing
// newline: indexesOrder starts right behind it.
constexpr char indexesInSchema[] = "    AND n.nspname = $2\n";
constexpr char indexesOrder[] = "ORDER BY\n    i.relname";

// The exact text "true" counts and nothing else: a null cell or another spelling such as "t" gives
// false.
bool isTrue(const std::optional<QStringView>& cell)
{
    return cell == QStringView(u"true");
}

std::optional<QString> optionalText(const QueryResult& result, qint64 row, int column)
{
    return result.cellText(row, column);
}

// Keeps null apart from an empty array: a null cell gives nullopt, the text {} gives an empty
// list.
std::optional<QStringList> optionalArray(const QueryResult& result, qint64 row, int column)
{
    const auto cell = result.cell(row, column);
    if (!cell)
        return std::nullopt;
    return PostgresCatalogue::arrayElements(*cell);
}

}  // namespace

QString PostgresCatalogue::schemasQuery()
{
    return QStringLiteral("SELECT schema_name\n"
                          "FROM information_schema.schemata\n"
                          "WHERE schema_name NOT IN ('pg_catalog', 'information_schema')\n"
                          "ORDER BY schema_name");
}

QString PostgresCatalogue::databasesQuery()
{
    return QStringLiteral("SELECT datname\n"
                          "FROM pg_database\n"
                          "WHERE datistemplate = false\n"
                          "ORDER BY datname");
}

QString PostgresCatalogue::tablesQuery(bool withSchema)
{
    if (withSchema)
        return QStringLiteral("SELECT tablename\n"
                              "FROM pg_catalog.pg_tables\n"
                              "WHERE schemaname = $1\n"
                              "ORDER BY tablename");
    // A table name that exists in two user schemas is listed twice here, with nothing to tell the
    // two apart.
    return QStringLiteral("SELECT tablename\n"
                          "FROM pg_catalog.pg_tables\n"
                          "WHERE schemaname NOT IN ('pg_catalog', 'information_schema')\n"
                          "ORDER BY tablename");
}

// The parts share the name target_table, so columnsOfTable works unchanged behind either head and
// the result columns are the same in both cases.
QString PostgresCatalogue::columnsQuery(bool withSchema)
{
    return QLatin1String(withSchema ? qualifiedTable : unqualifiedTable) + QLatin1String(columnsOfTable);
}

QString PostgresCatalogue::indexesQuery(bool withSchema)
{
    // Without a schema the text has no $2, and the indexes of all tables with that name come back
    // in one list sorted by index name.
    return QLatin1String(indexesOfTable) + QLatin1String(withSchema ? indexesInSchema : "") + QLatin1String(indexesOrder);
}

// The parameters run schema first, then table, the reverse of columnsQuery() and indexesQuery().
// The figure is the planner's stored statistic, not a count, so it can lag behind the real number
// of rows.
QString PostgresCatalogue::rowEstimateQuery()
{
    return QStringLiteral("SELECT reltuples::int8\n"
                          "FROM pg_class c\n"
                          "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace\n"
                          "WHERE n.nspname = $1 AND c.relname = $2");
}

QStringList PostgresCatalogue::firstColumn(const QueryResult& result)
{
    QStringList values;
    values.reserve(result.rowCount());
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        // Null cells are skipped, so the list can be shorter than the result and its positions
        // need not match row numbers.
        if (const auto cell = result.cell(row, 0))
            values << cell->toString();
    }
    return values;
}

QList<ColumnInfo> PostgresCatalogue::columns(const QueryResult& result)
{
    QList<ColumnInfo> columns;
    columns.reserve(result.rowCount());
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        ColumnInfo column;
        // The numbers 0 to 8 follow the SELECT list of columnsOfTable, from column_name to
        // enum_values.
        column.name = optionalText(result, row, 0).value_or(QString());
        column.type = optionalText(result, row, 1).value_or(QString());
        column.nullable = isTrue(result.cell(row, 2));
        column.isPrimaryKey = isTrue(result.cell(row, 3));
        column.defaultValue = optionalText(result, row, 4);
        column.checkConstraint = optionalText(result, row, 5);
        column.foreignKey = optionalText(result, row, 6);
        column.comment = optionalText(result, row, 7);
        column.enumValues = optionalArray(result, row, 8);
        // Needs the type and the enumeration labels, so it has to come after both are filled in.
        column.fieldType = ColumnInfo::detectFieldType(column.type, column.enumValues);
        // Counts the rows from 0 and is not the server's attnum, which keeps gaps where columns
        // were dropped: attnums 1, 3 and 4 become 0, 1 and 2.
        column.ordinalPosition = row;
        columns.append(std::move(column));
    }
    return columns;
}

QList<IndexInfo> PostgresCatalogue::indexes(const QueryResult& result)
{
    QList<IndexInfo> indexes;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        const auto name = result.cellText(row, 0), type = result.cellText(row, 1);
        const auto unique = result.cell(row, 2), primary = result.cell(row, 3);
        // An index without a name, type or either flag is left out entirely; the other fields may
        // be null.
        if (!name || !type || !unique || !primary)
            continue;
        IndexInfo index;
        index.name = *name;
        index.indexType = *type;
        index.isUnique = isTrue(unique);
        index.isPrimary = isTrue(primary);
        index.columns = optionalArray(result, row, 4).value_or(QStringList());
        // Null for an index that covers the whole table; a partial index has the text of its
        // predicate here.
        index.condition = optionalText(result, row, 5);
        // array_agg over no rows gives null, so an index without INCLUDE columns has nullopt here,
        // not an empty list.
        index.include = optionalArray(result, row, 6);
        index.comment = optionalText(result, row, 7);
        // Taken from the list's size, not from the row, so skipped rows leave no gap: if row 1 of
        // three is skipped, rows 0 and 2 get 0 and 1.
        index.ordinalPosition = indexes.size();
        indexes.append(std::move(index));
    }
    return indexes;
}

std::optional<qint64> PostgresCatalogue::rowEstimate(const QueryResult& result)
{
    const auto cell = result.cell(0, 0);
    if (!cell)
        return std::nullopt;
    bool ok = false;
    const qint64 estimate = cell->toLongLong(&ok);
    // Text that is not a whole number gives nullopt, so an unknown estimate is not mistaken for 0.
    if (!ok)
        return std::nullopt;
    return estimate;
}

// Walks the text once, one element per turn of the outer loop. For {a,"b,c",NULL} it yields a and
// b,c: the quotes protect the inner comma, and the NULL is dropped, so later elements move up.
// Text without the enclosing braces gives an empty list.
QStringList PostgresCatalogue::arrayElements(QStringView text)
{
    QStringList elements;
    if (text.size() < 2 || text.front() != u'{' || text.back() != u'}')
        return elements;
    // The index of the closing brace. Every loop stops before it, so the brace never becomes part
    // of an element.
    const qsizetype end = text.size() - 1;
    qsizetype position = 1;
    while (position < end) {
        QString element;
        // Remembered until the element is complete, since the quotes themselves are not stored: it
        // is what tells the text "NULL" from a missing element.
        const bool quoted = text[position] == u'"';
        if (quoted) {
            ++position;
            while (position < end && text[position] != u'"') {
                // Steps over the backslash so that the next character is taken as it is. An
                // escaped quote is thus added to the element instead of ending it, and a doubled
                // backslash gives a single one.
                if (text[position] == u'\\' && position + 1 < end)
                    ++position;
                element += text[position++];
            }
            ++position;  // the closing quote
        } else {
            while (position < end && text[position] != u',')
                element += text[position++];
        }
        // An unquoted NULL is a missing element; a text "NULL" comes quoted.
        if (quoted || element != QLatin1String("NULL"))
            elements << element;
        // After the last element this steps past the closing brace, which ends the loop: in {a}
        // the position goes from 1 to 2 with the letter and to 3 here, while end is 2.
        ++position;  // the comma
    }
    return elements;
}

}  // namespace vorn
