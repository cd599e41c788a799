/*
 * Exercises EditBuffer, which keeps an ordered list of pending database edits beside a redo stack,
 * by calling it as a table view would and checking the edits, queries and signals that result.
 * Edits are shared pointers to const objects, so a merge appears as a new object in the list
 * instead of a changed one. Text values are typed by columns registered beforehand, and the calls
 * without a table name work on the table registered last, so registration has to come first in
 * tests that use them. Original cell values travel with the row edits and are remembered per
 * table, schema and row.
 */
#include "models/EditBuffer.h"

#include "EditDescription.h"
#include "TestColumns.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::column;
using test::describe;
using Header = DatabaseEdit::Header;

// The identifier holds a single integer key column named id, so two calls with the same number
// stand for the same row and let edits merge. It shows as {id=1} in the described edits.
RowIdentifier row(qint64 id)
{
    return RowIdentifier({{"id", EditValue::integer(id)}}, RowIdentifier::IdentifierType::primaryKey);
}

// The returned reference points into an edit kept alive by the buffer's shared pointer. A merge
// replaces that edit, so fetch it again after a further change to the same row instead of reusing
// an earlier reference.
template <class Edit>
const Edit& pendingAt(const EditBuffer& buffer, qsizetype index)
{
    const Edit* edit = buffer.pendingEdits().at(index)->as<Edit>();
    EXPECT_NE(edit, nullptr);
    return *edit;
}

// Two edits of the same cell leave one pending update that carries the newest value, while its
// original value stays the one recorded by the first call.
TEST(EditBufferTest, aMergedUpdateKeepsTheFirstOriginalValue)
{
    EditBuffer buffer;
    buffer.registerTableSchema("orders", {column("id", "integer", true), column("qty", "integer")});
    buffer.editCell("orders", std::nullopt, row(1), "qty", EditValue::integer(5), {{"id", "1"}, {"qty", "3"}});
    // Copying the shared pointer keeps the first edit alive after the merge has replaced it in the
    // buffer, so its id and timestamp can still be compared.
    const DatabaseEditPtr first = buffer.pendingEdits().first();
    // A later original row of the same row does not replace the recorded one.
    buffer.editCell("orders", std::nullopt, row(1), "qty", EditValue::integer(3), {{"id", "1"}, {"qty", "99"}});

    ASSERT_EQ(buffer.pendingEdits().size(), 1);
    const auto& update = pendingAt<UpdateRowEdit>(buffer, 0);
    EXPECT_NE(update.id, first->id);
    // Equality is allowed because both edits may be made within the same clock tick.
    EXPECT_GE(update.timestamp, first->timestamp);
    EXPECT_EQ(update.changes, (ColumnValues{{"qty", EditValue::integer(3)}}));
    // The loaded text is typed by the registered column type; setting the
    // cell back to it keeps the update.
    EXPECT_EQ(update.originalValues, (ColumnValues{{"qty", EditValue::integer(3)}}));
}

// Loaded cells are data, not typed input: the word NULL in a text cell stays a string. Compare the
// editing calls that take plain text, where the same word means a null value.
TEST(EditBufferTest, originalValuesAreTheLoadedCellsAsTheyAre)
{
    EditBuffer buffer;
    buffer.registerTableSchema("t", {column("id", "integer", true), column("note", "text"), column("n", "integer")});
    // The note cell contains four letters of text, whereas n has no value at all. A column absent
    // from this map, such as "missing" below, also gets null as its original value.
    const RowMap loaded = {{"id", "1"}, {"note", "NULL"}, {"n", std::nullopt}};
    buffer.editCell("t", std::nullopt, row(1), "note", EditValue::string("x"), loaded);
    buffer.editCell("t", std::nullopt, row(1), "n", EditValue::integer(1), loaded);
    buffer.editCell("t", std::nullopt, row(1), "missing", EditValue::integer(1), loaded);

    const auto& update = pendingAt<UpdateRowEdit>(buffer, 0);
    EXPECT_EQ(
        update.originalValues,
        (ColumnValues{{"note", EditValue::string("NULL")}, {"n", EditValue::null()}, {"missing", EditValue::null()}}));
}

