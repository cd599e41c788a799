// Call sequences on an edit buffer and the pending edits they leave: kinds,
// alterations, order, and the step at which each remaining edit's id first
// appeared ("@2": made or last replaced by step 2).
#include "models/EditBuffer.h"

#include "EditDescription.h"
#include "TestColumns.h"
#include "support/TestEnvironment.h"

#include <QHash>
#include <functional>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::describe;
using Step = std::function<void(EditBuffer&)>;

// One scenario. Each step acts on the buffer the earlier steps left behind, and expected lists the
// final pending edits in queue order, so a change of position fails a case just as a change of
// content does.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    QStringList expected;
};

// Plays the steps on a new buffer and renders what is left. After each step it scans the pending
// edits and notes ids not met before, so an edit whose id is replaced gets the number of the
// replacing step, while one that keeps its id keeps its old number. Steps count from 0. An edit
// queued and removed within one step is never noticed.
QStringList run(const std::vector<Step>& steps)
{
    EditBuffer buffer;
    QHash<QUuid, int> firstSeen;
    for (int step = 0; step < int(steps.size()); ++step) {
        steps[size_t(step)](buffer);
        for (const DatabaseEditPtr& edit : buffer.pendingEdits()) {
            // Only the first sighting counts. Ids are not forgotten when their edit leaves the
            // buffer, so an id that is removed and queued again still reports its earliest step.
            if (!firstSeen.contains(edit->id))
                firstSeen.insert(edit->id, step);
        }
    }
    QStringList result;
    // The scan after the last step has already covered these edits, so the lookup finds a recorded
    // step and does not fall back to the default 0.
    for (const DatabaseEditPtr& edit : buffer.pendingEdits())
        result.append(describe(*edit) + " @" + QString::number(firstSeen.value(edit->id)));
    return result;
}

void runCases(const std::vector<SequenceCase>& cases)
{
    for (const SequenceCase& sequence : cases) {
        // Adds the case name to a failure message. As EXPECT_EQ does not abort the test, the
        // remaining cases still run after a mismatch.
        SCOPED_TRACE(sequence.name);
        EXPECT_EQ(run(sequence.steps), sequence.expected);
    }
}

// Column "a" as loaded: integer, nullable, no default, check or foreign key.
ColumnInfo loadedColumn()
{
    return test::column("a", "integer");
}

// Builds the loaded state that alterations are compared with. The arguments are, in order,
// default, check and foreign key; std::nullopt means the column has none, which is what decides
// whether a later drop cancels out or stays queued.
ColumnInfo loadedColumnWith(std::optional<QString> defaultValue, std::optional<QString> check,
                            std::optional<QString> foreignKey)
{
    ColumnInfo column = loadedColumn();
    column.defaultValue = std::move(defaultValue);
    column.checkConstraint = std::move(check);
    column.foreignKey = std::move(foreignKey);
    return column;
}

ColumnDefinition definition(const QString& name)
{
    ColumnDefinition column;
    column.name = name;
    column.type = "text";
    return column;
}

// Defers the call until run() plays the step. The capture must copy, because the arguments are
// often temporaries that are gone by then. The original is the column as loaded; std::nullopt
// plays a caller that does not supply it.
Step alter(const QString& table, const QString& column, const ColumnAlteration& alteration,
           const std::optional<ColumnInfo>& original)
{
    return [=](EditBuffer& buffer) { buffer.alterColumn(table, std::nullopt, column, alteration, original); };
}

// Leaving out the original means the plain loaded column, not an absent one. A case without an
// original has to pass std::nullopt explicitly.
Step alterA(const ColumnAlteration& alteration, const std::optional<ColumnInfo>& original = loadedColumn())
{
    return alter("t", "a", alteration, original);
}

// Puts an unrelated edit between alterations, which makes it visible whether a replaced edit keeps
// its place in the queue. The edit is built when the step runs, not when the case table is.
Step addColumnZ()
{
    return [](EditBuffer& buffer) {
        buffer.addColumn(
            std::make_shared<const AddColumnEdit>(DatabaseEdit::Header::fresh("t", std::nullopt), definition("z")));
    };
}

