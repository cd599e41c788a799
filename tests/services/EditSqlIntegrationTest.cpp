// Pending edits committed for real through the drivers, on the test
// PostgreSQL (search path and a schema of its own), MariaDB and a SQLite
// file; then read back through the catalogue and the data.
#include "database/DatabaseDriverFactory.h"
#include "models/DatabaseEditExecutor.h"
#include "database/DatabaseError.h"
#include "models/EditBuffer.h"
#include "models/EditSqlText.h"
#include "models/EditFixtures.h"
#include "services/EditCommitter.h"
#include "support/AwaitTask.h"
#include "support/RowTexts.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// Each value picks a server and a way of naming tables. The two PostgreSQL values use the same
// test server and differ only in whether tables are named with a schema.
enum class Target { postgresSearchPath,
                    postgresSchema,
                    mariadb,
                    sqlite };

// GoogleTest appends the result to each test's name, so the texts must be distinct, not empty and
// made of letters, digits or underscores only.
std::string targetName(const testing::TestParamInfo<Target>& info)
{
    switch (info.param) {
    case Target::postgresSearchPath:
        return "PostgreSQL";
    case Target::postgresSchema:
        return "PostgreSQLSchema";
    case Target::mariadb:
        return "MariaDB";
    case Target::sqlite:
        return "SQLite";
    }
    return {};
}

// Rows as text, NULL as "<NULL>", cells joined by "|".
class EditSqlIntegrationTest : public testing::TestWithParam<Target> {
protected:
    // Leaves a connected driver and the schema that table references use. GoogleTest calls
    // TearDown even when this stops early, which is why TearDown has to cope with a missing
    // driver.
    void SetUp() override
    {
        // Id128 gives 32 hex digits without dashes, of which ten are kept. Every test gets its own
        // names, so leftovers or parallel runs on a shared server do not collide with it.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = "items_" + suffix;
        m_parent = "parent_" + suffix;
        m_renamed = "renamed_" + suffix;
        switch (GetParam()) {
        case Target::postgresSearchPath:
        case Target::postgresSchema: {
            const auto server = TestEnvironment::postgres(true);
            VORN_REQUIRE(server, "The PostgreSQL test server");
            m_driver = DatabaseDriverFactory::createDriver(DatabaseType::postgres);
            await(m_driver->connect(server->host, server->port, server->database, server->user, server->password,
                                    std::nullopt, SSLMode::disable));
            // For postgresSearchPath m_schema stays empty, so tables are named without a schema
            // and the server's search path decides where they go.
            if (GetParam() == Target::postgresSchema) {
                // The blank and the double quotes make this name usable only when it is quoted and
                // its inner quotes are doubled, so every statement naming a table here also tests
                // identifier quoting.
                m_schema = "edit sql \"" + suffix + "\"";
                run("CREATE SCHEMA " + text().identifier(*m_schema));
            }
            break;
        }
        case Target::mariadb: {
            const auto server = TestEnvironment::mariadb(true);
            VORN_REQUIRE(server, "The MariaDB test server");
            m_driver = DatabaseDriverFactory::createDriver(DatabaseType::mariadb);
            await(m_driver->connect(server->host, server->port, server->database, server->user, server->password,
                                    std::nullopt, SSLMode::disable));
            // MariaDB treats schema and database as one thing, so the connected database serves as
            // the schema.
            m_schema = server->database;
            break;
        }
        case Target::sqlite:
            ASSERT_TRUE(m_folder.isValid());
            m_driver = DatabaseDriverFactory::createDriver(DatabaseType::sqlite);
            await(m_driver->connect({}, 0, m_folder.filePath("edits.sqlite"), {}, {}, std::nullopt, SSLMode::disable));
            // SQLite calls the database file of a connection "main"; the name qualifies tables and
            // is used for catalogue lookups.
            m_schema = "main";
            break;
        }
    }

    // Runs after failed tests too, so it assumes nothing about which tables exist, whether a
    // transaction is open or whether the connection still stands.
    void TearDown() override
    {
        if (!m_driver)
            return;
        // The statements below need a live connection, so one that was lost is opened again first.
        if (!m_driver->isConnected())
            await(m_driver->reconnect());
        // A transaction that a failed test left open has to end first: PostgreSQL refuses other
        // statements in an aborted one.
        if (m_driver->isInTransaction())
            run("ROLLBACK");
        // The schema belongs to this one test, so dropping it with CASCADE takes all its tables
        // along. SQLite needs no drop, since its file disappears with m_folder.
        if (GetParam() == Target::postgresSchema) {
            run("DROP SCHEMA " + text().identifier(*m_schema) + " CASCADE");
        } else if (GetParam() != Target::sqlite) {
            const QString cascade = GetParam() == Target::mariadb ? QString() : QString(" CASCADE");
            // The parent comes last because the other two may hold a foreign key to it, and
            // MariaDB will not drop a table that is still referenced. IF EXISTS covers the names a
            // test never used.
            for (const QString& table : {m_table, m_renamed, m_parent})
                run("DROP TABLE IF EXISTS " + reference(table) + cascade);
        }
        await(m_driver->disconnect());
    }