// The same table and row edited with and without a schema merge into one update, yet the loaded
// rows are remembered separately. The merged edit takes the schema of the later call, here none.
TEST(EditBufferTest, originalRowsAreRecordedPerSchema)
{
    EditBuffer buffer;
    buffer.editCell("orders", QString("public"), row(1), "a", EditValue::string("new a"), {{"a", "a1"}, {"b", "b1"}});
    buffer.editCell("orders", std::nullopt, row(1), "b", EditValue::string("new b"), {{"a", "a2"}, {"b", "b2"}});

    ASSERT_EQ(buffer.pendingEdits().size(), 1);
    const auto& update = pendingAt<UpdateRowEdit>(buffer, 0);
    EXPECT_FALSE(update.schema.has_value());
    // The value of a comes from the row recorded under "public", and b from the row recorded
    // without a schema. With one shared record, b would have kept "b1".
    EXPECT_EQ(update.originalValues, (ColumnValues{{"a", EditValue::string("a1")}, {"b", EditValue::string("b2")}}));
}

// A second delete of the same row adds no edit but does replace the remembered row, unlike a
// second update. An update made afterwards follows the delete as a separate edit and takes its
// original value "2" from that record, not from the row passed to it.
TEST(EditBufferTest, aRepeatedDeleteReplacesTheRecordedOriginalRow)
{
    EditBuffer buffer;
    buffer.deleteRow("t", std::nullopt, row(1), {{"v", "1"}});
    buffer.deleteRow("t", std::nullopt, row(1), {{"v", "2"}});
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::string("3"), {{"v", "ignored"}});

    EXPECT_EQ(describe(buffer.pendingEdits()), (QStringList{"delete t{id=1}", "update t{id=1} {v=3}"}));
    EXPECT_EQ(pendingAt<UpdateRowEdit>(buffer, 1).originalValues, (ColumnValues{{"v", EditValue::string("2")}}));
}

// The overloads without a table name depend on a registered table. Before registration, edits and
// deletes add nothing, and afterwards they go to the newest table without a schema.
TEST(EditBufferTest, singleTableOperationsWorkOnTheTableRegisteredLast)
{
    EditBuffer buffer;
    buffer.editCell(row(1), "qty", "5", {});
    buffer.deleteRow(row(1), {});
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());
    // A caller gets a usable id even though no insert was recorded, so setting a cell with that id
    // must be harmless and leave the list empty.
    const QUuid unmatched = buffer.insertRow();
    EXPECT_FALSE(unmatched.isNull());
    buffer.editNewRowCell(unmatched, "qty", "5");
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());

    // This earlier table declares qty as text. If it were still the target, the " 5 " below would
    // not become the integer 5.
    buffer.registerTableSchema("other", {column("qty", "text")});
    buffer.registerTableSchema("orders", {column("id", "integer", true), column("qty", "integer")});
    // Plain text is interpreted by column type: surrounding blanks are dropped for the integer,
    // and the words null and Default are recognised in these spellings as a null and as the SQL
    // default. A column that was not registered keeps its text, so "42" stays a string.
    buffer.editCell(row(1), "qty", " 5 ", {});
    buffer.editCell(row(2), "qty", "null", {});
    buffer.editCell(row(3), "qty", "Default", {});
    buffer.editCell(row(4), "unknown", "42", {});
    buffer.deleteRow(row(5), {});

    ASSERT_EQ(buffer.pendingEdits().size(), 5);
    for (const DatabaseEditPtr& edit : buffer.pendingEdits()) {
        EXPECT_EQ(edit->table, std::optional<QString>("orders"));
        EXPECT_FALSE(edit->schema.has_value());
    }
    EXPECT_EQ(pendingAt<UpdateRowEdit>(buffer, 0).changes.value("qty"), EditValue::integer(5));
    EXPECT_EQ(pendingAt<UpdateRowEdit>(buffer, 1).changes.value("qty"), EditValue::null());
    EXPECT_EQ(pendingAt<UpdateRowEdit>(buffer, 2).changes.value("qty"), EditValue::sqlDefault());
    EXPECT_EQ(pendingAt<UpdateRowEdit>(buffer, 3).changes.value("unknown"), EditValue::string("42"));
    EXPECT_EQ(buffer.getPrimaryKeyColumns("orders").size(), 1);
    EXPECT_EQ(buffer.legacyTableName(), std::optional<QString>("orders"));
}

