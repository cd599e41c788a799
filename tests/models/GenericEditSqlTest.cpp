/*
 * Pins down the SQL that edits produce in the PostgreSQL, MySQL and SQLite dialects. One table
 * runs each edit through GenericEditSql and compares the statements, or the refusal, per dialect.
 * A second test compares GenericEditSql with DatabaseEditExecutor on how backslashes in literals
 * are written. The last two go through EditBuffer, where the order of the statements matters:
 * pending order when just a dialect is given, structure first when a driver is.
 */
#include "models/GenericEditSql.h"

#include "EditFixtures.h"
#include "database/DatabaseError.h"
#include "database/drivers/SQLite.h"
#include "models/DatabaseEditExecutor.h"
#include "models/EditBuffer.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// Stands in for a statement list when the dialect refuses the edit, so that a refusal can be
// written in a case table like any other result.
const QStringList refused = {"<unsupported>"};

// Turns a refusal into a comparable value. Just DatabaseError is caught; another exception would
// fail the test. The error case is checked too, so an error raised for a different reason does not
// pass as a refusal.
QStringList statementsOrRefusal(SqlDialect dialect, const DatabaseEditPtr& edit)
{
    try {
        return GenericEditSql(dialect).generateGenericSQL(edit).texts();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::unsupportedOperation);
        return refused;
    }
}

struct GenericCase {
    const char* name;
    // A function rather than a finished edit, so that edits are built while the test runs and not
    // during static initialisation.
    std::function<DatabaseEditPtr()> edit;
    QStringList postgres;
    QStringList mysql;
    QStringList sqlite;
};