// An alteration first displaces an earlier one of its family, then is queued only if it differs
// from the original. For the rename case: step 0 leaves [rename(b)], step 2 leaves [rename(b),
// type(text)], and step 3 asks for the loaded name "a", so only type(text) remains. The edit gets
// a new id at step 3, hence "@3", yet stays ahead of the column added at step 1.
TEST(EditBufferSequenceTest, columnAlterationsCoalesce)
{
    // With a loaded default of "0", dropping the default is a real change and stays queued; on a
    // column without one the same drop cancels the pending set. Integer 0 and string "0" both
    // match this text and queue nothing.
    const ColumnInfo withDefault = loadedColumnWith("0", std::nullopt, std::nullopt);
    const ColumnInfo withCheck = loadedColumnWith(std::nullopt, "a > 0", std::nullopt);
    const ColumnInfo withForeignKey = loadedColumnWith(std::nullopt, std::nullopt, "public.users(id)");
    // Serves as a conflicting second original. Against it, setType("integer") would be a change;
    // against the integer column given first it is none, so only nullable(false) is left. The
    // edit's id is still replaced, hence "@1".
    ColumnInfo asText = loadedColumn();
    asText.type = "text";
    // In the case without an original, step 0 queues type(integer) unchecked. Step 1 brings the
    // original, and step 2, which passes none, is still compared with it, so nullable(true)
    // cancels nullable(false). The type stays although it equals the loaded one: alterations
    // already queued are not checked again when an original arrives.
    const std::vector<SequenceCase> cases = {
        {"a type that differs only in letter case queues nothing", {alterA(ColumnAlteration::setType("INTEGER"))}, {}},
        {"NOT NULL and back to nullable leaves nothing",
         {alterA(ColumnAlteration::setNullable(false)), alterA(ColumnAlteration::setNullable(true))},
         {}},
        {"renaming away and back keeps the type change in its place, with a new id",
         {alterA(ColumnAlteration::rename("b")), addColumnZ(), alterA(ColumnAlteration::setType("text")),
          alterA(ColumnAlteration::rename("a"))},
         {"alter t.a [type(text)] @3", "add column t.z @1"}},
        {"a second rename replaces the first and moves after the type change",
         {alterA(ColumnAlteration::rename("b")), alterA(ColumnAlteration::setType("text")),
          alterA(ColumnAlteration::rename("c"))},
         {"alter t.a [type(text), rename(c)] @2"}},
        {"set and then drop the default of a column that has one",
         {alterA(ColumnAlteration::setDefault(EditValue::string("x")), withDefault),
          alterA(ColumnAlteration::dropDefault(), withDefault)},
         {"alter t.a [dropDefault] @1"}},
        {"set and then drop the default of a column without one",
         {alterA(ColumnAlteration::setDefault(EditValue::string("x"))), alterA(ColumnAlteration::dropDefault())},
         {}},
        {"a default equal to the loaded one by display text queues nothing",
         {alterA(ColumnAlteration::setDefault(EditValue::integer(0)), withDefault),
          alterA(ColumnAlteration::setDefault(EditValue::string("0")), withDefault)},
         {}},
        {"a default family keeps its latest alteration, after the others",
         {alterA(ColumnAlteration::setDefault(EditValue::integer(1))), alterA(ColumnAlteration::setType("text")),
          alterA(ColumnAlteration::setDefault(EditValue::integer(2)))},
         {"alter t.a [type(text), default(2)] @2"}},
        {"an empty check on a column without one queues nothing", {alterA(ColumnAlteration::setCheck(""))}, {}},
        {"set and then drop the check of a column that has one",
         {alterA(ColumnAlteration::setCheck("a > 1"), withCheck), alterA(ColumnAlteration::dropCheck(), withCheck)},
         {"alter t.a [dropCheck] @1"}},
        {"a check set back to the loaded one",
         {alterA(ColumnAlteration::setCheck("a > 1"), withCheck),
          alterA(ColumnAlteration::setCheck("a > 0"), withCheck)},
         {}},
        {"foreign keys: dropped and restored, set, dropped where there is none",
         {alterA(ColumnAlteration::dropForeignKey(), withForeignKey),
          alterA(ColumnAlteration::setForeignKey("public.users(id)"), withForeignKey),
          alter("t", "b", ColumnAlteration::setForeignKey("public.users(id)"), test::column("b", "integer")),
          alter("t", "c", ColumnAlteration::dropForeignKey(), test::column("c", "integer"))},
         {"alter t.b [fk(public.users(id))] @2"}},
        {"without an original every alteration is queued; a later original is kept",
         {alterA(ColumnAlteration::setType("integer"), std::nullopt), alterA(ColumnAlteration::setNullable(false)),
          alterA(ColumnAlteration::setNullable(true), std::nullopt)},
         {"alter t.a [type(integer)] @2"}},
        {"the first original is never replaced",
         {alterA(ColumnAlteration::setNullable(false)), alterA(ColumnAlteration::setType("integer"), asText)},
         {"alter t.a [nullable(false)] @1"}},
        {"other columns and other tables get edits of their own",
         {alterA(ColumnAlteration::setType("text")), alter("t", "b", ColumnAlteration::setType("text"), std::nullopt),
          alter("u", "a", ColumnAlteration::setType("text"), std::nullopt),
          alterA(ColumnAlteration::setNullable(false))},
         {"alter t.a [type(text), nullable(false)] @3", "alter t.b [type(text)] @1", "alter u.a [type(text)] @2"}},
        {"removing a column's alterations leaves the others",
         {alterA(ColumnAlteration::setType("text")), alter("t", "b", ColumnAlteration::setType("text"), std::nullopt),
          [](EditBuffer& buffer) { buffer.removeColumnAlterations("a", "t"); },
          [](EditBuffer& buffer) { buffer.removeColumnAlterations("b", "u"); }},
         {"alter t.b [type(text)] @1"}},
    };
    runCases(cases);
}

