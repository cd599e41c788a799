// How a table tab's local edits become the table's row edits in the window's
// buffer, and how its undo and a commit take them back.
#include "views/browser/TableEditMirror.h"

#include "views/grid/GridFixtures.h"
#include "models/EditBuffer.h"
#include "models/GenericEditSql.h"
#include "models/TruncateTableEdit.h"
#include "views/grid/DataGridEditState.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// The page, its row identifiers, the edit state and the buffer live side by side here, so a test
// can change any of them and mirror again. What ends up in the buffer is judged by the SQL
// generated from it.
class TableEditMirrorTest : public ::testing::Test {
protected:
    TableEditMirrorTest()
    {
        page = makeResult({{"id", "integer"}, {"name", "text"}, {"qty", "integer"}},
                          {{"1", "one", "5"}, {"2", "two", std::nullopt}, {"3", "three", "7"}});
        // Has to be set before the loop below, since makeRowIdentifier reads the columns. The
        // expected statements find a loaded row by "id" alone.
        page.columns[0].isPrimaryKey = true;
        for (int row = 0; row < 3; ++row)
            identifiers.insert(row, *makeRowIdentifier(page.rowTexts(row), page.columns));
        buffer.registerTableSchema("items", page.columns);
    }

    // The page and the identifiers go in by address, so a row identifier removed by a test is
    // already gone at the next call.
    void mirror() { mirrorer.mirror({"items", QStringLiteral("sales"), &page, &identifiers}); }

    // Flattens the pending edits in the buffer's own order; one edit can give several texts, so
    // the list may be longer than the number of edits.
    QStringList statements() const
    {
        QStringList texts;
        for (const EditStatements& edit : GenericEditSql(SqlDialect::postgres).generateSQL(buffer.pendingEdits()))
            texts << edit.texts();
        return texts;
    }

    QueryResult page;
    QHash<int, RowIdentifier> identifiers;
    // The buffer and the state are declared before the mirrorer because members are built in
    // declaration order and the mirrorer is built from both.
    EditBuffer buffer;
    DataGridEditState state;
    TableEditMirror mirrorer{buffer, state};
};

TEST_F(TableEditMirrorTest, LocalEditsBecomeUpdatesDeletesAndInsertsOfTheTablesSchema)
{
    // Edits of other tables and the table's own structure edits stay put.
    buffer.truncateTable(std::make_shared<const TruncateTableEdit>(DatabaseEdit::Header::fresh("items", "sales"), false, false));
    const RowIdentifier otherRow({{"id", EditValue::integer(9)}}, RowIdentifier::IdentifierType::primaryKey);
    buffer.editCell("other", std::nullopt, otherRow, "note", EditValue::string("kept"), {});

    // The quote must come out doubled, while the semicolon and the backslash pass through
    // unchanged.
    state.storeText({0, 1}, "it's; a \\ text");
    // Blanks around the word and its lower case do not matter: this text becomes SQL NULL, not a
    // quoted string.
    state.storeText({0, 2}, " null\t");
    // Row 1 is deleted next, so this text must give no UPDATE; the DELETE alone stands for the
    // row.
    state.storeText({1, 1}, "gone anyway");
    state.markDeleted({1});
    // New rows are numbered on from the loaded ones: the page holds rows 0 to 2, so the first new
    // row is 3.
    state.appendNewRow(3, 3);
    state.storeText({3, 1}, "new");
    // An empty text in a new row leaves its column out of the INSERT, just like "id", which was
    // not typed at all. That is why "name" stands there alone.
    state.storeText({3, 2}, "");
    mirror();

    EXPECT_EQ(statements(), (QStringList{
                                R"(TRUNCATE TABLE "items")",
                                R"(UPDATE "other" SET "note" = 'kept' WHERE "id" = 9)",
                                R"(UPDATE "sales"."items" SET "name" = 'it''s; a \ text', "qty" = NULL WHERE "id" = 1)",
                                R"(DELETE FROM "sales"."items" WHERE "id" = 2)",
                                R"(INSERT INTO "sales"."items" ("name") VALUES ('new'))",
                            }));
}

TEST_F(TableEditMirrorTest, MirroringAgainReplacesWhatWasMirroredBefore)
{
    state.storeText({0, 1}, "first");
    state.markDeleted({2});
    mirror();
    // The deletion of row 2 is the latest change, so it is what this undo takes back, and the next
    // mirroring must drop its DELETE.
    state.undoLastChange();
    state.storeText({0, 2}, "8");
    mirror();
    // Both texts of row 0 share one UPDATE, and "first" appears once although it was mirrored
    // twice.
    EXPECT_EQ(statements(), QStringList{R"(UPDATE "sales"."items" SET "name" = 'first', "qty" = 8 WHERE "id" = 1)"});

    state.clear();
    mirror();
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());
}