    // The MariaDB driver reports SqlDialect::mysql, so the branches on mysql in the tests are the
    // MariaDB ones. Needs m_driver, as do text() and reference(), which build on it.
    SqlDialect dialect() const { return m_driver->dialect(); }
    EditSqlText text() const { return EditSqlText(dialect()); }
    QString reference(const QString& table) const { return text().tableReference(table, m_schema); }
    DatabaseEdit::Header onTable(const QString& table) const { return on(table, m_schema); }

    // A statement the server refuses surfaces here as a VornError, which rejects() relies on.
    QueryResult run(const QString& sql) { return await(m_driver->executeQuery(sql)); }
    QStringList rows(const QString& sql) { return test::rowTexts(run(sql)); }

    // The returned function holds its own reference to the driver instead of the fixture, so the
    // connection object lives as long as the runner does.
    StatementRunner runner() const
    {
        std::shared_ptr<DatabaseDriver> driver = m_driver;
        return [driver](QString sql) { return driver->executeQuery(std::move(sql)); };
    }

    // Failures arrive in two ways: a statement that fails while running is reported in the
    // outcome's error, whereas an edit the dialect cannot carry out throws a DatabaseError before
    // anything is sent. Tests of refusals therefore need a try block or EXPECT_THROW.
    CommitOutcome commit(const QList<DatabaseEditPtr>& edits)
    {
        return await(EditCommitter::commitEdits(runner(), m_driver, edits));
    }

    // Commits and expects every edit to be applied.
    void commitAll(const QList<DatabaseEditPtr>& edits)
    {
        const CommitOutcome outcome = commit(edits);
        // The error is read only when the assertion fails, which is when there is one. ASSERT
        // leaves this helper but not the calling test, which goes on with its next line.
        ASSERT_TRUE(outcome.succeeded()) << outcome.error->description().toStdString() << "\nin "
                                         << outcome.error->statement().toStdString();
        // Edits may run in another order than they were listed, so the expected ids follow
        // commitOrder and not the list itself.
        QList<QUuid> expected;
        for (const DatabaseEditPtr& edit : DatabaseEditExecutor::commitOrder(edits))
            expected.append(edit->id);
        EXPECT_EQ(outcome.appliedEditIds, expected);
    }

    // Whether a statement fails; a statement that succeeds is rolled back.
    bool rejects(const QString& sql)
    {
        // The transaction lets the same key be tried again and again, as with id 2 in the tests
        // below. This works for row statements only, since MariaDB commits a structure change at
        // once and ROLLBACK would not undo it.
        run("BEGIN");
        bool rejected = false;
        try {
            run(sql);
        } catch (const VornError&) {
            rejected = true;
        }
        // Needed after a failure as well: PostgreSQL keeps the transaction aborted until it is
        // rolled back.
        run("ROLLBACK");
        return rejected;
    }

    QStringList tables() { return await(m_driver->listTables(m_schema)); }
    QList<ColumnInfo> columns(const QString& table)
    {
        return await(m_driver->getTableSchema(table, m_schema, std::nullopt, true));
    }
    QList<IndexInfo> indexes(const QString& table)
    {
        return await(m_driver->getTableIndexes(table, m_schema, std::nullopt, true));
    }
    // Reads the catalogue afresh on each call, so the answer reflects the table at that moment.
    // Tests hand it to an alteration as the column's current state, and an unknown name gives
    // nullopt.
    std::optional<ColumnInfo> columnNamed(const QString& table, const QString& name)
    {
        for (const ColumnInfo& column : columns(table)) {
            if (column.name == name)
                return column;
        }
        return std::nullopt;
    }
    // Like columnNamed, a fresh read with nullopt for an unknown name. Tests also use the empty
    // answer to show that an index no longer exists under its old name.
    std::optional<IndexInfo> indexNamed(const QString& table, const QString& name)
    {
        for (const IndexInfo& index : indexes(table)) {
            if (index.name == name)
                return index;
        }
        return std::nullopt;
    }
    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const ColumnInfo& column : columns(table))
            names.append(column.name);
        return names;
    }
    // Index names with their columns and uniqueness, as "name(a,b)!" for unique ones.
    QStringList indexTexts(const QString& table)
    {
        QStringList texts;
        for (const IndexInfo& index : indexes(table)) {
            if (!index.isPrimary)
                texts.append(index.name + "(" + index.columns.join(",") + ")" + (index.isUnique ? "!" : ""));
        }
        // Sorted, so that expectations do not depend on the order in which a catalogue lists its
        // indexes.
        texts.sort();
        return texts;
    }

    // Only builds the edit; the table exists once it is committed. The default of 7 shows up
    // wherever a test inserts a row without qty, and later foreign key checks count on that
    // number.
    DatabaseEditPtr createItems(const QString& table) const
    {
        ColumnDefinition id = columnDefinition("id", "integer", false);
        id.isPrimaryKey = true;
        return make<CreateTableEdit>(onTable(table),
                                     QList{id, columnDefinition("note", "varchar(100)"),
                                           columnDefinition("qty", "integer", true, EditValue::integer(7))},
                                     QStringList{"id"}, false);
    }

    QString selectItems(const QString& table) const
    {
        return "SELECT id, note, qty FROM " + reference(table) + " ORDER BY id";
    }

    std::shared_ptr<DatabaseDriver> m_driver;
    // Empty for postgresSearchPath, the quoted test schema for postgresSchema, the database name
    // on MariaDB and "main" on SQLite. It is passed to table references and catalogue calls alike.
    std::optional<QString> m_schema;
    QString m_table;
    // The referenced side of foreign keys, which TearDown has to drop after the tables that point
    // to it.
    QString m_parent;
    // The name a RenameTableEdit gives to m_table, so at most one of the two normally exists.
    QString m_renamed;
    // Holds the SQLite file and deletes it with the fixture, after TearDown has closed the
    // connection.
    QTemporaryDir m_folder;
};