// Values of a new row are typed by the table stored in its insert edit, not by the table
// registered last. Otherwise n would become the string "42", since "words" declares it as text.
TEST(EditBufferTest, aNewRowIsTypedByTheColumnsOfItsOwnTable)
{
    EditBuffer buffer;
    buffer.registerTableSchema("numbers", {column("n", "integer"), column("flag", "boolean")});
    const QUuid rowId = buffer.insertRow();
    // Another tab loads a page of another table before the value arrives.
    buffer.registerTableSchema("words", {column("n", "text")});
    buffer.editNewRowCell(rowId, "n", "42");
    buffer.editNewRowCell(rowId, "flag", " yes ");
    buffer.editNewRowCell(rowId, "note", "42");
    buffer.editNewRowCell(rowId, "gone", "NULL");

    ASSERT_EQ(buffer.pendingEdits().size(), 1);
    // Setting a value turns the plain insert into the kind that carries values, but the id stays
    // the same. That differs from a merged update, and it matters because the caller keeps using
    // the id from insertRow for the next cells.
    const auto& insert = pendingAt<InsertRowEditWithID>(buffer, 0);
    EXPECT_EQ(insert.id, rowId);
    EXPECT_EQ(insert.table, std::optional<QString>("numbers"));
    // The column "note" is not registered for "numbers", so its digits stay text, while NULL
    // becomes a null value even for the unregistered column "gone".
    EXPECT_EQ(insert.columns,
              (ColumnValues{{"n", EditValue::integer(42)},
                            {"flag", EditValue::boolean(true)},
                            {"note", EditValue::string("42")},
                            {"gone", EditValue::null()}}));

    // An insert added by the table tab itself keeps its schema.
    const auto added = std::make_shared<const InsertRowEdit>(Header::fresh("numbers", "sales"), ColumnValues());
    buffer.addEdit(added);
    buffer.editNewRowCell(added->id, "n", "7");
    // The conversion to an insert with values must carry the schema over, and the edit keeps its
    // own place behind the first insert.
    EXPECT_EQ(pendingAt<InsertRowEditWithID>(buffer, 1).schema, std::optional<QString>("sales"));

    // An id of another kind of edit is left alone.
    const auto drop = std::make_shared<const DropColumnEdit>(Header::fresh("numbers", std::nullopt), "n", false);
    buffer.addEdit(drop);
    buffer.editNewRowCell(drop->id, "n", "1");
    // This compares pointers, so it also proves that the drop was not replaced by an equal copy.
    EXPECT_EQ(buffer.pendingEdits().last(), drop);
}

// One maker per kind, each adding one edit.
std::vector<std::pair<const char*, std::function<void(EditBuffer&)>>> oneEditOfEachKind()
{
    // The makers are returned and run later, so those that need this lambda capture it by value.
    // Calling it inside a maker creates the header when the edit is made.
    const auto fresh = [] { return Header::fresh("t", std::nullopt); };
    // The order must follow the numeric values of DatabaseEdit::Kind, because the test that walks
    // this list compares each position with the kind of the edit made there.
    return {
        {"insert", [](EditBuffer& b) { b.insertRow(); }},
        {"insert with values",
         [=](EditBuffer& b) { b.addEdit(std::make_shared<const InsertRowEditWithID>(fresh(), ColumnValues())); }},
        {"update", [](EditBuffer& b) { b.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {}); }},
        {"delete", [](EditBuffer& b) { b.deleteRow("t", std::nullopt, row(1), {}); }},
        {"create table",
         [=](EditBuffer& b) {
             b.createTable(
                 std::make_shared<const CreateTableEdit>(fresh(), QList<ColumnDefinition>(), std::nullopt, false));
         }},
        {"drop table",
         [=](EditBuffer& b) { b.dropTable(std::make_shared<const DropTableEdit>(fresh(), false, true)); }},
        {"truncate",
         [=](EditBuffer& b) { b.truncateTable(std::make_shared<const TruncateTableEdit>(fresh(), false, false)); }},
        {"add column",
         [=](EditBuffer& b) { b.addColumn(std::make_shared<const AddColumnEdit>(fresh(), ColumnDefinition())); }},
        {"drop column",
         [=](EditBuffer& b) { b.dropColumn(std::make_shared<const DropColumnEdit>(fresh(), "c", false)); }},
        {"alter column",
         [](EditBuffer& b) { b.alterColumn("t", std::nullopt, "c", ColumnAlteration::dropCheck(), std::nullopt); }},
        {"create index",
         [=](EditBuffer& b) {
             b.createIndex(std::make_shared<const CreateIndexEdit>(fresh(), IndexDefinition(), false));
         }},
        {"drop index",
         [=](EditBuffer& b) {
             b.dropIndex(std::make_shared<const DropIndexEdit>(fresh(), "i", false, true, std::nullopt));
         }},
        {"alter index",
         [](EditBuffer& b) { b.alterIndex("t", std::nullopt, "i", IndexAlteration::setUnique(true), std::nullopt); }},
        {"rename table", [=](EditBuffer& b) { b.renameTable(std::make_shared<const RenameTableEdit>(fresh(), "u")); }},
    };
}