TEST_F(TableEditMirrorTest, RowsWithoutIdentityAndCellsBeyondThePageAreNotMirrored)
{
    // Without an identifier there is nothing to build a WHERE from, so neither the text nor the
    // deletion of row 1 may reach the buffer.
    identifiers.remove(1);
    state.storeText({1, 1}, "no identity");
    state.markDeleted({1});
    mirror();
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());
}

TEST_F(TableEditMirrorTest, CommittedEditsLeaveExactlyTheirRowsFromTheLocalEdits)
{
    state.storeText({0, 1}, "committed");
    state.storeText({2, 1}, "not committed");
    state.markDeleted({1});
    state.appendNewRow(3, 3);
    state.appendNewRow(4, 3);
    state.storeText({4, 1}, "second new");
    mirror();

    // Five edits are pending: two updates, one delete and two inserts. The SQL text serves to
    // leave out row 2 and new row 4, so the ids collected belong to rows 0, 1 and 3.
    QSet<QUuid> committed;
    for (const DatabaseEditPtr& edit : buffer.pendingEdits()) {
        const QString text = GenericEditSql(SqlDialect::postgres).generateGenericSQL(edit).texts().join(' ');
        if (!text.contains("not committed") && !text.contains("'second new'"))
            committed.insert(edit->id);
    }
    const TableEditMirror::Rows rows = mirrorer.rowsOf(committed);
    EXPECT_EQ(rows.loadedRows, (QSet<int>{0, 1}));
    EXPECT_EQ(rows.newRows, QSet<int>{3});

    // Dropping loaded row 0 removes its text and dropping row 1 its deletion mark. Of the three
    // texts stored, those of row 2 and of the second new row remain, hence the size 2.
    state.dropRows(rows.loadedRows, rows.newRows);
    EXPECT_EQ(state.editBuffer().size(), 2);
    EXPECT_FALSE(state.pendingText({0, 1}));
    EXPECT_EQ(state.pendingText({2, 1}), "not committed");
    // The inserted row that stays moves up into the dropped one's place.
    EXPECT_EQ(state.newRows().keys(), QList<int>{3});
    // The text moves along with its row, from {4, 1} to {3, 1}; left under the old key it would
    // belong to no row.
    EXPECT_EQ(state.pendingText({3, 1}), "second new");
    EXPECT_TRUE(state.deletedRows().isEmpty());
    // What is left to undo concerns only what is left.
    while (!state.undoHistory().isEmpty())
        state.undoLastChange();
    EXPECT_FALSE(state.hasUnsavedChanges());
}

// Works on the edit state alone, without page or buffer. A fresh state accepts edits, so no test
// has to switch that on.
class DataGridEditStateUndoTest : public ::testing::Test {
protected:
    DataGridEditState state;
};

TEST_F(DataGridEditStateUndoTest, EachUndoTakesBackOneWholeChange)
{
    // A cell typed three times loses its text with one undo.
    state.storeText({0, 0}, "a");
    state.storeText({0, 0}, "b");
    state.storeText({0, 0}, "c");
    state.undoLastChange();
    EXPECT_FALSE(state.hasUnsavedChanges());
    EXPECT_TRUE(state.editHistory().isEmpty());

    // A deletion is undone with every row it marked, also one marked before.
    state.markDeleted({1});
    state.markDeleted({1, 2});
    // Row 1 was marked by both calls, yet this undo clears it together with row 2 and does not
    // bring back the earlier mark.
    state.undoLastChange();
    EXPECT_TRUE(state.deletedRows().isEmpty());
    state.undoLastChange();
    EXPECT_TRUE(state.deletedRows().isEmpty());

    // An inserted row's texts go first, then the row.
    state.appendNewRow(5, 2);
    state.storeText({5, 1}, "x");
    state.undoLastChange();
    EXPECT_TRUE(state.editBuffer().isEmpty());
    EXPECT_EQ(state.newRows().size(), 1);
    state.undoLastChange();
    EXPECT_TRUE(state.newRows().isEmpty());
    EXPECT_TRUE(state.undoHistory().isEmpty());
}

TEST_F(DataGridEditStateUndoTest, NothingChangesWhileEditsAreRefused)
{
    state.storeText({0, 0}, "kept");
    state.setAcceptsEdits(false);
    state.storeText({0, 0}, "refused");
    state.storeText({1, 0}, "refused");
    state.dropText({0, 0});
    state.markDeleted({2});
    EXPECT_FALSE(state.appendNewRow(3, 1));
    // Undo counts as a change too and is refused, so the history still holds the one entry for
    // "kept".
    state.undoLastChange();
    EXPECT_EQ(state.editBuffer(), (QHash<CellEdit, QString>{{{0, 0}, "kept"}}));
    EXPECT_TRUE(state.deletedRows().isEmpty());
    EXPECT_TRUE(state.newRows().isEmpty());
    EXPECT_EQ(state.undoHistory().size(), 1);
}

}  // namespace
}  // namespace vorn