// A quote that could end a literal, a semicolon that could end a statement, backslashes that
// MariaDB reads as escapes by default, and a line break. Once C++ has read it, there are two
// single backslashes in the text.
const QString hostileText = "it's; a \\ back\\slash\nand a line";

// Checks inserts, updates and deletes by their stored result, then a commit that has to be undone
// as a whole.
TEST_P(EditSqlIntegrationTest, rowEditsLandExactly)
{
    commitAll({createItems(m_table)});
    // Leaves four rows: 1 with the hostile text and NULL, 2 with NULL and 7, 3 with x and 7, 4
    // with gone and 7. The explicit NULL in row 1 must not turn into the default, while an omitted
    // qty and an explicit default both give 7.
    commitAll({
        insertRow(onTable(m_table), {{"id", EditValue::integer(1)}, {"note", EditValue::string(hostileText)}, {"qty", EditValue::null()}}),
        insertRow(onTable(m_table), {{"id", EditValue::integer(2)}}),
        insertRow(onTable(m_table), {{"id", EditValue::integer(3)}, {"note", EditValue::string("x")}, {"qty", EditValue::sqlDefault()}}),
        insertRow(onTable(m_table), {{"id", EditValue::integer(4)}, {"note", EditValue::string("gone")}}),
    });
    // MariaDB by default counts only rows whose values really changed, so the update of row 3
    // would look like a miss without the matched count. Row 1 is sought with qty NULL, which an
    // equals sign never matches in SQL.
    commitAll({
        updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                  {{"note", EditValue::string("'quoted'")}, {"qty", EditValue::integer(-5)}}),
        // Setting a cell to the value it holds still counts as changing its row.
        updateRow(onTable(m_table), byKey({{"id", EditValue::integer(3)}}), {{"note", EditValue::string("x")}}),
        deleteRow(onTable(m_table), byKey({{"id", EditValue::integer(4)}})),
        // The row found by its hostile text and its NULL.
        updateRow(onTable(m_table),
                  byAllColumns({{"id", EditValue::integer(1)}, {"note", EditValue::string(hostileText)}, {"qty", EditValue::null()}}),
                  {{"qty", EditValue::integer(1)}}),
    });

    // Row 1 went from NULL to 1, row 2 got both new cells, row 3 kept x and the default 7, and row
    // 4 was deleted.
    const QStringList expected = {"1|" + hostileText + "|1", "2|'quoted'|-5", "3|x|7"};
    EXPECT_EQ(rows(selectItems(m_table)), expected);

    // An update of a row that is gone fails the commit, and the edit before it
    // is rolled back.
    const QList<DatabaseEditPtr> failing = {
        updateRow(onTable(m_table), byKey({{"id", EditValue::integer(1)}}), {{"note", EditValue::string("lost")}}),
        updateRow(onTable(m_table), byKey({{"id", EditValue::integer(99)}}), {{"note", EditValue::string("none")}}),
    };
    // The first update would succeed by itself, so only a rollback can explain that its text
    // "lost" does not show up afterwards.
    const CommitOutcome outcome = commit(failing);
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.appliedEditIds.isEmpty());
    // The reported statement has to be the one that missed, recognised by its key 99, and not the
    // update before it.
    EXPECT_TRUE(outcome.error->statement().contains("99"));
    EXPECT_TRUE(outcome.error->description().contains("changed no row")) << outcome.error->description().toStdString();
    EXPECT_EQ(rows(selectItems(m_table)), expected);
    EXPECT_FALSE(m_driver->isInTransaction());
}

// The table has no primary key, so a row can be named only by the values of all its cells, which
// may fit more than one row.
TEST_P(EditSqlIntegrationTest, rowsOfDefaultsAndRowsFoundByAllTheirCells)
{
    commitAll({make<CreateTableEdit>(onTable(m_table),
                                     QList{columnDefinition("a", "integer", true, EditValue::integer(1)),
                                           columnDefinition("b", "varchar(10)", true, EditValue::string("z"))},
                                     std::nullopt, false)});
    // Two inserts name no column at all and must still produce a row, 1 and z, from the defaults
    // alone. The third gives only a and takes z from the default.
    commitAll({insertRow(onTable(m_table), {}), insertRow(onTable(m_table), {}),
               insertRow(onTable(m_table), {{"a", EditValue::integer(2)}})});
    const QString select = "SELECT a, b FROM " + reference(m_table) + " ORDER BY a";
    const QStringList expected = {"1|z", "1|z", "2|z"};
    ASSERT_EQ(rows(select), expected);

    // Two rows share every cell: a delete meant for one of them changes nothing.
    const CommitOutcome twins = commit({deleteRow(onTable(m_table), byAllColumns({{"a", EditValue::integer(1)}, {"b", EditValue::string("z")}}))});
    // The delete matches both 1|z rows. An edit stands for a single row, so a count of 2 is an
    // error and the delete is rolled back.
    ASSERT_FALSE(twins.succeeded());
    EXPECT_TRUE(twins.error->description().contains("2 rows")) << twins.error->description().toStdString();
    EXPECT_EQ(rows(select), expected);

    // The same kind of delete goes through when its cells fit exactly one row.
    commitAll({deleteRow(onTable(m_table), byAllColumns({{"a", EditValue::integer(2)}, {"b", EditValue::string("z")}}))});
    EXPECT_EQ(rows(select), (QStringList{"1|z", "1|z"}));
}