// For each kind, undo must move the very same edit object to the redo stack, and a further undo on
// an empty list must do nothing.
TEST(EditBufferTest, everyKindIsUndoneOntoTheRedoStack)
{
    // Positions match the makers: the first four are the row edits, the other ten count as DDL,
    // truncate at position 6 among them.
    const std::vector<bool> expectedDDL = {false, false, false, false, true, true, true, true, true, true, true, true, true, true};
    const auto makers = oneEditOfEachKind();
    // A kind added without a maker stops the test here, before the loop compares positions with
    // kinds.
    ASSERT_EQ(makers.size(), size_t(DatabaseEdit::kindCount));
    for (size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(makers[i].first);
        EditBuffer buffer;
        // The table needs no columns, but it has to be registered for the insertRow maker to add
        // an edit.
        buffer.registerTableSchema("t", {});
        // Row 9 is different from row 1 used by the makers, so their update and delete add a
        // second edit instead of merging with this one.
        buffer.editCell("t", std::nullopt, row(9), "v", EditValue::integer(1), {});
        makers[i].second(buffer);
        ASSERT_EQ(buffer.pendingEdits().size(), 2);
        const DatabaseEditPtr made = buffer.pendingEdits().last();
        EXPECT_EQ(int(made->kind()), int(i));
        EXPECT_EQ(made->isDDL(), expectedDDL[i]);

        buffer.undo();
        EXPECT_EQ(buffer.pendingEdits().size(), 1);
        EXPECT_EQ(buffer.redoStack(), QList<DatabaseEditPtr>{made});
        buffer.undo();
        // The list is already empty at this third undo. The redo stack therefore holds two edits,
        // with the one undone first at the front and the one undone last at the end.
        buffer.undo();
        EXPECT_TRUE(buffer.pendingEdits().isEmpty());
        ASSERT_EQ(buffer.redoStack().size(), 2);
        EXPECT_EQ(buffer.redoStack().first(), made);
        EXPECT_EQ(buffer.redoStack().last()->kind(), DatabaseEdit::Kind::updateRow);
    }
}

// The third call merges into the update of row 1 without moving it to the end. Undo works by
// position, so it takes the update of row 2 although row 1 was touched more recently.
TEST(EditBufferTest, undoTakesTheLastEditNotTheLatestTouched)
{
    EditBuffer buffer;
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {});
    buffer.editCell("t", std::nullopt, row(2), "v", EditValue::integer(1), {});
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(2), {});
    buffer.undo();
    EXPECT_EQ(describe(buffer.pendingEdits()), QStringList{"update t{id=1} {v=2}"});
    EXPECT_EQ(describe(buffer.redoStack()), QStringList{"update t{id=2} {v=1}"});
}