// The unique flag keeps its default, and the case ending in setUnique(false) relies on that
// default being false: the call then matches the original and removes the pending unique(true).
IndexInfo loadedIndex(std::optional<QString> condition = std::nullopt)
{
    IndexInfo index;
    index.name = "idx";
    index.columns = {"a", "b"};
    index.indexType = "btree";
    index.condition = std::move(condition);
    return index;
}

// Works as alterA does for columns: the loaded index is the default original, and std::nullopt
// must be passed to test without one.
Step alterIndex(const IndexAlteration& alteration, const std::optional<IndexInfo>& original = loadedIndex())
{
    return [=](EditBuffer& buffer) { buffer.alterIndex("t", "public", "idx", alteration, original); };
}

// The comparisons are stricter than for columns. "BTREE" differs from "btree", while a column type
// ignores case. The loaded columns compare as "a, b", so "a,b" counts as a change. An empty
// condition differs from an absent one, whereas an empty check on a column equals no check.
TEST(EditBufferSequenceTest, indexAlterationsCoalesce)
{
    const std::vector<SequenceCase> cases = {
        {"the algorithm compares with letter case",
         {alterIndex(IndexAlteration::setAlgorithm("BTREE"))},
         {"alter index t.idx [algorithm(BTREE)] @0"}},
        {"the same algorithm queues nothing", {alterIndex(IndexAlteration::setAlgorithm("btree"))}, {}},
        {"columns compare as joined by a comma and a space",
         {alterIndex(IndexAlteration::setColumns("a,b"))},
         {"alter index t.idx [columns(a,b)] @0"}},
        {"columns set back to the loaded list",
         {alterIndex(IndexAlteration::setColumns("a,b")), alterIndex(IndexAlteration::setColumns("a, b"))},
         {}},
        {"no condition on an index without one queues nothing",
         {alterIndex(IndexAlteration::setCondition(std::nullopt))},
         {}},
        {"an empty condition is not the absent one",
         {alterIndex(IndexAlteration::setCondition(""))},
         {"alter index t.idx [condition()] @0"}},
        {"removing a condition and restoring it",
         {alterIndex(IndexAlteration::setCondition(std::nullopt), loadedIndex("a > 0")),
          alterIndex(IndexAlteration::setCondition("a > 0"), loadedIndex("a > 0"))},
         {}},
        {"renaming away and back keeps the other change",
         {alterIndex(IndexAlteration::rename("x")), alterIndex(IndexAlteration::setUnique(true)),
          alterIndex(IndexAlteration::rename("idx"))},
         {"alter index t.idx [unique(true)] @2"}},
        {"each kind is its own family",
         {alterIndex(IndexAlteration::setUnique(true)), alterIndex(IndexAlteration::setAlgorithm("gin")),
          alterIndex(IndexAlteration::setColumns("b")), alterIndex(IndexAlteration::setUnique(false))},
         {"alter index t.idx [algorithm(gin), columns(b)] @3"}},
        {"without an original everything is queued",
         {alterIndex(IndexAlteration::setAlgorithm("btree"), std::nullopt)},
         {"alter index t.idx [algorithm(btree)] @0"}},
        {"removing an index's alterations",
         {alterIndex(IndexAlteration::setUnique(true)),
          [](EditBuffer& buffer) { buffer.removeIndexAlterations("idx", "t"); }},
         {}},
    };
    runCases(cases);
}