// Takes one table through create, alter, rename, index rebuild, truncate and drop, checking
// catalogue and data after each commit. Later steps build on the state the earlier ones left.
TEST_P(EditSqlIntegrationTest, tablesColumnsAndIndexesChangeExactly)
{
    // The parent key is a bigint because qty becomes one before it refers to it, and MariaDB
    // requires both sides of a foreign key to have matching integer types.
    ColumnDefinition parentId = columnDefinition("id", "bigint", false);
    parentId.isPrimaryKey = true;
    // Parent 7 matches the default qty of the existing row, so the foreign key can be added later.
    // Parent 1 serves as a valid target for new rows, and 2 is left out on purpose as an invalid
    // one.
    commitAll({make<CreateTableEdit>(onTable(m_parent), QList{parentId}, QStringList{"id"}, false), createItems(m_table),
               insertRow(onTable(m_parent), {{"id", EditValue::integer(1)}}),
               insertRow(onTable(m_parent), {{"id", EditValue::integer(7)}}),
               insertRow(onTable(m_table), {{"id", EditValue::integer(1)}, {"note", EditValue::string("a")}})});

    // Add a column, rename a column, add an index, rename the table; a row
    // edit made against the old names follows the renames.
    const bool isSQLite = dialect() == SqlDialect::sqlite;
    QList<DatabaseEditPtr> edits = {
        updateRow(onTable(m_table), byKey({{"id", EditValue::integer(1)}}), {{"note", EditValue::string(hostileText)}}),
        make<AddColumnEdit>(onTable(m_table), columnDefinition("extra", "varchar(20)", true, EditValue::string("n/a"))),
        alterColumn(onTable(m_table), "note", {ColumnAlteration::rename("memo")}),
        make<CreateIndexEdit>(onTable(m_table), indexDefinition("by_qty_" + m_table, {"qty"}, false, "btree"), false),
        make<RenameTableEdit>(onTable(m_table), m_renamed),
    };
    // SQLite has no statement to change a column's type or constraints, so these alterations are
    // left to the other databases.
    if (!isSQLite) {
        // The current column is read while the table still has its old name, before any of the
        // edits run. The row already there has qty 7, which satisfies both the CHECK and the
        // foreign key.
        edits.append(alterColumn(onTable(m_table), "qty",
                                 {ColumnAlteration::setType("bigint"), ColumnAlteration::setNullable(false),
                                  ColumnAlteration::setDefault(EditValue::integer(3)),
                                  ColumnAlteration::setCheck("qty >= 0"),
                                  ColumnAlteration::setForeignKey(reference(m_parent) + "(id)")},
                                 columnNamed(m_table, "qty")));
    }
    commitAll(edits);

    EXPECT_FALSE(tables().contains(m_table));
    EXPECT_TRUE(tables().contains(m_renamed));
    // The renamed column keeps its place, and the added one comes last.
    EXPECT_EQ(columnNames(m_renamed), (QStringList{"id", "memo", "qty", "extra"}));
    // The index still carries the old table name, since that is part of its own name and renaming
    // the table leaves it alone.
    EXPECT_EQ(indexTexts(m_renamed), QStringList{"by_qty_" + m_table + "(qty)"});
    // The row from before the change gets n/a from the new column's default.
    EXPECT_EQ(rows("SELECT id, memo, qty, extra FROM " + reference(m_renamed)),
              QStringList{"1|" + hostileText + "|7|n/a"});
    const QString insert = "INSERT INTO " + reference(m_renamed) + " (id, qty) VALUES ";
    if (!isSQLite) {
        const auto qty = columnNamed(m_renamed, "qty");
        ASSERT_TRUE(qty);
        EXPECT_FALSE(qty->nullable);
        // PostgreSQL's catalogue calls a bigint int8.
        EXPECT_EQ(qty->type, dialect() == SqlDialect::postgres ? "int8" : "bigint");
        // Only the digit is looked for, as servers may word a stored default differently.
        EXPECT_TRUE(qty->defaultValue && qty->defaultValue->contains("3")) << qty->defaultValue.value_or("-").toStdString();
        EXPECT_TRUE(rejects(insert + "(2, -1)")) << "the CHECK constraint";
        // 2 passes the CHECK of qty >= 0 but is not among the parents 1 and 7, so only the foreign
        // key can refuse it.
        EXPECT_TRUE(rejects(insert + "(2, 2)")) << "the foreign key";
        EXPECT_TRUE(rejects("INSERT INTO " + reference(m_renamed) + " (id, qty) VALUES (2, NULL)")) << "NOT NULL";
        // Parent 1 exists and 1 >= 0, so the row is accepted and then rolled back, leaving id 2
        // free for the next try.
        EXPECT_FALSE(rejects(insert + "(2, 1)"));
    }

    // Replace the CHECK constraint, drop the foreign key, the NOT NULL and the
    // default, rebuild the index as a unique one under another name, and drop
    // the added column.
    QList<DatabaseEditPtr> second = {
        make<AlterIndexEdit>(onTable(m_renamed), "by_qty_" + m_table,
                             QList{IndexAlteration::rename("by_both_" + m_table), IndexAlteration::setColumns("qty, id"),
                                   IndexAlteration::setUnique(true)},
                             indexNamed(m_renamed, "by_qty_" + m_table)),
        make<DropColumnEdit>(onTable(m_renamed), QString("extra"), false),
    };
    // The foreign key goes first: MariaDB keeps an index while a foreign key needs it.
    if (!isSQLite) {
        // The stored qty of 7 also satisfies the new CHECK, so replacing it does not fail on
        // existing data.
        second.prepend(alterColumn(onTable(m_renamed), "qty",
                                   {ColumnAlteration::setCheck("qty >= 5"), ColumnAlteration::dropForeignKey(),
                                    ColumnAlteration::setNullable(true), ColumnAlteration::dropDefault()},
                                   columnNamed(m_renamed, "qty")));
    }
    commitAll(second);

    EXPECT_EQ(columnNames(m_renamed), (QStringList{"id", "memo", "qty"}));
    // One entry only: the rebuilt index has taken the place of the old one instead of joining it.
    EXPECT_EQ(indexTexts(m_renamed), QStringList{"by_both_" + m_table + "(qty,id)!"});
    if (!isSQLite) {
        const auto qty = columnNamed(m_renamed, "qty");
        ASSERT_TRUE(qty);
        EXPECT_TRUE(qty->nullable);
        EXPECT_FALSE(qty->defaultValue) << qty->defaultValue->toStdString();
        // 4 would pass the old qty >= 0 and fails only the new qty >= 5.
        EXPECT_TRUE(rejects(insert + "(2, 4)")) << "the new CHECK constraint";
        // There is no parent 6, so the row could not be stored if the foreign key were still
        // there.
        EXPECT_FALSE(rejects(insert + "(2, 6)")) << "the old CHECK constraint is gone, and so is the foreign key";
        // With no default and no NOT NULL, qty becomes NULL. A CHECK that evaluates to unknown
        // lets the row pass.
        EXPECT_FALSE(rejects("INSERT INTO " + reference(m_renamed) + " (id) VALUES (2)"));

        // Here no current column is passed along, so the constraint has to be dropped without it.
        commitAll({alterColumn(onTable(m_renamed), "qty", {ColumnAlteration::dropCheck()})});
        EXPECT_FALSE(rejects(insert + "(2, -4)"));
    }
    // The row has come through both rounds of changes, and every trial insert was rolled back.
    EXPECT_EQ(rows("SELECT id, memo, qty FROM " + reference(m_renamed)), QStringList{"1|" + hostileText + "|7"});

    // Drop the index, empty the table, then drop it.
    commitAll({make<DropIndexEdit>(onTable(m_renamed), "by_both_" + m_table, false, true,
                                   indexNamed(m_renamed, "by_both_" + m_table))});
    EXPECT_TRUE(indexTexts(m_renamed).isEmpty());
    commitAll({make<TruncateTableEdit>(onTable(m_renamed), false, false)});
    EXPECT_TRUE(rows("SELECT id FROM " + reference(m_renamed)).isEmpty());
    // Truncating removes the rows but leaves the table and its columns in place.
    EXPECT_EQ(columnNames(m_renamed), (QStringList{"id", "memo", "qty"}));
    commitAll({make<DropTableEdit>(onTable(m_renamed), false, true)});
    EXPECT_FALSE(tables().contains(m_renamed));
    EXPECT_TRUE(tables().contains(m_parent));
}