// New edits, effective alterations and clear empty the redo stack. Merged row edits, values of new
// rows, removals, clearing by table and committing leave it alone. The last element of each case
// says whether the stack must end up empty.
TEST(EditBufferTest, whatEmptiesTheRedoStack)
{
    const auto fresh = [] { return Header::fresh("t", std::nullopt); };
    // This is the index as it exists in the database. Setting the algorithm to "btree" again
    // matches it and so takes back the "gin" change made in the setup.
    const IndexInfo index{QUuid::createUuid(), "i", {"a"}, false, false, "btree", std::nullopt, std::nullopt, std::nullopt, 0};
    const std::vector<std::tuple<const char*, std::function<void(EditBuffer&)>, bool>> cases = {
        {"a new edit", [](EditBuffer& b) { b.insertRow(); }, true},
        {"a new update", [](EditBuffer& b) { b.editCell("t", std::nullopt, row(7), "v", EditValue::null(), {}); },
         true},
        {"a new delete", [](EditBuffer& b) { b.deleteRow("t", std::nullopt, row(7), {}); }, true},
        {"a drop of the table",
         [=](EditBuffer& b) { b.dropTable(std::make_shared<const DropTableEdit>(fresh(), false, true)); }, true},
        {"a column alteration that adds an edit",
         [](EditBuffer& b) { b.alterColumn("t", std::nullopt, "c", ColumnAlteration::dropCheck(), std::nullopt); },
         true},
        {"a column alteration that rewrites an edit",
         [](EditBuffer& b) { b.alterColumn("t", std::nullopt, "a", ColumnAlteration::setType("text"), std::nullopt); },
         true},
        {"a column alteration that takes the last change back",
         [](EditBuffer& b) {
             // The setup made column a not nullable. Going back to nullable takes that change
             // back, which still counts as a change and empties the redo stack.
             b.alterColumn("t", std::nullopt, "a", ColumnAlteration::setNullable(true), column("a", "int"));
         },
         true},
        {"an index alteration that rewrites an edit",
         [](EditBuffer& b) { b.alterIndex("t", std::nullopt, "i", IndexAlteration::setUnique(true), std::nullopt); },
         true},
        {"an index alteration that takes the last change back",
         [=](EditBuffer& b) { b.alterIndex("t", std::nullopt, "i", IndexAlteration::setAlgorithm("btree"), index); },
         true},
        {"clear", [](EditBuffer& b) { b.clear(); }, true},
        {"an alteration that changes nothing",
         [](EditBuffer& b) {
             // Type names are compared without regard to case, so INT on an int column is no
             // alteration. Column z has no pending alteration either, and so nothing happens to
             // the redo stack.
             b.alterColumn("t", std::nullopt, "z", ColumnAlteration::setType("INT"), column("z", "int"));
         },
         false},
        {"a merged update", [](EditBuffer& b) { b.editCell("t", std::nullopt, row(1), "v", EditValue::null(), {}); },
         false},
        {"a repeated delete", [](EditBuffer& b) { b.deleteRow("t", std::nullopt, row(2), {}); }, false},
        {"a value of a new row", [](EditBuffer& b) { b.editNewRowCell(b.pendingEdits().first()->id, "v", "1"); },
         false},
        {"removals",
         [](EditBuffer& b) {
             // Some of these calls hit edits from the setup, such as the alterations of a and i,
             // and others find nothing, such as the rename, which has already been undone. Neither
             // outcome may touch the redo stack.
             b.removeColumnDrop("c", "t");
             b.removeIndexDrop("i", "t");
             b.removeColumnAlterations("a", "t");
             b.removeIndexAlterations("i", "t");
             b.removePendingRename("t");
             b.removeCreateTable(QUuid::createUuid());
             b.removeEdits({b.pendingEdits().first()->id});
         },
         false},
        {"clearing a table", [](EditBuffer& b) { b.clearChangesForTable("t"); }, false},
        {"clearing a table's row edits", [](EditBuffer& b) { b.clearRowEditsForTable("t"); }, false},
        {"committing", [](EditBuffer& b) { b.markAsCommitted(); }, false},
    };
    for (const auto& [name, operation, empties] : cases) {
        SCOPED_TRACE(name);
        EditBuffer buffer;
        buffer.registerTableSchema("t", {});
        // The insert comes first because some operations fetch it through first(). The rename
        // comes last so that the undo puts exactly that edit on the redo stack, leaving the other
        // five pending for the operations to meet.
        buffer.insertRow();
        buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {});
        buffer.deleteRow("t", std::nullopt, row(2), {});
        buffer.alterColumn("t", std::nullopt, "a", ColumnAlteration::setNullable(false), column("a", "int"));
        buffer.alterIndex("t", std::nullopt, "i", IndexAlteration::setAlgorithm("gin"), index);
        buffer.addEdit(std::make_shared<const RenameTableEdit>(fresh(), "u"));
        buffer.undo();
        ASSERT_EQ(buffer.redoStack().size(), 1);
        // The spy starts after the setup, so it counts just the signals of the operation under
        // test: one if the stack was emptied, none if it was kept.
        QSignalSpy redoChanges(&buffer, &EditBuffer::redoStackChanged);
        operation(buffer);
        EXPECT_EQ(buffer.redoStack().isEmpty(), empties);
        EXPECT_EQ(redoChanges.count(), empties ? 1 : 0);
    }
}