// The list copies refused, which therefore has to be defined above it: within one source file,
// globals are initialised from top to bottom. Where dialects differ, an option is either dropped
// or refused. MySQL leaves out CASCADE when dropping a column, while SQLite refuses it. An index
// condition is refused by both, but an empty one counts as absent. SQLite has no DEFAULT keyword
// inside VALUES, so the insert leaves that column out and its default applies anyway.
const QList<GenericCase> genericCases = {
    {"an insert sorts its columns and escapes text for the dialect",
     [] { return insertRow(on("t"), {{"b", EditValue::string("a'b\\c;\n")}, {"a", EditValue::sqlDefault()}}); },
     {"INSERT INTO \"t\" (\"a\", \"b\") VALUES (DEFAULT, 'a''b\\c;\n')"},
     {"INSERT INTO `t` (`a`, `b`) VALUES (DEFAULT, 'a''b\\\\c;\n')"},
     {"INSERT INTO \"t\" (\"b\") VALUES ('a''b\\c;\n')"}},
    {"an insert without values inserts a row of defaults",
     [] { return insertRow(on("t"), {}); },
     {"INSERT INTO \"t\" DEFAULT VALUES"},
     {"INSERT INTO `t` () VALUES ()"},
     {"INSERT INTO \"t\" DEFAULT VALUES"}},
    {"row edits name their schema",
     [] {
         // The null key part has to become IS NULL, because "k" = NULL is never true in SQL and
         // the update would match no row. The bytes 00 ff are written as '\x00ff' for PostgreSQL
         // and as X'00ff' for the other two.
         return updateRow(on("orders", "sales"), byKey({{"id", EditValue::integer(3)}, {"k", EditValue::null()}}),
                          {{"bin", EditValue::data(QByteArray::fromHex("00ff"))}});
     },
     {"UPDATE \"sales\".\"orders\" SET \"bin\" = '\\x00ff' WHERE \"id\" = 3 AND \"k\" IS NULL"},
     {"UPDATE `sales`.`orders` SET `bin` = X'00ff' WHERE `id` = 3 AND `k` IS NULL"},
     {"UPDATE \"sales\".\"orders\" SET \"bin\" = X'00ff' WHERE \"id\" = 3 AND \"k\" IS NULL"}},
    {"a delete",
     [] { return deleteRow(on("t"), byAllColumns({{"d", EditValue::date(QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC))}})); },
     {"DELETE FROM \"t\" WHERE \"d\" = '2024-02-29'"},
     {"DELETE FROM `t` WHERE `d` = '2024-02-29'"},
     {"DELETE FROM \"t\" WHERE \"d\" = '2024-02-29'"}},
    {"create table marks key columns inline and writes no UNIQUE or CHECK",
     [] {
         // The edit carries the schema s, yet the expected statements name just the table, unlike
         // row edits. The key comes from isPrimaryKey of the column: the separate list naming
         // "name" leaves no trace in the SQL.
         ColumnDefinition id = columnDefinition("id", "integer", false);
         id.isPrimaryKey = true;
         ColumnDefinition name = columnDefinition("name", "text", true, EditValue::string("x"));
         name.isUnique = true;
         name.checkConstraint = "name <> ''";
         return make<CreateTableEdit>(on("t", "s"), QList{id, name}, QStringList{"name"}, true);
     },
     {"CREATE TABLE IF NOT EXISTS \"t\" (\"id\" integer NOT NULL PRIMARY KEY, \"name\" text DEFAULT 'x')"},
     {"CREATE TABLE IF NOT EXISTS `t` (`id` integer NOT NULL PRIMARY KEY, `name` text DEFAULT 'x')"},
     {"CREATE TABLE IF NOT EXISTS \"t\" (\"id\" integer NOT NULL PRIMARY KEY, \"name\" text DEFAULT 'x')"}},
    {"add a column without its key part",
     [] {
         // The default is the integer 1 and is therefore written without quotes, unlike the text
         // default in the table case above.
         ColumnDefinition c = columnDefinition("c", "int", false, EditValue::integer(1));
         c.isPrimaryKey = true;
         return make<AddColumnEdit>(on("t"), c);
     },
     {"ALTER TABLE \"t\" ADD COLUMN \"c\" int NOT NULL DEFAULT 1"},
     {"ALTER TABLE `t` ADD COLUMN `c` int NOT NULL DEFAULT 1"},
     {"ALTER TABLE \"t\" ADD COLUMN \"c\" int NOT NULL DEFAULT 1"}},
    {"drop a column with CASCADE",
     [] { return make<DropColumnEdit>(on("t"), QString("c"), true); },
     {"ALTER TABLE \"t\" DROP COLUMN \"c\" CASCADE"},
     {"ALTER TABLE `t` DROP COLUMN `c`"},
     refused},
    {"drop a table",
     [] { return make<DropTableEdit>(on("t", "s"), false, true); },
     {"DROP TABLE IF EXISTS \"t\""},
     {"DROP TABLE IF EXISTS `t`"},
     {"DROP TABLE IF EXISTS \"t\""}},
    {"truncate",
     [] { return make<TruncateTableEdit>(on("t"), false, false); },
     {"TRUNCATE TABLE \"t\""},
     {"TRUNCATE TABLE `t`"},
     {"DELETE FROM \"t\""}},
    {"truncate restarting identity with CASCADE",
     [] { return make<TruncateTableEdit>(on("t"), true, true); },
     {"TRUNCATE TABLE \"t\" RESTART IDENTITY CASCADE"},
     refused,
     refused},
    {"rename a table, never schema-qualified",
     [] { return make<RenameTableEdit>(on("t", "s"), QString("u\"v")); },
     {"ALTER TABLE \"t\" RENAME TO \"u\"\"v\""},
     {"ALTER TABLE `t` RENAME TO `u\"v`"},
     {"ALTER TABLE \"t\" RENAME TO \"u\"\"v\""}},
    {"create an index with method and condition",
     [] { return make<CreateIndexEdit>(on("t"), indexDefinition("ix", {"a"}, true, "gin", "a > 0"), true); },
     {"CREATE UNIQUE INDEX \"ix\" ON \"t\" USING gin (\"a\") WHERE a > 0"},
     refused,
     refused},
    {"create a btree index with an empty condition",
     [] { return make<CreateIndexEdit>(on("t"), indexDefinition("ix", {"a", "b"}, false, "btree", ""), false); },
     {"CREATE INDEX \"ix\" ON \"t\" USING btree (\"a\", \"b\")"},
     {"CREATE INDEX `ix` ON `t` (`a`, `b`) USING btree"},
     {"CREATE INDEX \"ix\" ON \"t\" (\"a\", \"b\")"}},
    {"drop an index by name, the primary key too",
     [] { return make<DropIndexEdit>(on("t", "s"), QString("t_pkey"), false, true, loadedIndex("t_pkey", {"id"}, "btree", true)); },
     {"DROP INDEX IF EXISTS \"t_pkey\""},
     {"DROP INDEX `t_pkey` ON `t`"},
     {"DROP INDEX IF EXISTS \"t_pkey\""}},
    {"column alterations are not supported",
     [] { return alterColumn(on("t"), "c", {ColumnAlteration::setType("text")}); },
     {"-- Unsupported edit type"},
     {"-- Unsupported edit type"},
     {"-- Unsupported edit type"}},
    {"index alterations are not supported",
     [] { return make<AlterIndexEdit>(on("t"), QString("ix"), QList{IndexAlteration::setUnique(true)}, loadedIndex("ix", {"a"})); },
     {"-- Unsupported edit type"},
     {"-- Unsupported edit type"},
     {"-- Unsupported edit type"}},
};

TEST(GenericEditSqlTest, statementsOfEachKindPerDialect)
{
    for (const GenericCase& testCase : genericCases) {
        SCOPED_TRACE(testCase.name);
        // All three dialects get the same edit object, so a difference in the output comes from
        // the dialect alone.
        const DatabaseEditPtr edit = testCase.edit();
        EXPECT_EQ(statementsOrRefusal(SqlDialect::postgres, edit), testCase.postgres) << "PostgreSQL";
        EXPECT_EQ(statementsOrRefusal(SqlDialect::mysql, edit), testCase.mysql) << "MySQL";
        EXPECT_EQ(statementsOrRefusal(SqlDialect::sqlite, edit), testCase.sqlite) << "SQLite";
    }
}