// Queues an edit through the general addEdit. The caller names the edit type and passes the fields
// that follow the header, in the order of that type's constructor; they are copied into the step,
// and the header is made when the step runs.
template <class Edit, class... Fields>
Step add(const QString& table, Fields... fields)
{
    return [=](EditBuffer& buffer) {
        buffer.addEdit(std::make_shared<const Edit>(DatabaseEdit::Header::fresh(table, std::nullopt), fields...));
    };
}

TEST(EditBufferSequenceTest, tableEditsAndPendingDrops)
{
    // Both versions of the new table share this id. The second create is queued after the added
    // column, so it comes last, yet it prints "@0" because run() met the id at step 0.
    const QUuid tabId = QUuid::createUuid();
    // Returns the edit itself, not a step, so that one step can remove the old create and queue
    // the new one. The header is spelled out to set the id, which fresh() takes no argument for.
    const auto createTable = [tabId](const QString& name) {
        return std::make_shared<const CreateTableEdit>(
            DatabaseEdit::Header{tabId, QDateTime::currentDateTimeUtc(), name, std::nullopt},
            QList<ColumnDefinition>{definition("id")}, std::nullopt, false);
    };
    // The inner lambda copies the table name, since the reference parameter ends with the outer
    // call and the step runs later.
    const auto truncate = [](const QString& table) {
        return [=](EditBuffer& buffer) {
            buffer.truncateTable(std::make_shared<const TruncateTableEdit>(
                DatabaseEdit::Header::fresh(table, std::nullopt), false, false));
        };
    };
    const auto drop = [](const QString& table) {
        return [=](EditBuffer& buffer) {
            buffer.dropTable(
                std::make_shared<const DropTableEdit>(DatabaseEdit::Header::fresh(table, std::nullopt), false, true));
        };
    };
    // Some steps capture by reference, so they must run while tabId and createTable are alive;
    // runCases below does that. In the first case the drop removes the truncates of steps 0 and 2
    // but leaves the one on "u". The reverse order keeps both edits, so the sequence of calls
    // matters.
    const std::vector<SequenceCase> cases = {
        {"a drop replaces the table's pending truncates",
         {truncate("t"), truncate("u"), truncate("t"), drop("t")},
         {"truncate u @1", "drop t @3"}},
        {"a truncate after a drop stays", {drop("t"), truncate("t")}, {"drop t @0", "truncate t @1"}},
        {"the new-table tab replaces its create by id",
         {[&](EditBuffer& buffer) { buffer.createTable(createTable("draft")); }, addColumnZ(),
          [&](EditBuffer& buffer) {
              // The removal has to come first: both creates carry tabId, so a removal by id
              // afterwards could not tell the new one from the old.
              buffer.removeCreateTable(tabId);
              buffer.createTable(createTable("orders"));
          }},
         {"add column t.z @1", "create orders @0"}},
        {"removing a create by the id of another kind removes nothing",
         {[&](EditBuffer& buffer) {
              // A column drop carrying the same id as the create checks that removeCreateTable
              // looks at the kind of edit as well as its id.
              buffer.dropColumn(std::make_shared<const DropColumnEdit>(
                  DatabaseEdit::Header{tabId, QDateTime::currentDateTimeUtc(), "t", std::nullopt}, "c", false));
          },
          [&](EditBuffer& buffer) { buffer.removeCreateTable(tabId); }},
         {"drop column t.c @0"}},
        {"a column drop is taken back per table",
         {add<DropColumnEdit>("t", QString("c"), false), add<DropColumnEdit>("u", QString("c"), false),
          [](EditBuffer& buffer) { buffer.removeColumnDrop("c", "t"); }},
         {"drop column u.c @1"}},
        {"an index drop is taken back per table",
         {add<DropIndexEdit>("t", QString("i"), false, true, std::optional<IndexInfo>()),
          add<DropIndexEdit>("t", QString("j"), false, true, std::optional<IndexInfo>()),
          [](EditBuffer& buffer) { buffer.removeIndexDrop("i", "t"); }},
         {"drop index t.j @1"}},
        {"renames stay until removed for their table",
         {add<RenameTableEdit>("a", QString("b")), add<RenameTableEdit>("a", QString("c")),
          add<RenameTableEdit>("x", QString("y")), [](EditBuffer& buffer) { buffer.removePendingRename("x"); }},
         {"rename a to b @0", "rename a to c @1"}},
    };
    runCases(cases);
}

