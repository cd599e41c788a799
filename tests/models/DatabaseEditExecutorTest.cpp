#include "models/DatabaseEditExecutor.h"

#include "EditFixtures.h"
#include "TestColumns.h"
#include "database/DatabaseError.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// What an edit that the database cannot carry out gives instead of statements.
const QStringList refused = {"<unsupported>"};

QStringList statementsOrRefusal(SqlDialect dialect, const DatabaseEditPtr& edit)
{
    try {
        return DatabaseEditExecutor(dialect).buildSQL(edit).texts();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::unsupportedOperation);
        EXPECT_TRUE(error.description().startsWith("Unsupported operation: ")) << error.description().toStdString();
        return refused;
    }
}

struct StatementCase {
    const char* name;
    std::function<DatabaseEditPtr()> edit;
    QStringList postgres;
    QStringList mysql;
    QStringList sqlite;
};

ColumnInfo nullableInt(const QString& name)
{
    ColumnInfo info = column(name, "int");
    info.nullable = true;
    return info;
}

const QList<StatementCase> statementCases = {
    {"an insert sorts its columns; text keeps quotes, backslashes, semicolons and line breaks",
     [] {
         return insertRow(on("t"), {{"b", EditValue::integer(-42)}, {"a", EditValue::string("it's; \\ \n")}});
     },
     {"INSERT INTO \"t\" (\"a\", \"b\") VALUES ('it''s; \\ \n', -42)"},
     {"INSERT INTO `t` (`a`, `b`) VALUES ('it''s; \\\\ \n', -42)"},
     {"INSERT INTO \"t\" (\"a\", \"b\") VALUES ('it''s; \\ \n', -42)"}},
    {"an insert without values inserts a row of defaults",
     [] { return insertRow(on("t"), {}); },
     {"INSERT INTO \"t\" DEFAULT VALUES"},
     {"INSERT INTO `t` () VALUES ()"},
     {"INSERT INTO \"t\" DEFAULT VALUES"}},
    {"DEFAULT and NULL in an insert; SQLite leaves a defaulted column out",
     [] { return insertRow(on("t"), {{"a", EditValue::sqlDefault()}, {"b", EditValue::null()}}); },
     {"INSERT INTO \"t\" (\"a\", \"b\") VALUES (DEFAULT, NULL)"},
     {"INSERT INTO `t` (`a`, `b`) VALUES (DEFAULT, NULL)"},
     {"INSERT INTO \"t\" (\"b\") VALUES (NULL)"}},
    {"a row edit names its schema",
     [] { return updateRow(on("orders", "sales"), byKey({{"id", EditValue::integer(7)}}), {{"note", EditValue::string("x")}}); },
     {"UPDATE \"sales\".\"orders\" SET \"note\" = 'x' WHERE \"id\" = 7"},
     {"UPDATE `sales`.`orders` SET `note` = 'x' WHERE `id` = 7"},
     {"UPDATE \"sales\".\"orders\" SET \"note\" = 'x' WHERE \"id\" = 7"}},
    {"literals of every kind",
     [] {
         return updateRow(on("t"), byKey({{"id", EditValue::integer(1)}}),
                          {{"bin", EditValue::data(QByteArray::fromHex("00ff"))},
                           {"d", EditValue::date(QDateTime(QDate(2025, 1, 31), QTime(23, 30), Qt::UTC))},
                           {"dec", *EditValue::decimal(u"12.50")},
                           {"doc", EditValue::json("{\"a\": \"b'c\"}")},
                           {"empty", EditValue::data({})},
                           {"flag", EditValue::boolean(false)},
                           {"n", EditValue::null()}});
     },
     {"UPDATE \"t\" SET \"bin\" = '\\x00ff', \"d\" = '2025-01-31', \"dec\" = 12.5, \"doc\" = '{\"a\": \"b''c\"}', "
      "\"empty\" = '\\x', \"flag\" = false, \"n\" = NULL WHERE \"id\" = 1"},
     {"UPDATE `t` SET `bin` = X'00ff', `d` = '2025-01-31', `dec` = 12.5, `doc` = '{\"a\": \"b''c\"}', "
      "`empty` = X'', `flag` = false, `n` = NULL WHERE `id` = 1"},
     {"UPDATE \"t\" SET \"bin\" = X'00ff', \"d\" = '2025-01-31', \"dec\" = 12.5, \"doc\" = '{\"a\": \"b''c\"}', "
      "\"empty\" = X'', \"flag\" = false, \"n\" = NULL WHERE \"id\" = 1"}},
    {"arrays exist only on PostgreSQL",
     [] {
         return updateRow(on("t"), byKey({{"id", EditValue::integer(1)}}),
                          {{"tags", EditValue::array({EditValue::integer(1), EditValue::string("a"), EditValue::null(), EditValue::array({})})}});
     },
     {"UPDATE \"t\" SET \"tags\" = ARRAY[1, 'a', NULL, ARRAY[]] WHERE \"id\" = 1"},
     refused,
     refused},
    {"DEFAULT in an UPDATE, which SQLite lacks",
     [] { return updateRow(on("t"), byKey({{"id", EditValue::integer(1)}}), {{"a", EditValue::sqlDefault()}}); },
     {"UPDATE \"t\" SET \"a\" = DEFAULT WHERE \"id\" = 1"},
     {"UPDATE `t` SET `a` = DEFAULT WHERE `id` = 1"},
     refused},
    {"a delete by all columns with a NULL cell, and names holding quote characters",
     [] { return deleteRow(on("we\"ird`"), byAllColumns({{"a", EditValue::null()}, {"b`\"", EditValue::string("q")}})); },
     {"DELETE FROM \"we\"\"ird`\" WHERE \"a\" IS NULL AND \"b`\"\"\" = 'q'"},
     {"DELETE FROM `we\"ird``` WHERE `a` IS NULL AND `b``\"` = 'q'"},
     {"DELETE FROM \"we\"\"ird`\" WHERE \"a\" IS NULL AND \"b`\"\"\" = 'q'"}},
    {"create table with key list, UNIQUE except on key columns, CHECK",
     [] {
         ColumnDefinition id = columnDefinition("id", "integer", false);
         id.isPrimaryKey = true;
         id.isUnique = true;
         ColumnDefinition name = columnDefinition("name", "text", false, EditValue::string("x"));
         name.isUnique = true;
         ColumnDefinition qty = columnDefinition("qty", "integer");
         qty.checkConstraint = "qty > 0";
         return make<CreateTableEdit>(on("t", "s"), QList{id, name, qty}, QStringList{"id"}, false);
     },
     {"CREATE TABLE \"s\".\"t\" (\"id\" integer NOT NULL, \"name\" text NOT NULL DEFAULT 'x' UNIQUE, "
      "\"qty\" integer CHECK (qty > 0), PRIMARY KEY (\"id\"))"},
     {"CREATE TABLE `s`.`t` (`id` integer NOT NULL, `name` text NOT NULL DEFAULT 'x' UNIQUE, "
      "`qty` integer CHECK (qty > 0), PRIMARY KEY (`id`))"},
     {"CREATE TABLE \"s\".\"t\" (\"id\" integer NOT NULL, \"name\" text NOT NULL DEFAULT 'x' UNIQUE, "
      "\"qty\" integer CHECK (qty > 0), PRIMARY KEY (\"id\"))"}},
    {"create table if not exists with an empty key list",
     [] { return make<CreateTableEdit>(on("t"), QList{columnDefinition("a", "text")}, QStringList{}, true); },
     {"CREATE TABLE IF NOT EXISTS \"t\" (\"a\" text)"},
     {"CREATE TABLE IF NOT EXISTS `t` (`a` text)"},
     {"CREATE TABLE IF NOT EXISTS \"t\" (\"a\" text)"}},
    {"add a unique column, which SQLite cannot",
     [] {
         ColumnDefinition c = columnDefinition("c", "integer", false, EditValue::integer(0));
         c.isUnique = true;
         c.isPrimaryKey = true;
         c.checkConstraint = "c > 0";
         return make<AddColumnEdit>(on("t"), c);
     },
     {"ALTER TABLE \"t\" ADD COLUMN \"c\" integer NOT NULL DEFAULT 0 UNIQUE"},
     {"ALTER TABLE `t` ADD COLUMN `c` integer NOT NULL DEFAULT 0 UNIQUE"},
     refused},
    {"add a column with a default",
     [] { return make<AddColumnEdit>(on("t", "s"), columnDefinition("c", "text", true, EditValue::string("n/a"))); },
     {"ALTER TABLE \"s\".\"t\" ADD COLUMN \"c\" text DEFAULT 'n/a'"},
     {"ALTER TABLE `s`.`t` ADD COLUMN `c` text DEFAULT 'n/a'"},
     {"ALTER TABLE \"s\".\"t\" ADD COLUMN \"c\" text DEFAULT 'n/a'"}},
    {"drop a column with CASCADE",
     [] { return make<DropColumnEdit>(on("t"), QString("c"), true); },
     {"ALTER TABLE \"t\" DROP COLUMN \"c\" CASCADE"},
     {"ALTER TABLE `t` DROP COLUMN `c`"},
     refused},
    {"drop a column",
     [] { return make<DropColumnEdit>(on("t"), QString("c"), false); },
     {"ALTER TABLE \"t\" DROP COLUMN \"c\""},
     {"ALTER TABLE `t` DROP COLUMN `c`"},
     {"ALTER TABLE \"t\" DROP COLUMN \"c\""}},
    {"drop a table if it exists",
     [] { return make<DropTableEdit>(on("t", "s"), false, true); },
     {"DROP TABLE IF EXISTS \"s\".\"t\""},
     {"DROP TABLE IF EXISTS `s`.`t`"},
     {"DROP TABLE IF EXISTS \"s\".\"t\""}},
    {"drop a table with CASCADE",
     [] { return make<DropTableEdit>(on("t"), true, false); },
     {"DROP TABLE \"t\" CASCADE"},
     {"DROP TABLE `t` CASCADE"},
     refused},
    {"truncate",
     [] { return make<TruncateTableEdit>(on("t"), false, false); },
     {"TRUNCATE TABLE \"t\""},
     {"TRUNCATE TABLE `t`"},
     {"DELETE FROM \"t\""}},
    {"truncate restarting identity",
     [] { return make<TruncateTableEdit>(on("t"), true, false); },
     {"TRUNCATE TABLE \"t\" RESTART IDENTITY"},
     {"TRUNCATE TABLE `t`"},
     refused},
    {"truncate with CASCADE",
     [] { return make<TruncateTableEdit>(on("t"), true, true); },
     {"TRUNCATE TABLE \"t\" RESTART IDENTITY CASCADE"},
     refused,
     refused},
    {"rename a table of a schema",
     [] { return make<RenameTableEdit>(on("t", "s"), QString("u")); },
     {"ALTER TABLE \"s\".\"t\" RENAME TO \"u\""},
     {"ALTER TABLE `s`.`t` RENAME TO `s`.`u`"},
     {"ALTER TABLE \"s\".\"t\" RENAME TO \"u\""}},
    {"create an index keeping its algorithm; SQLite puts the schema on the index",
     [] { return make<CreateIndexEdit>(on("t", "main"), indexDefinition("ix", {"a", "b"}, false, "btree"), false); },
     {"CREATE INDEX \"ix\" ON \"main\".\"t\" USING btree (\"a\", \"b\")"},
     {"CREATE INDEX `ix` ON `main`.`t` (`a`, `b`) USING btree"},
     {"CREATE INDEX \"main\".\"ix\" ON \"t\" (\"a\", \"b\")"}},
    {"create a unique partial index if not exists",
     [] { return make<CreateIndexEdit>(on("t"), indexDefinition("ix", {"a"}, true, std::nullopt, "a > 0"), true); },
     {"CREATE UNIQUE INDEX IF NOT EXISTS \"ix\" ON \"t\" (\"a\") WHERE a > 0"},
     refused,
     {"CREATE UNIQUE INDEX IF NOT EXISTS \"ix\" ON \"t\" (\"a\") WHERE a > 0"}},
    {"create an index with an empty condition and another algorithm",
     [] { return make<CreateIndexEdit>(on("t"), indexDefinition("ix", {"a"}, false, "hash", ""), false); },
     {"CREATE INDEX \"ix\" ON \"t\" USING hash (\"a\")"},
     {"CREATE INDEX `ix` ON `t` (`a`) USING hash"},
     refused},
    {"drop an index",
     [] { return make<DropIndexEdit>(on("t", "s"), QString("ix"), false, true, loadedIndex("ix", {"a"})); },
     {"DROP INDEX IF EXISTS \"s\".\"ix\""},
     {"DROP INDEX `ix` ON `s`.`t`"},
     {"DROP INDEX IF EXISTS \"s\".\"ix\""}},
    {"drop an index without its description, with CASCADE",
     [] { return make<DropIndexEdit>(on("t"), QString("ix"), true, false, std::nullopt); },
     {"DROP INDEX \"ix\" CASCADE"},
     {"DROP INDEX `ix` ON `t`"},
     refused},
    {"drop the primary key",
     [] { return make<DropIndexEdit>(on("t"), QString("t_pkey"), true, true, loadedIndex("t_pkey", {"id"}, "btree", true)); },
     {"ALTER TABLE \"t\" DROP CONSTRAINT \"t_pkey\" CASCADE"},
     {"ALTER TABLE `t` DROP PRIMARY KEY"},
     refused},
    {"alter an index: rename, columns, uniqueness, algorithm",
     [] {
         return make<AlterIndexEdit>(on("t"), QString("ix"),
                                     QList{IndexAlteration::rename("ix2"), IndexAlteration::setColumns(" a,\tb ,,"),
                                           IndexAlteration::setUnique(true), IndexAlteration::setAlgorithm("HASH")},
                                     loadedIndex("ix", {"a"}));
     },
     {"DROP INDEX IF EXISTS \"ix\"", "CREATE UNIQUE INDEX \"ix2\" ON \"t\" USING HASH (\"a\", \"b\")"},
     {"ALTER TABLE `t` DROP INDEX `ix`, ADD UNIQUE INDEX `ix2` (`a`, `b`) USING HASH"},
     refused},
    {"alter an index to a BTREE partial index",
     [] {
         return make<AlterIndexEdit>(on("t", "main"), QString("ix"),
                                     QList{IndexAlteration::setAlgorithm("BTREE"), IndexAlteration::setCondition("a > 0")},
                                     loadedIndex("ix", {"a"}, "gin"));
     },
     {"DROP INDEX IF EXISTS \"main\".\"ix\"", "CREATE INDEX \"ix\" ON \"main\".\"t\" (\"a\") WHERE a > 0"},
     refused,
     {"DROP INDEX IF EXISTS \"main\".\"ix\"", "CREATE INDEX \"main\".\"ix\" ON \"t\" (\"a\") WHERE a > 0"}},
    {"alter the primary key",
     [] {
         return make<AlterIndexEdit>(on("t"), QString("t_pkey"), QList{IndexAlteration::setColumns("a, b")},
                                     loadedIndex("t_pkey", {"a"}, "btree", true));
     },
     {"ALTER TABLE \"t\" DROP CONSTRAINT \"t_pkey\"",
      "ALTER TABLE \"t\" ADD CONSTRAINT \"t_pkey\" PRIMARY KEY (\"a\", \"b\")"},
     {"ALTER TABLE `t` DROP PRIMARY KEY, ADD PRIMARY KEY (`a`, `b`)"},
     refused},
    {"a new name alone is a rename, which keeps what the index does not show; SQLite has none",
     [] { return make<AlterIndexEdit>(on("t", "s"), QString("ix"), QList{IndexAlteration::rename("ix2")}, loadedIndex("ix", {"a"})); },
     {"ALTER INDEX \"s\".\"ix\" RENAME TO \"ix2\""},
     {"ALTER TABLE `s`.`t` RENAME INDEX `ix` TO `ix2`"},
     {"DROP INDEX IF EXISTS \"s\".\"ix\"", "CREATE INDEX \"s\".\"ix2\" ON \"t\" (\"a\")"}},
    {"renaming the primary key renames its constraint; MySQL's is always PRIMARY",
     [] {
         return make<AlterIndexEdit>(on("t"), QString("t_pkey"), QList{IndexAlteration::rename("t_key")},
                                     loadedIndex("t_pkey", {"id"}, "btree", true));
     },
     {"ALTER INDEX \"t_pkey\" RENAME TO \"t_key\""},
     refused,
     refused},
    {"alter an index without its description",
     [] { return make<AlterIndexEdit>(on("t"), QString("ix"), QList{IndexAlteration::setUnique(true)}, std::nullopt); },
     {"-- Cannot alter index ix: original index info not available"},
     {"-- Cannot alter index ix: original index info not available"},
     {"-- Cannot alter index ix: original index info not available"}},
    {"alter a column: NOT NULL and a default",
     [] {
         return alterColumn(on("t"), "qty", {ColumnAlteration::setNullable(false), ColumnAlteration::setDefault(EditValue::integer(0))},
                            nullableInt("qty"));
     },
     {"ALTER TABLE \"t\" ALTER COLUMN \"qty\" SET NOT NULL", "ALTER TABLE \"t\" ALTER COLUMN \"qty\" SET DEFAULT 0"},
     {"ALTER TABLE `t` MODIFY COLUMN `qty` int NOT NULL DEFAULT 0"},
     refused},
    {"alter a column: statements after a rename use the new name",
     [] {
         return alterColumn(on("t"), "qty", {ColumnAlteration::rename("amount"), ColumnAlteration::setType("bigint"), ColumnAlteration::setNullable(true)},
                            nullableInt("qty"));
     },
     {"ALTER TABLE \"t\" RENAME COLUMN \"qty\" TO \"amount\"", "ALTER TABLE \"t\" ALTER COLUMN \"amount\" TYPE bigint",
      "ALTER TABLE \"t\" ALTER COLUMN \"amount\" DROP NOT NULL"},
     {"ALTER TABLE `t` RENAME COLUMN `qty` TO `amount`", "ALTER TABLE `t` MODIFY COLUMN `amount` bigint NULL"},
     refused},
    {"rename a column, which SQLite can",
     [] { return alterColumn(on("t", "main"), "qty", {ColumnAlteration::rename("amount")}); },
     {"ALTER TABLE \"main\".\"t\" RENAME COLUMN \"qty\" TO \"amount\""},
     {"ALTER TABLE `main`.`t` RENAME COLUMN `qty` TO `amount`"},
     {"ALTER TABLE \"main\".\"t\" RENAME COLUMN \"qty\" TO \"amount\""}},
    {"drop a default",
     [] { return alterColumn(on("t"), "qty", {ColumnAlteration::dropDefault()}); },
     {"ALTER TABLE \"t\" ALTER COLUMN \"qty\" DROP DEFAULT"},
     {"ALTER TABLE `t` ALTER COLUMN `qty` DROP DEFAULT"},
     refused},
    {"set and drop CHECK constraints by their conventional names",
     [] { return alterColumn(on("orders"), "qty", {ColumnAlteration::setCheck("qty > 0")}); },
     {"ALTER TABLE \"orders\" ADD CONSTRAINT \"orders_qty_check\" CHECK (qty > 0)"},
     {"ALTER TABLE `orders` ADD CONSTRAINT `orders_qty_check` CHECK (qty > 0)"},
     refused},
    {"drop a CHECK constraint of an edit without table",
     [] { return alterColumn(DatabaseEdit::Header::fresh(std::nullopt, std::nullopt), "qty", {ColumnAlteration::dropCheck()}); },
     {"ALTER TABLE \"\" DROP CONSTRAINT IF EXISTS \"table_qty_check\""},
     {"ALTER TABLE `` DROP CONSTRAINT IF EXISTS `table_qty_check`"},
     refused},
    {"set a foreign key",
     [] { return alterColumn(on("orders"), "user_id", {ColumnAlteration::setForeignKey("public.users(id)")}); },
     {"ALTER TABLE \"orders\" ADD CONSTRAINT \"orders_user_id_fkey\" FOREIGN KEY (\"user_id\") REFERENCES public.users(id)"},
     {"ALTER TABLE `orders` ADD CONSTRAINT `orders_user_id_fkey` FOREIGN KEY (`user_id`) REFERENCES public.users(id)"},
     refused},
    {"drop a foreign key",
     [] { return alterColumn(on("orders"), "user_id", {ColumnAlteration::dropForeignKey()}); },
     {"ALTER TABLE \"orders\" DROP CONSTRAINT IF EXISTS \"orders_user_id_fkey\""},
     {"ALTER TABLE `orders` DROP FOREIGN KEY IF EXISTS `orders_user_id_fkey`"},
     refused},
};