// A duplicate key fails after the structure changes have run. PostgreSQL and SQLite undo those
// with the transaction, while MariaDB commits each structure statement implicitly, so the expected
// end state differs.
TEST_P(EditSqlIntegrationTest, aFailingStatementAfterStructureChanges)
{
    commitAll({createItems(m_table), insertRow(onTable(m_table), {{"id", EditValue::integer(1)}})});
    // The inserts use the old table name although the rename runs before them. The row with id 2
    // goes in first, so its absence afterwards shows that the rows were rolled back on every
    // database.
    const QList<DatabaseEditPtr> edits = {
        make<AddColumnEdit>(onTable(m_table), columnDefinition("extra", "integer")),
        make<RenameTableEdit>(onTable(m_table), m_renamed),
        insertRow(onTable(m_table), {{"id", EditValue::integer(2)}}),
        // The key is taken.
        insertRow(onTable(m_table), {{"id", EditValue::integer(1)}}),
    };
    const CommitOutcome outcome = commit(edits);

    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.error->statement().startsWith("INSERT INTO")) << outcome.error->statement().toStdString();
    EXPECT_FALSE(m_driver->isInTransaction());
    if (dialect() == SqlDialect::mysql) {
        // The structure statements committed themselves; the rows were rolled back.
        EXPECT_EQ(outcome.appliedEditIds, (QList{edits[0]->id, edits[1]->id}));
        EXPECT_EQ(outcome.error->appliedChanges(), 2);
        EXPECT_TRUE(outcome.error->description().contains("2 changes were applied before the failure"));
        EXPECT_EQ(columnNames(m_renamed), (QStringList{"id", "note", "qty", "extra"}));
        EXPECT_EQ(rows("SELECT id FROM " + reference(m_renamed)), QStringList{"1"});
    } else {
        // The whole commit was one transaction, so the table has its old name and columns back and
        // holds only row 1.
        EXPECT_TRUE(outcome.appliedEditIds.isEmpty());
        EXPECT_EQ(outcome.error->appliedChanges(), 0);
        EXPECT_TRUE(tables().contains(m_table));
        EXPECT_FALSE(tables().contains(m_renamed));
        EXPECT_EQ(columnNames(m_table), (QStringList{"id", "note", "qty"}));
        EXPECT_EQ(rows("SELECT id FROM " + reference(m_table)), QStringList{"1"});
    }
}