// Tables are counted once by exact name, so "A" and "a" are two. An edit without a table adds to
// the changes but not to the tables, and the part about tables is left out when no edit names one.
TEST(EditBufferTest, summaries)
{
    const auto edit = [](const std::optional<QString>& table) {
        return std::make_shared<const TruncateTableEdit>(Header::fresh(table, std::nullopt), false, false);
    };
    const std::vector<std::pair<std::vector<std::optional<QString>>, QString>> cases = {
        {{}, "No changes"},
        {{"a"}, "1 change in 1 table"},
        {{"a", "a"}, "2 changes in 1 table"},
        {{"a", "b", "a"}, "3 changes in 2 tables"},
        {{std::nullopt}, "1 change"},
        {{std::nullopt, std::nullopt}, "2 changes"},
        {{std::nullopt, "a"}, "2 changes in 1 table"},
        {{"A", "a"}, "2 changes in 2 tables"},
    };
    for (const auto& [tables, summary] : cases) {
        EditBuffer buffer;
        for (const std::optional<QString>& table : tables)
            buffer.addEdit(edit(table));
        EXPECT_EQ(buffer.changeSummary(), summary);
        EXPECT_EQ(buffer.changeCount(), int(tables.size()));
        EXPECT_EQ(buffer.hasChanges(), !tables.empty());
    }
}

// Queries by table look at the name alone and respect its case. Drops are matched by table as
// well, so a column dropped from t is not reported for u.
TEST(EditBufferTest, tableQueries)
{
    EditBuffer buffer;
    buffer.addEdit(std::make_shared<const TruncateTableEdit>(Header::fresh("t", std::nullopt), false, false));
    buffer.addEdit(std::make_shared<const DropTableEdit>(Header::fresh("u", std::nullopt), false, true));
    buffer.addEdit(std::make_shared<const DropColumnEdit>(Header::fresh("t", std::nullopt), "c", false));
    buffer.addEdit(
        std::make_shared<const DropIndexEdit>(Header::fresh("u", std::nullopt), "i", false, true, std::nullopt));
    buffer.addEdit(std::make_shared<const RenameTableEdit>(Header::fresh("a", std::nullopt), "b"));
    buffer.addEdit(std::make_shared<const RenameTableEdit>(Header::fresh("a", std::nullopt), "c"));
    buffer.addEdit(std::make_shared<const RenameTableEdit>(Header::fresh(std::nullopt, std::nullopt), "x"));

    EXPECT_TRUE(buffer.hasEditsForTable("t"));
    EXPECT_FALSE(buffer.hasEditsForTable("T"));
    EXPECT_TRUE(buffer.isTablePendingTruncate("t"));
    EXPECT_FALSE(buffer.isTablePendingTruncate("u"));
    EXPECT_TRUE(buffer.isTablePendingDrop("u"));
    EXPECT_FALSE(buffer.isTablePendingDrop("t"));
    EXPECT_TRUE(buffer.isColumnPendingDrop("c", "t"));
    EXPECT_FALSE(buffer.isColumnPendingDrop("c", "u"));
    EXPECT_EQ(buffer.getPendingColumnDrops("t"), QSet<QString>{"c"});
    EXPECT_TRUE(buffer.isIndexPendingDrop("i", "u"));
    EXPECT_FALSE(buffer.isIndexPendingDrop("i", "t"));
    EXPECT_EQ(buffer.getPendingIndexDrops("u"), QSet<QString>{"i"});
    EXPECT_TRUE(buffer.getPendingIndexDrops("t").isEmpty());
    EXPECT_TRUE(buffer.getPendingColumnAlterations("t").isEmpty());
    // Of two renames of the same table the later one wins, so a maps to c and not to b. The rename
    // without a table has no key and is left out.
    EXPECT_EQ(buffer.getAllPendingRenames(), (QHash<QString, QString>{{"a", "c"}}));
    EXPECT_EQ(buffer.getPendingRenames("a"), std::optional<QString>("c"));
    EXPECT_FALSE(buffer.getPendingRenames("t").has_value());

    buffer.alterColumn("t", QString("public"), "a", ColumnAlteration::setType("text"), std::nullopt);
    buffer.alterColumn("t", QString("public"), "b", ColumnAlteration::dropDefault(), std::nullopt);
    // Both alterations were made in the schema "public", yet the lookup by table name finds them,
    // grouped by column.
    const auto alterations = buffer.getPendingColumnAlterations("t");
    EXPECT_EQ(alterations.size(), 2);
    EXPECT_EQ(alterations.value("a"), QList<ColumnAlteration>{ColumnAlteration::setType("text")});
    EXPECT_EQ(buffer.pendingEdits().last()->schema, std::optional<QString>("public"));
}

