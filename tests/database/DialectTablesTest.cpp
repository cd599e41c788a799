/*
 * Pins the per-dialect tables that describe what PostgreSQL, MySQL and SQLite support and which
 * words and types they list. Feature sets are 64-bit masks, checked both as raw values and flag by
 * flag, and their set operations are tested on small examples. The word lists are checked by
 * length and then by entries at chosen positions, so an insertion, removal or reordering tends to
 * show up as a failure here. Repeated entries are part of the expected content.
 */
#include "database/DialectTables.h"
#include "support/TestEnvironment.h"

using namespace vorn;

namespace {

// The feature tests walk this list for each dialect, so a flag added here must also be placed in
// the expectations for MySQL and SQLite below.
const QList<qint64> namedFlags = {
    DatabaseFeatures::truncateTable,
    DatabaseFeatures::dropTable,
    DatabaseFeatures::createTable,
    DatabaseFeatures::alterTable,
    DatabaseFeatures::structureView,
    DatabaseFeatures::createIndex,
    DatabaseFeatures::checkConstraints,
    DatabaseFeatures::indexAlgorithms,
    DatabaseFeatures::partialIndexes,
    DatabaseFeatures::alterColumnNullability,
    DatabaseFeatures::alterColumnType,
    DatabaseFeatures::alterForeignKey,
    DatabaseFeatures::alterColumnDefault,
};

}  // namespace

// The raw masks also cover bits that have no entry in namedFlags, such as the 33 low bits all set
// for PostgreSQL. The loops then tie the named flags to those masks, so renumbering a flag is
// caught even if the masks stay the same.
TEST(DialectTablesTest, FeatureMasks)
{
    EXPECT_EQ(DialectTables::supportedFeatures(SqlDialect::postgres).rawValue(), 0x1FFFFFFFFLL);
    EXPECT_EQ(DialectTables::supportedFeatures(SqlDialect::mysql).rawValue(), 0x1EF56DFFCLL);
    EXPECT_EQ(DialectTables::supportedFeatures(SqlDialect::sqlite).rawValue(), 0x3469FF8LL);

    const DatabaseFeatures postgres = DialectTables::supportedFeatures(SqlDialect::postgres);
    for (qint64 flag : namedFlags)
        EXPECT_TRUE(postgres.contains(flag)) << std::hex << flag;

    const DatabaseFeatures mysql = DialectTables::supportedFeatures(SqlDialect::mysql);
    // MySQL is expected to have each named flag but partialIndexes, so the comparison itself
    // supplies the expected value.
    for (qint64 flag : namedFlags)
        EXPECT_EQ(mysql.contains(flag), flag != DatabaseFeatures::partialIndexes) << std::hex << flag;

    const DatabaseFeatures sqlite = DialectTables::supportedFeatures(SqlDialect::sqlite);
    const QList<qint64> sqliteSupports = {DatabaseFeatures::truncateTable, DatabaseFeatures::dropTable,
                                          DatabaseFeatures::createTable, DatabaseFeatures::alterTable,
                                          DatabaseFeatures::structureView, DatabaseFeatures::createIndex};
    // Checks absence as well as presence: a named flag outside sqliteSupports must be missing from
    // the mask.
    for (qint64 flag : namedFlags)
        EXPECT_EQ(sqlite.contains(flag), sqliteSupports.contains(flag)) << std::hex << flag;
}

TEST(DialectTablesTest, FeatureSetOperations)
{
    // The top flag sits above 32 bits and must survive every operation.
    DatabaseFeatures set{DatabaseFeatures::alterColumnDefault, DatabaseFeatures::dropTable};
    // dropTable contributes 0x10 and alterColumnDefault 0x100000000, which is bit 32 and would be
    // lost in a 32-bit integer.
    EXPECT_EQ(set.rawValue(), 0x100000010LL);
    EXPECT_TRUE(set.contains(DatabaseFeatures::alterColumnDefault));
    EXPECT_FALSE(set.contains(DatabaseFeatures::alterForeignKey));
    // Given a set, contains() asks for all of its flags; dropTable alone being present is not
    // enough.
    EXPECT_FALSE(set.contains(DatabaseFeatures{DatabaseFeatures::dropTable, DatabaseFeatures::alterTable}));

    set.insert(DatabaseFeatures::alterForeignKey);
    EXPECT_TRUE(set.contains(DatabaseFeatures::alterForeignKey));
    set.remove(DatabaseFeatures::alterColumnDefault);
    // Inserting alterForeignKey adds 0x80000000 and the removal clears bit 32, leaving 0x80000000
    // + 0x10.
    EXPECT_EQ(set.rawValue(), 0x80000010LL);

    EXPECT_TRUE(set.isSubset(DialectTables::supportedFeatures(SqlDialect::mysql)));
    EXPECT_FALSE(DatabaseFeatures(DatabaseFeatures::partialIndexes).isSubset(DialectTables::supportedFeatures(SqlDialect::mysql)));
    // united() returns a new set with createIndex (0x1000000) added; the next line still sees the
    // old contents of set.
    EXPECT_EQ(set.united(DatabaseFeatures::createIndex).rawValue(), 0x81000010LL);
    EXPECT_EQ(set.intersected(DatabaseFeatures::dropTable), DatabaseFeatures(DatabaseFeatures::dropTable));
    EXPECT_EQ(DatabaseFeatures().rawValue(), 0);
}