// An index with parts its rebuilt statement would not restate: PostgreSQL's
// INCLUDE columns and order, MariaDB's column prefix, SQLite's collation and
// order. A rename keeps them; anything that rebuilds the index is refused
// before a statement is sent, while a plain index is rebuilt as before.
TEST_P(EditSqlIntegrationTest, anIndexChangeKeepsWhatItDoesNotShowOrIsRefused)
{
    commitAll({createItems(m_table)});
    const QString covering = "cov_" + m_table;
    const QString plainIndex = "plain_" + m_table;
    // SQLite takes the schema on the index name and allows none on the table, the reverse of the
    // other two. The next line leaves it off the table accordingly.
    const QString indexName = dialect() == SqlDialect::sqlite && m_schema ? text().identifier(*m_schema) + "." + text().identifier(covering)
                                                                          : text().identifier(covering);
    const QString on = dialect() == SqlDialect::sqlite ? text().identifier(m_table) : reference(m_table);
    // Written as plain SQL to give each index parts that a rebuild from its column list would
    // lose.
    switch (dialect()) {
    case SqlDialect::postgres:
        run("CREATE INDEX " + indexName + " ON " + on + " (qty DESC) INCLUDE (note)");
        break;
    case SqlDialect::mysql:
        run("CREATE INDEX " + indexName + " ON " + on + " (note(5), qty)");
        break;
    case SqlDialect::sqlite:
        run("CREATE INDEX " + indexName + " ON " + on + " (note COLLATE NOCASE, qty DESC)");
        break;
    }
    // A plain counterpart on the same table, to show that the refusal depends on the index and not
    // on the table.
    commitAll({make<CreateIndexEdit>(onTable(m_table), indexDefinition(plainIndex, {"qty"}), false)});
    // The index as read from the catalogue goes along with every edit of it below.
    const std::optional<IndexInfo> loaded = indexNamed(m_table, covering);
    ASSERT_TRUE(loaded);

    const QString before = QString("SELECT count(*) FROM ") + reference(m_table);
    // The first case changes uniqueness alone. The second combines a rename, which alone could be
    // done in place, with new columns that need a rebuild, so the whole edit must be refused.
    for (const QList<IndexAlteration>& rebuild :
         {QList{IndexAlteration::setUnique(true)}, QList{IndexAlteration::rename("other"), IndexAlteration::setColumns("qty")}}) {
        try {
            // The added column is valid by itself. If anything were sent before the refusal, extra
            // would show up in the column list checked after the loop.
            commit({make<AddColumnEdit>(onTable(m_table), columnDefinition("extra", "integer")),
                    make<AlterIndexEdit>(onTable(m_table), covering, rebuild, loaded)});
            ADD_FAILURE() << "the rebuild went ahead";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.errorCase(), DatabaseError::Case::unsupportedOperation);
            EXPECT_TRUE(error.description().contains("\"" + covering + "\"")) << error.description().toStdString();
        }
    }
    EXPECT_EQ(columnNames(m_table), (QStringList{"id", "note", "qty"})) << "nothing was sent";
    EXPECT_FALSE(indexNamed(m_table, covering)->isUnique);

    // The table has no rows, so making the index unique cannot fail on duplicates.
    commitAll({make<AlterIndexEdit>(onTable(m_table), plainIndex, QList{IndexAlteration::setUnique(true)},
                                    indexNamed(m_table, plainIndex))});
    EXPECT_TRUE(indexNamed(m_table, plainIndex)->isUnique);

    const QString renamed = "ren_" + m_table;
    const DatabaseEditPtr rename = make<AlterIndexEdit>(onTable(m_table), covering, QList{IndexAlteration::rename(renamed)}, loaded);
    if (dialect() == SqlDialect::sqlite) {
        EXPECT_THROW(commit({rename}), DatabaseError) << "SQLite renames by rebuilding";
        // Filtering on key = 1 leaves out the row id that SQLite appends to an index. The two rows
        // show the ascending NOCASE note and the descending qty untouched.
        EXPECT_EQ(rows("SELECT \"desc\", coll FROM pragma_index_xinfo('" + covering + "') WHERE key = 1"),
                  (QStringList{"0|NOCASE", "1|BINARY"}));
        return;
    }
    commitAll({rename});
    EXPECT_FALSE(indexNamed(m_table, covering));
    if (dialect() == SqlDialect::postgres) {
        EXPECT_EQ(indexNamed(m_table, renamed)->include, QStringList{"note"});
        // value(0) gives an empty text when the index is not found, so a missing index fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(rows("SELECT indexdef FROM pg_indexes WHERE indexname = '" + renamed + "'").value(0).contains("qty DESC"), true);
    } else {
        // SUB_PART is the number of characters indexed and NULL for a whole column, so note keeps
        // its prefix of 5 and qty has none.
        EXPECT_EQ(rows("SELECT COLUMN_NAME, SUB_PART FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                       "AND INDEX_NAME = '"
                       + renamed + "' ORDER BY SEQ_IN_INDEX"),
                  (QStringList{"note|5", "qty|<NULL>"}));
    }
}