// Clearing by table matches the name in whatever schema and leaves the remaining edits in their
// order. One call removes every edit of the table, the other just its inserts, updates and
// deletes.
TEST(EditBufferTest, clearingATableKeepsOtherTablesAndEditsWithoutTable)
{
    // Edits of t, of u and without a table are interleaved, so a removal that stops early or takes
    // a neighbour shows in the result. The insertRow call lands in t because that table is
    // registered here.
    const auto fill = [](EditBuffer& buffer) {
        buffer.registerTableSchema("t", {column("id", "integer", true)});
        buffer.editCell("t", QString("s"), row(1), "v", EditValue::integer(1), {{"v", "old"}});
        buffer.insertRow();
        buffer.addEdit(std::make_shared<const DropColumnEdit>(Header::fresh("t", std::nullopt), "c", false));
        buffer.deleteRow("t", std::nullopt, row(2), {});
        buffer.addEdit(std::make_shared<const TruncateTableEdit>(Header::fresh("u", std::nullopt), false, false));
        buffer.editCell("u", std::nullopt, row(1), "v", EditValue::integer(1), {});
        buffer.addEdit(std::make_shared<const RenameTableEdit>(Header::fresh(std::nullopt, std::nullopt), "x"));
        buffer.addEdit(std::make_shared<const RenameTableEdit>(Header::fresh("t", std::nullopt), "t2"));
    };

    EditBuffer all;
    fill(all);
    all.clearChangesForTable("t");
    EXPECT_EQ(describe(all.pendingEdits()), (QStringList{"truncate u", "update u{id=1} {v=1}", "rename - to x"}));

    EditBuffer rows;
    fill(rows);
    rows.clearRowEditsForTable("t");
    EXPECT_EQ(
        describe(rows.pendingEdits()),
        (QStringList{"drop column t.c", "truncate u", "update u{id=1} {v=1}", "rename - to x", "rename t to t2"}));
    // The table's original rows are forgotten, also those recorded with a schema.
    rows.editCell("t", QString("s"), row(1), "v", EditValue::integer(2), {{"v", "reloaded"}});
    // The setup recorded "old" for this row under schema s. Seeing "reloaded" proves that the
    // record was dropped together with the row edits.
    EXPECT_EQ(rows.pendingEdits().last()->as<UpdateRowEdit>()->originalValues.value("v"),
              EditValue::string("reloaded"));
}

// After a commit, edits are removed by id, so work done while the commit was running survives. A
// merge counts as such work because it gives the edit a new id.
TEST(EditBufferTest, removeEditsRemovesExactlyThoseIds)
{
    EditBuffer buffer;
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {});
    buffer.editCell("t", std::nullopt, row(2), "v", EditValue::integer(1), {});
    buffer.addEdit(std::make_shared<const DropColumnEdit>(Header::fresh("t", std::nullopt), "c", false));
    QSet<QUuid> committed;
    for (const DatabaseEditPtr& edit : buffer.pendingEdits())
        committed.insert(edit->id);
    // An id that matches no pending edit must simply be ignored.
    committed.insert(QUuid::createUuid());

    // Edits made while the commit ran: a new one, and a merge that replaced
    // a committed edit by one with a new id.
    buffer.editCell("t", std::nullopt, row(3), "v", EditValue::integer(1), {});
    buffer.editCell("t", std::nullopt, row(1), "w", EditValue::integer(1), {});
    buffer.removeEdits(committed);

    // Row 2 and the column drop are gone. The update of row 1 stays with both values, including
    // the v that was in the committed set, and keeps its place ahead of row 3.
    EXPECT_EQ(describe(buffer.pendingEdits()), (QStringList{"update t{id=1} {v=1, w=1}", "update t{id=3} {v=1}"}));
}