TEST(DatabaseEditExecutorTest, statementsOfEachKindPerDialect)
{
    for (const StatementCase& testCase : statementCases) {
        SCOPED_TRACE(testCase.name);
        const DatabaseEditPtr edit = testCase.edit();
        EXPECT_EQ(statementsOrRefusal(SqlDialect::postgres, edit), testCase.postgres) << "PostgreSQL";
        EXPECT_EQ(statementsOrRefusal(SqlDialect::mysql, edit), testCase.mysql) << "MySQL";
        EXPECT_EQ(statementsOrRefusal(SqlDialect::sqlite, edit), testCase.sqlite) << "SQLite";
    }
}

TEST(DatabaseEditExecutorTest, rowStatementsSayHowManyRowsTheyMustChange)
{
    const DatabaseEditExecutor executor(SqlDialect::postgres);
    auto checkOf = [&](const DatabaseEditPtr& edit) { return executor.buildSQL(edit).statements.value(0).rowCountCheck; };
    const RowIdentifier key = byKey({{"id", EditValue::integer(1)}});
    const RowIdentifier cells = byAllColumns({{"a", EditValue::integer(1)}, {"b", EditValue::null()}});

    EXPECT_EQ(checkOf(updateRow(on("t"), key, {{"a", EditValue::integer(2)}})), RowCountCheck::atLeastOne);
    EXPECT_EQ(checkOf(deleteRow(on("t"), key)), RowCountCheck::atLeastOne);
    // Found by all its cells, a row may have twins: exactly one must change.
    EXPECT_EQ(checkOf(updateRow(on("t"), cells, {{"a", EditValue::integer(2)}})), RowCountCheck::exactlyOne);
    EXPECT_EQ(checkOf(deleteRow(on("t"), cells)), RowCountCheck::exactlyOne);
    EXPECT_EQ(checkOf(insertRow(on("t"), {})), RowCountCheck::none);
    EXPECT_EQ(checkOf(make<TruncateTableEdit>(on("t"), false, false)), RowCountCheck::none);
}