// The databases that can change a column's type and constraints.
class EditSqlAlterationTest : public EditSqlIntegrationTest {};

// The CHECK is given without a name, so the server picks one. Replacing or dropping it therefore
// means finding it by its column.
TEST_P(EditSqlAlterationTest, aCheckConstraintTheDatabaseNamedIsReplacedAndDropped)
{
    ColumnDefinition qty = columnDefinition("qty", "integer");
    qty.checkConstraint = "qty > 0";
    commitAll({make<CreateTableEdit>(onTable(m_table), QList{columnDefinition("id", "integer"), qty}, std::nullopt, false)});
    const QString insert = "INSERT INTO " + reference(m_table) + " (id, qty) VALUES ";
    // An ASSERT because the later checks prove nothing unless this constraint was in force to
    // begin with.
    ASSERT_TRUE(rejects(insert + "(1, -5)"));

    // -5 breaks qty > 0 but meets qty < 100, and 500 is the other way round, so the two inserts
    // tell the old constraint from the new one.
    commitAll({alterColumn(onTable(m_table), "qty", {ColumnAlteration::setCheck("qty < 100")}, columnNamed(m_table, "qty"))});
    EXPECT_FALSE(rejects(insert + "(1, -5)")) << "the constraint made with the table is gone";
    EXPECT_TRUE(rejects(insert + "(1, 500)"));

    commitAll({alterColumn(onTable(m_table), "qty", {ColumnAlteration::dropCheck()}, columnNamed(m_table, "qty"))});
    EXPECT_FALSE(rejects(insert + "(1, 500)"));
}

// A column's text default with backslashes, written with the table and
// written again when the column changes type, whichever way the server reads
// backslashes in literals (the user may change that during the session).
TEST_P(EditSqlAlterationTest, aBackslashDefaultStaysExactWhicheverWayTheServerReadsBackslashes)
{
    // Read by the server as escapes, \n, \t and \x41 would become a line break, a tab and the
    // letter A. The doubled backslash and the one before the quote would each shrink or upset the
    // literal's end.
    const QString path = "C:\\new\\table \\x41 \\\\ end \\'";
    commitAll({make<CreateTableEdit>(onTable(m_table),
                                     QList{columnDefinition("id", "integer"),
                                           columnDefinition("note", "varchar(60)", true, EditValue::string(path))},
                                     std::nullopt, false)});
    // The first pass runs with the session as it was opened, the second with backslash handling
    // switched over. The widths 61 and 62 make each pass a real change of type, and each inserted
    // row takes its note from the default as it then stands.
    for (const int id : {1, 2}) {
        // The switches go opposite ways: PostgreSQL starts to read backslashes in plain literals
        // as escapes, MariaDB stops doing so. CONCAT keeps the other SQL modes of the session.
        if (id == 2)
            run(dialect() == SqlDialect::postgres
                    ? "SET standard_conforming_strings = off"
                    : "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
        commitAll({alterColumn(onTable(m_table), "note", {ColumnAlteration::setType(QString("varchar(%1)").arg(60 + id))},
                               columnNamed(m_table, "note")),
                   insertRow(onTable(m_table), {{"id", EditValue::integer(id)}})});
    }
    EXPECT_EQ(rows("SELECT id, note FROM " + reference(m_table) + " ORDER BY id"),
              QStringList({"1|" + path, "2|" + path}));
}

// The second edit needs several statements, and one fails after the rename has run. Without
// transactional structure changes, the outcome has to tell a whole edit from a partly applied one.
TEST_P(EditSqlAlterationTest, aStructureStatementFailingHalfWayThroughAnEdit)
{
    commitAll({createItems(m_table)});
    const QList<DatabaseEditPtr> edits = {
        make<AddColumnEdit>(onTable(m_table), columnDefinition("extra", "integer")),
        alterColumn(onTable(m_table), "note", {ColumnAlteration::rename("memo"), ColumnAlteration::setType("no_such_type")},
                    columnNamed(m_table, "note")),
        make<AddColumnEdit>(onTable(m_table), columnDefinition("later", "integer")),
    };
    const CommitOutcome outcome = commit(edits);

    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.error->statement().contains("no_such_type"));
    if (dialect() == SqlDialect::mysql) {
        // The add and the rename ran; the edit with the rename was applied in part.
        EXPECT_EQ(outcome.appliedEditIds, (QList{edits[0]->id, edits[1]->id}));
        // Only the first edit counts as a complete change. The second is listed as applied because
        // part of it took effect, with its rename as the one statement reported, and the third
        // never ran.
        EXPECT_EQ(outcome.error->appliedChanges(), 1);
        EXPECT_EQ(outcome.error->partlyAppliedStatements().size(), 1);
        EXPECT_TRUE(outcome.error->description().contains("applied in part"));
        EXPECT_EQ(columnNames(m_table), (QStringList{"id", "memo", "qty", "extra"}));
    } else {
        // PostgreSQL rolls back the added column and the rename together.
        EXPECT_TRUE(outcome.appliedEditIds.isEmpty());
        EXPECT_EQ(columnNames(m_table), (QStringList{"id", "note", "qty"}));
    }
}