// Marking as committed is a separate step from clearing: the edits remain countable and visible to
// queries until clearIfCommitted runs, and that call does nothing before the mark is set.
TEST(EditBufferTest, committedEditsStayUntilCleared)
{
    EditBuffer buffer;
    buffer.registerTableSchema("t", {});
    buffer.insertRow();
    buffer.clearIfCommitted();
    EXPECT_EQ(buffer.changeCount(), 1);

    buffer.markAsCommitted();
    EXPECT_TRUE(buffer.isCommitted());
    EXPECT_TRUE(buffer.hasEditsForTable("t"));
    EXPECT_EQ(buffer.changeSummary(), "1 change in 1 table");

    // The undo moves the insert to the redo stack but leaves the committed mark in place. That is
    // why the following call still clears, and why the redo stack is empty afterwards too.
    buffer.undo();
    buffer.clearIfCommitted();
    EXPECT_FALSE(buffer.isCommitted());
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());
    EXPECT_TRUE(buffer.redoStack().isEmpty());
    // The registered table survives clearing.
    buffer.insertRow();
    EXPECT_EQ(describe(buffer.pendingEdits()), QStringList{"insert t {}"});
}

// Observers read the buffer inside the signal, so the list must already be in its new state by
// then. Calls that change nothing must stay silent.
TEST(EditBufferTest, signalsComeAfterTheChangeAndOnlyForAChange)
{
    EditBuffer buffer;
    QList<qsizetype> sizesSeen;
    QObject::connect(&buffer, &EditBuffer::pendingEditsChanged,
                     [&] { sizesSeen.append(buffer.pendingEdits().size()); });
    QSignalSpy pending(&buffer, &EditBuffer::pendingEditsChanged);
    QSignalSpy redo(&buffer, &EditBuffer::redoStackChanged);
    QSignalSpy committed(&buffer, &EditBuffer::isCommittedChanged);
    QSignalSpy changed(&buffer, &EditBuffer::changed);

    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {});
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(2), {});
    buffer.deleteRow("t", std::nullopt, row(1), {});
    // A size of 0 in first place would mean that the signal came too early. The size stays 1
    // because the second call merges and the delete takes the place of the update.
    EXPECT_EQ(sizesSeen, (QList<qsizetype>{1, 1, 1}));
    EXPECT_EQ(pending.count(), 3);

    buffer.removeColumnDrop("c", "t");
    buffer.clearChangesForTable("nothing");
    buffer.removeEdits({QUuid::createUuid()});
    buffer.undo();
    buffer.undo();
    // The three removals match nothing and the second undo finds an empty list, so just the first
    // undo adds a signal to the three before it.
    EXPECT_EQ(pending.count(), 4);
    EXPECT_EQ(redo.count(), 1);

    buffer.markAsCommitted();
    buffer.markAsCommitted();
    EXPECT_EQ(committed.count(), 1);
    buffer.clear();
    EXPECT_EQ(committed.count(), 2);
    EXPECT_EQ(redo.count(), 2);
    // Clear resets the committed mark and empties the redo stack, but the pending list was already
    // empty, so its count stays at 4.
    EXPECT_EQ(pending.count(), 4);
    // The changed signal comes once per effective operation, even if several specific signals go
    // with it: three row edits, one undo, one commit mark and one clear make 6.
    EXPECT_EQ(changed.count(), 6);
}

// The buffer must have finished its own update before it emits, because the handler removes and
// adds edits while the outer editCell is still running.
TEST(EditBufferTest, anObserverMayCallBackIntoTheBuffer)
{
    EditBuffer buffer;
    // Like the table tab's mirror: every change rebuilds the table's row edits.
    int rebuilds = 0;
    QObject::connect(&buffer, &EditBuffer::pendingEditsChanged, [&] {
        // The handler's own calls emit the same signal again. Letting just the first run through
        // keeps it from recursing without end.
        if (rebuilds++ > 0)
            return;
        buffer.clearRowEditsForTable("t");
        buffer.editCell("t", std::nullopt, row(2), "v", EditValue::integer(2), {});
    });
    buffer.editCell("t", std::nullopt, row(1), "v", EditValue::integer(1), {});
    // The update of row 1 is added, then cleared by the handler, which adds row 2. If the outer
    // call still wrote to the list after emitting, row 1 could reappear here.
    EXPECT_EQ(describe(buffer.pendingEdits()), QStringList{"update t{id=2} {v=2}"});
}

}  // namespace
}  // namespace vorn