TEST(DatabaseEditExecutorTest, aCommitPlanPutsStructureFirstAndFollowsItsRenames)
{
    const QList<DatabaseEditPtr> edits = {
        updateRow(on("t"), byKey({{"id", EditValue::integer(1)}}), {{"qty", EditValue::integer(5)}}),
        make<CreateIndexEdit>(on("t"), indexDefinition("ix", {"qty"}), false),
        deleteRow(on("t"), byKey({{"id", EditValue::integer(2)}})),
        make<RenameTableEdit>(on("t"), QString("u")),
        alterColumn(on("t"), "qty", {ColumnAlteration::rename("amount")}),
        make<AlterIndexEdit>(on("t"), QString("by_qty"), QList{IndexAlteration::setUnique(true)},
                             loadedIndex("by_qty", {"qty", "id"})),
        insertRow(on("t"), {{"qty", EditValue::integer(1)}}),
        make<RenameTableEdit>(on("t"), QString("v")),
        make<RenameTableEdit>(on("other"), QString("w")),
    };
    QStringList statements;
    QList<DatabaseEditPtr> order;
    for (const EditStatements& edit : DatabaseEditExecutor(SqlDialect::postgres).buildCommitPlan(edits)) {
        order.append(edit.edit);
        statements.append(edit.texts());
    }

    EXPECT_EQ(order, (QList{edits[1], edits[3], edits[4], edits[5], edits[7], edits[8], edits[0], edits[2], edits[6]}));
    EXPECT_EQ(statements, (QStringList{
                              "CREATE INDEX \"ix\" ON \"t\" (\"qty\")",
                              "ALTER TABLE \"t\" RENAME TO \"u\"",
                              "ALTER TABLE \"u\" RENAME COLUMN \"qty\" TO \"amount\"",
                              "DROP INDEX IF EXISTS \"by_qty\"",
                              "CREATE UNIQUE INDEX \"by_qty\" ON \"u\" (\"amount\", \"id\")",
                              "ALTER TABLE \"u\" RENAME TO \"v\"",
                              "ALTER TABLE \"other\" RENAME TO \"w\"",
                              "UPDATE \"v\" SET \"amount\" = 5 WHERE \"id\" = 1",
                              "DELETE FROM \"v\" WHERE \"id\" = 2",
                              "INSERT INTO \"v\" (\"amount\") VALUES (1)",
                          }));
}