// The databases that lack some of what PostgreSQL can do.
class EditSqlRefusalTest : public EditSqlIntegrationTest {};

// MariaDB has no partial indexes and SQLite cannot change a column's type, so each gets an edit it
// lacks. The valid column added before it would be visible if the check came only while statements
// were running.
TEST_P(EditSqlRefusalTest, whatTheDatabaseCannotDoIsRefusedBeforeAnythingIsSent)
{
    commitAll({createItems(m_table)});
    const QList<DatabaseEditPtr> edits = {
        make<AddColumnEdit>(onTable(m_table), columnDefinition("extra", "integer")),
        dialect() == SqlDialect::sqlite
            ? alterColumn(onTable(m_table), "qty", {ColumnAlteration::setType("text")})
            : make<CreateIndexEdit>(onTable(m_table), indexDefinition("partial", {"qty"}, false, std::nullopt, "qty > 0"), false),
    };
    try {
        commit(edits);
        ADD_FAILURE() << "the commit went ahead";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::unsupportedOperation);
    }
    EXPECT_EQ(columnNames(m_table), (QStringList{"id", "note", "qty"}));
}

// For behaviour that needs PostgreSQL's deferred constraints. As a suite of its own it inherits
// the fixture but does not run the base suite's tests again.
class EditSqlPostgresTest : public EditSqlIntegrationTest {};

// Both inserts succeed and the failure comes from COMMIT itself, so edits must not be reported as
// applied merely because their statements ran.
TEST_P(EditSqlPostgresTest, aCommitThatFailsAtCommitLeavesNothingApplied)
{
    run("CREATE TABLE " + reference(m_parent) + " (id integer PRIMARY KEY)");
    run("CREATE TABLE " + reference(m_table) + " (id integer PRIMARY KEY, parent integer REFERENCES "
        + reference(m_parent) + " DEFERRABLE INITIALLY DEFERRED)");
    // The child refers to parent 2 while only parent 1 is inserted. The deferred foreign key lets
    // that stand until the commit.
    const QList<DatabaseEditPtr> edits = {
        insertRow(onTable(m_parent), {{"id", EditValue::integer(1)}}),
        // Checked only when the transaction commits.
        insertRow(onTable(m_table), {{"id", EditValue::integer(1)}, {"parent", EditValue::integer(2)}}),
    };
    const CommitOutcome outcome = commit(edits);

    ASSERT_FALSE(outcome.succeeded());
    // No single edit is to blame, so the error names the COMMIT.
    EXPECT_EQ(outcome.error->statement(), "COMMIT");
    EXPECT_TRUE(outcome.appliedEditIds.isEmpty());
    EXPECT_FALSE(m_driver->isInTransaction());
    EXPECT_TRUE(rows("SELECT id FROM " + reference(m_parent)).isEmpty());
}

// Runs each test of the base suite once per target, giving names such as
// Databases/EditSqlIntegrationTest.rowEditsLandExactly/MariaDB.
INSTANTIATE_TEST_SUITE_P(Databases, EditSqlIntegrationTest,
                         testing::Values(Target::postgresSearchPath, Target::postgresSchema, Target::mariadb, Target::sqlite),
                         targetName);
INSTANTIATE_TEST_SUITE_P(Databases, EditSqlAlterationTest,
                         testing::Values(Target::postgresSearchPath, Target::postgresSchema, Target::mariadb), targetName);
INSTANTIATE_TEST_SUITE_P(Databases, EditSqlPostgresTest,
                         testing::Values(Target::postgresSearchPath, Target::postgresSchema), targetName);
// PostgreSQL is left out because it can do both things these edits ask for.
INSTANTIATE_TEST_SUITE_P(Databases, EditSqlRefusalTest, testing::Values(Target::mariadb, Target::sqlite), targetName);

}  // namespace
}  // namespace vorn