RowIdentifier row(qint64 id)
{
    return RowIdentifier({{"id", EditValue::integer(id)}}, RowIdentifier::IdentifierType::primaryKey);
}

// The value is queued as a string. Edits with the same table, row and identifier type are expected
// to merge into one update, which takes the place of the first and the id of the latest.
Step edit(qint64 id, const QString& column, const QString& value, const QString& table = "t")
{
    return [=](EditBuffer& buffer) {
        buffer.editCell(table, std::nullopt, row(id), column, EditValue::string(value), {});
    };
}

Step deleteRow(qint64 id)
{
    return [=](EditBuffer& buffer) { buffer.deleteRow("t", std::nullopt, row(id), {}); };
}

// A delete outlasts later calls on its row: after deleting row 1 twice, editing it and deleting it
// again, the delete from step 0 remains with its id and no update is left beside it.
TEST(EditBufferSequenceTest, rowEditsMerge)
{
    // Holds the same column and value as row(1) and differs only in identifier type. Both updates
    // therefore print as t{id=1}, and their staying apart shows that the type is part of a row's
    // identity.
    const RowIdentifier allColumns(row(1).columns(), RowIdentifier::IdentifierType::allColumns);
    // The id exists only once insertRow has run inside a step. The steps copy the pointer and so
    // share one QUuid; a plain QUuid captured by value would be fixed before the insert took
    // place.
    auto insertId = std::make_shared<QUuid>();
    // In the new-row case the schema is registered first, since insertRow is given no table. The
    // typed " 42 " ends up as 42. The insert stays at "@1" through both cell edits, unlike an
    // update, whose id changes with each merge.
    const std::vector<SequenceCase> cases = {
        {"the same cell twice: one update in the first one's place, with a new id",
         {edit(1, "v", "a"), edit(2, "v", "a"), edit(1, "v", "b")},
         {"update t{id=1} {v=b} @2", "update t{id=2} {v=a} @1"}},
        {"two cells of one row: one update", {edit(1, "v", "a"), edit(1, "w", "b")}, {"update t{id=1} {v=a, w=b} @1"}},
        {"the same row in two tables: two updates",
         {edit(1, "v", "a"), edit(1, "v", "a", "u")},
         {"update t{id=1} {v=a} @0", "update u{id=1} {v=a} @1"}},
        {"an identity by all columns never merges with a primary key",
         {edit(1, "v", "a"),
          [=](EditBuffer& buffer) { buffer.editCell("t", std::nullopt, allColumns, "v", EditValue::string("b"), {}); }},
         {"update t{id=1} {v=a} @0", "update t{id=1} {v=b} @1"}},
        {"a delete drops the row's update",
         {edit(1, "v", "a"), edit(2, "v", "a"), deleteRow(1)},
         {"update t{id=2} {v=a} @1", "delete t{id=1} @2"}},
        {"one delete per row", {deleteRow(1), deleteRow(1), edit(1, "v", "a"), deleteRow(1)}, {"delete t{id=1} @0"}},
        {"a new row keeps its id and place as it gets values",
         {[](EditBuffer& buffer) { buffer.registerTableSchema("t", {test::column("n", "integer")}); },
          [=](EditBuffer& buffer) { *insertId = buffer.insertRow(); }, edit(1, "v", "a"),
          [=](EditBuffer& buffer) { buffer.editNewRowCell(*insertId, "n", " 42 "); },
          [=](EditBuffer& buffer) { buffer.editNewRowCell(*insertId, "m", "NULL"); }},
         {"insert* t {m=NULL, n=42} @1", "update t{id=1} {v=a} @2"}},
    };
    runCases(cases);
}

}  // namespace
}  // namespace vorn