TEST(DatabaseEditExecutorTest, constraintsReadAtCommitTimeAreDroppedByTheirOwnNames)
{
    EditCatalogue catalogue;
    catalogue.setConstraintNames("orders", "qty", {{"orders_qty_check", "qty positive"}, {"orders_qty_fkey"}});
    catalogue.setConstraintNames("orders", "note", {});
    const QList<DatabaseEditPtr> edits = {
        alterColumn(on("orders", "s"), "qty",
                    {ColumnAlteration::setCheck("qty > 1"), ColumnAlteration::setForeignKey("s.items(id)")}),
        // Nothing to drop: no statement at all.
        alterColumn(on("orders", "s"), "note", {ColumnAlteration::dropCheck(), ColumnAlteration::dropForeignKey()}),
    };
    auto statementsOn = [&](SqlDialect dialect) {
        QList<QStringList> texts;
        for (const EditStatements& edit : DatabaseEditExecutor(dialect).buildCommitPlan(edits, &catalogue))
            texts.append(edit.texts());
        return texts;
    };

    EXPECT_EQ(statementsOn(SqlDialect::postgres),
              (QList<QStringList>{{"ALTER TABLE \"s\".\"orders\" DROP CONSTRAINT \"orders_qty_check\"",
                                   "ALTER TABLE \"s\".\"orders\" DROP CONSTRAINT \"qty positive\"",
                                   "ALTER TABLE \"s\".\"orders\" ADD CONSTRAINT \"orders_qty_check\" CHECK (qty > 1)",
                                   "ALTER TABLE \"s\".\"orders\" DROP CONSTRAINT \"orders_qty_fkey\"",
                                   "ALTER TABLE \"s\".\"orders\" ADD CONSTRAINT \"orders_qty_fkey\" FOREIGN KEY (\"qty\") "
                                   "REFERENCES s.items(id)"},
                                  {}}));
    EXPECT_EQ(statementsOn(SqlDialect::mysql),
              (QList<QStringList>{{"ALTER TABLE `s`.`orders` DROP CONSTRAINT `orders_qty_check`",
                                   "ALTER TABLE `s`.`orders` DROP CONSTRAINT `qty positive`",
                                   "ALTER TABLE `s`.`orders` ADD CONSTRAINT `orders_qty_check` CHECK (qty > 1)",
                                   "ALTER TABLE `s`.`orders` DROP FOREIGN KEY `orders_qty_fkey`",
                                   "ALTER TABLE `s`.`orders` ADD CONSTRAINT `orders_qty_fkey` FOREIGN KEY (`qty`) "
                                   "REFERENCES s.items(id)"},
                                  {}}));
}