// Duplicates count towards the lengths, so removing them from a list would change its size and
// shift the positions checked in ListsKeepTheirOrder.
TEST(DialectTablesTest, ListLengthsIncludeRepeatedEntries)
{
    struct Case {
        SqlDialect dialect;
        qsizetype keywords, functions, dataTypes, indexAlgorithms, filterKeywords;
    };
    const QList<Case> cases = {
        {SqlDialect::postgres, 148, 171, 24, 6, 29},
        {SqlDialect::mysql, 80, 53, 35, 2, 28},
        {SqlDialect::sqlite, 89, 39, 5, 1, 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialectTables::sqlKeywords(c.dialect).size(), c.keywords) << int(c.dialect);
        EXPECT_EQ(DialectTables::sqlFunctions(c.dialect).size(), c.functions) << int(c.dialect);
        EXPECT_EQ(DialectTables::dataTypes(c.dialect).size(), c.dataTypes) << int(c.dialect);
        EXPECT_EQ(DialectTables::indexAlgorithms(c.dialect).size(), c.indexAlgorithms) << int(c.dialect);
        EXPECT_EQ(DialectTables::whereClauseKeywords(c.dialect).size(), c.filterKeywords) << int(c.dialect);
    }

    const QStringList postgresKeywords = DialectTables::sqlKeywords(SqlDialect::postgres);
    for (const char* repeated : {"ON", "CASCADE", "IF", "EXISTS"})
        EXPECT_EQ(postgresKeywords.count(QString::fromLatin1(repeated)), 2) << repeated;
    // The two places are indexes 7 and 23, which the order test checks separately.
    EXPECT_EQ(DialectTables::sqlFunctions(SqlDialect::sqlite).count(QStringLiteral("ABS")), 2);
}

// Many of the indexes are the last of their list, for example 147 of the 148 PostgreSQL keywords,
// so both ends are anchored.
TEST(DialectTablesTest, ListsKeepTheirOrder)
{
    struct Case {
        QStringList list;
        qsizetype index;
        const char* entry;
    };
    const QList<Case> cases = {
        {DialectTables::sqlKeywords(SqlDialect::postgres), 0, "SELECT"},
        {DialectTables::sqlKeywords(SqlDialect::postgres), 27, "ILIKE"},
        {DialectTables::sqlKeywords(SqlDialect::postgres), 147, "ONLY"},
        {DialectTables::sqlKeywords(SqlDialect::mysql), 79, "TO"},
        {DialectTables::sqlKeywords(SqlDialect::sqlite), 27, "GLOB"},
        {DialectTables::sqlKeywords(SqlDialect::sqlite), 88, "DESC"},
        {DialectTables::sqlFunctions(SqlDialect::postgres), 5, "ARRAY_AGG"},
        {DialectTables::sqlFunctions(SqlDialect::postgres), 170, "PG_SLEEP"},
        {DialectTables::sqlFunctions(SqlDialect::mysql), 52, "IFNULL"},
        {DialectTables::sqlFunctions(SqlDialect::sqlite), 7, "ABS"},
        {DialectTables::sqlFunctions(SqlDialect::sqlite), 23, "ABS"},
        {DialectTables::sqlFunctions(SqlDialect::sqlite), 38, "TOTAL_CHANGES"},
        {DialectTables::dataTypes(SqlDialect::postgres), 0, "int8"},
        {DialectTables::dataTypes(SqlDialect::postgres), 23, "jsonb"},
        {DialectTables::dataTypes(SqlDialect::mysql), 34, "polygon"},
        {DialectTables::dataTypes(SqlDialect::sqlite), 4, "null"},
        {DialectTables::indexAlgorithms(SqlDialect::postgres), 3, "spgist"},
        {DialectTables::indexAlgorithms(SqlDialect::sqlite), 0, "btree"},
        {DialectTables::whereClauseKeywords(SqlDialect::mysql), 27, "SOUNDS LIKE"},
        {DialectTables::whereClauseKeywords(SqlDialect::postgres), 28, "!~*"},
        {DialectTables::whereClauseKeywords(SqlDialect::sqlite), 23, "REGEXP"},
    };
    // QList::value() returns an empty string for an index out of range, so a list that is too
    // short fails the comparison instead of asserting.
    for (const Case& c : cases)
        EXPECT_EQ(c.list.value(c.index), QString::fromLatin1(c.entry)) << c.entry << " at " << c.index;
    EXPECT_EQ(DialectTables::indexAlgorithms(SqlDialect::mysql), (QStringList{QStringLiteral("btree"), QStringLiteral("hash")}));
}