// Both roads write a text literal as the connection's server reads
// backslashes at that moment, bytea's hex form included.
TEST(GenericEditSqlTest, textLiteralsDoubleBackslashesOnlyWhereTheServerReadsThemAsEscapes)
{
    // The key is the text a\'b, a backslash right before a quote. Where backslashes escape,
    // doubling just the quote would give 'a\''b', in which \' is read as a quote and the next
    // quote ends the literal early. Doubling both gives 'a\\''b', which reads back as a\'b. The
    // note holds a run of two backslashes, which has to become four.
    const DatabaseEditPtr edit = updateRow(on("t"), byKey({{"k", EditValue::string("a\\'b")}}),
                                           {{"bin", EditValue::data(QByteArray("A"))},
                                            {"note", EditValue::string("C:\\new \\\\ end")}});
    struct Case {
        SqlDialect dialect;
        LiteralBackslashes backslashes;
        const char* statement;
    };
    // The backslash mode is independent of the dialect, so both are tried with both modes. The
    // byte A is 0x41: PostgreSQL writes it inside a text literal, so its backslash is doubled as
    // well, while MySQL's X'41' has none and stays the same in both modes.
    const QList<Case> cases = {
        {SqlDialect::postgres, LiteralBackslashes::plain,
         R"(UPDATE "t" SET "bin" = '\x41', "note" = 'C:\new \\ end' WHERE "k" = 'a\''b')"},
        {SqlDialect::postgres, LiteralBackslashes::escape,
         R"(UPDATE "t" SET "bin" = '\\x41', "note" = 'C:\\new \\\\ end' WHERE "k" = 'a\\''b')"},
        {SqlDialect::mysql, LiteralBackslashes::escape,
         R"(UPDATE `t` SET `bin` = X'41', `note` = 'C:\\new \\\\ end' WHERE `k` = 'a\\''b')"},
        {SqlDialect::mysql, LiteralBackslashes::plain,
         R"(UPDATE `t` SET `bin` = X'41', `note` = 'C:\new \\ end' WHERE `k` = 'a\''b')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const QStringList expected{QString::fromUtf8(c.statement)};
        // The dialect and the backslash mode go to both generators, which have to agree to the
        // letter for a row edit.
        EXPECT_EQ(GenericEditSql(c.dialect, c.backslashes).generateGenericSQL(edit).texts(), expected);
        EXPECT_EQ(DatabaseEditExecutor(c.dialect, c.backslashes).buildSQL(edit).texts(), expected);
    }
}

TEST(GenericEditSqlTest, theBufferGivesPendingOrderAndRowEditsAfterARenameUseTheNewName)
{
    EditBuffer buffer;
    // An empty buffer gives an empty list, not an error.
    EXPECT_TRUE(buffer.generateSQL(SqlDialect::postgres).isEmpty());

    buffer.editCell("t", std::nullopt, byKey({{"id", EditValue::integer(1)}}), "a", EditValue::integer(2), {});
    buffer.createIndex(std::make_shared<CreateIndexEdit>(on("t"), indexDefinition("ix", {"a"}), false));
    buffer.renameTable(std::make_shared<RenameTableEdit>(on("t"), "u"));
    // The delete is recorded under the old name t, after the rename. Its statement has to say u,
    // because the table already has that name when the delete runs. The update and the index were
    // recorded before the rename and keep t.
    buffer.deleteRow("t", std::nullopt, byKey({{"id", EditValue::integer(2)}}), {});

    // The buffer returns one group of statements per edit; they are joined into one list to
    // compare the overall order.
    QStringList statements;
    for (const EditStatements& edit : buffer.generateSQL(SqlDialect::postgres))
        statements.append(edit.texts());
    EXPECT_EQ(statements, (QStringList{"UPDATE \"t\" SET \"a\" = 2 WHERE \"id\" = 1", "CREATE INDEX \"ix\" ON \"t\" (\"a\")", "ALTER TABLE \"t\" RENAME TO \"u\"", "DELETE FROM \"u\" WHERE \"id\" = 2"}));
}

TEST(GenericEditSqlTest, theBufferThroughADriverPutsStructureFirst)
{
    EditBuffer buffer;
    buffer.editCell("t", std::nullopt, byKey({{"id", EditValue::integer(1)}}), "a", EditValue::integer(2), {});
    // Recorded second but expected first. Through the driver the statement also carries the schema
    // main, which the generic generator leaves out for structural edits.
    buffer.dropColumn(std::make_shared<DropColumnEdit>(on("t", "main"), "b", false));
    const SQLite driver;

    QStringList statements;
    for (const EditStatements& edit : buffer.generateSQL(driver))
        statements.append(edit.texts());
    EXPECT_EQ(statements, (QStringList{"ALTER TABLE \"main\".\"t\" DROP COLUMN \"b\"", "UPDATE \"t\" SET \"a\" = 2 WHERE \"id\" = 1"}));
}

}  // namespace
}  // namespace vorn