TEST(DatabaseEditExecutorTest, aRebuildThatWouldLoseWhatTheCatalogueReadIsRefused)
{
    EditCatalogue catalogue;
    catalogue.setRebuildLosses("t", "covering", {"INCLUDE columns", "comment"});
    catalogue.setRebuildLosses("t", "plain", {});
    auto outcome = [&](SqlDialect dialect, const DatabaseEditPtr& edit) -> QString {
        try {
            return DatabaseEditExecutor(dialect).buildCommitPlan({edit}, &catalogue).value(0).texts().join("; ");
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.errorCase(), DatabaseError::Case::unsupportedOperation);
            return error.description();
        }
    };
    const auto covering = [](QList<IndexAlteration> alterations) {
        return make<AlterIndexEdit>(on("t"), QString("covering"), std::move(alterations), loadedIndex("covering", {"a"}));
    };
    const QString refusal = "Unsupported operation: changing index \"covering\" would create it again without its "
                            "INCLUDE columns, comment";

    for (const SqlDialect dialect : {SqlDialect::postgres, SqlDialect::mysql, SqlDialect::sqlite}) {
        SCOPED_TRACE(static_cast<int>(dialect));
        EXPECT_EQ(outcome(dialect, covering({IndexAlteration::setUnique(true)})), refusal);
        EXPECT_EQ(outcome(dialect, covering({IndexAlteration::rename("c2"), IndexAlteration::setColumns("a, b")})), refusal);
    }
    // A rename keeps everything where the database has one; SQLite's is a rebuild.
    EXPECT_EQ(outcome(SqlDialect::postgres, covering({IndexAlteration::rename("c2")})),
              "ALTER INDEX \"covering\" RENAME TO \"c2\"");
    EXPECT_EQ(outcome(SqlDialect::mysql, covering({IndexAlteration::rename("c2")})), "ALTER TABLE `t` RENAME INDEX `covering` TO `c2`");
    EXPECT_EQ(outcome(SqlDialect::sqlite, covering({IndexAlteration::rename("c2")})), refusal);
    // Nothing to lose: rebuilt as before.
    EXPECT_EQ(outcome(SqlDialect::postgres, make<AlterIndexEdit>(on("t"), QString("plain"), QList{IndexAlteration::setUnique(true)}, loadedIndex("plain", {"a"}))),
              "DROP INDEX IF EXISTS \"plain\"; CREATE UNIQUE INDEX \"plain\" ON \"t\" (\"a\")");
}

TEST(DatabaseEditExecutorTest, mysqlWritesTheWholeColumnAsTheCatalogueHoldsIt)
{
    EditCatalogue catalogue;
    catalogue.setColumnDefinition("t", "c",
                                  {"varchar(40)", true, "'n/a'", "ON UPDATE current_timestamp()", "it's", "utf8mb4_bin", std::nullopt, false});
    catalogue.setColumnDefinition("t", "g", {"int(11)", true, std::nullopt, {}, {}, std::nullopt, std::nullopt, true});
    // MariaDB keeps this CHECK in the column's definition.
    catalogue.setColumnDefinition("t", "q", {"int(11)", false, std::nullopt, {}, {}, std::nullopt, "`q` > 0", false});
    catalogue.setConstraintNames("t", "q", {});
    auto statementsOf = [&](const DatabaseEditPtr& edit) -> QStringList {
        try {
            return DatabaseEditExecutor(SqlDialect::mysql).buildCommitPlan({edit}, &catalogue).value(0).texts();
        } catch (const DatabaseError&) {
            return refused;
        }
    };

    EXPECT_EQ(statementsOf(alterColumn(on("t"), "c", {ColumnAlteration::setNullable(false)})),
              QStringList{"ALTER TABLE `t` MODIFY COLUMN `c` varchar(40) COLLATE utf8mb4_bin NOT NULL DEFAULT 'n/a' "
                          "ON UPDATE current_timestamp() COMMENT 'it''s'"});
    // A new type takes the table's collation; a pending default rides along.
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "c", {ColumnAlteration::dropDefault(), ColumnAlteration::setType("text"), ColumnAlteration::rename("d")})),
              (QStringList{"ALTER TABLE `t` MODIFY COLUMN `c` text NULL ON UPDATE current_timestamp() COMMENT 'it''s'",
                           "ALTER TABLE `t` RENAME COLUMN `c` TO `d`"}));
    // Written again, a column keeps its own CHECK unless the edit changes it.
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "q", {ColumnAlteration::setNullable(true)})),
              QStringList{"ALTER TABLE `t` MODIFY COLUMN `q` int(11) NULL CHECK (`q` > 0)"});
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "q", {ColumnAlteration::setCheck("q > 1")})),
              (QStringList{"ALTER TABLE `t` MODIFY COLUMN `q` int(11) NOT NULL",
                           "ALTER TABLE `t` ADD CONSTRAINT `t_q_check` CHECK (q > 1)"}));
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "g", {ColumnAlteration::setType("bigint")})), refused);
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "missing", {ColumnAlteration::setType("bigint")})), refused);
    // Only a default: no need to write the column again.
    EXPECT_EQ(statementsOf(alterColumn(on("t"), "missing", {ColumnAlteration::setDefault(EditValue::string("a\\b"))})),
              QStringList{"ALTER TABLE `t` ALTER COLUMN `missing` SET DEFAULT 'a\\\\b'"});
}

}  // namespace
}  // namespace vorn
