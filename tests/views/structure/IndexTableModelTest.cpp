/*
 * Drives the index grid's model without a view. Indexes and pending changes go in through
 * setInputs, and edits come out through callbacks in the same inputs, which the tests point at a
 * recorder. The dialect's features decide which columns exist; the row's state and the callbacks
 * decide what can be edited. A new index is typed into an extra ghost row, kept in the model's
 * inputs, and leaves only when queueEntryOnReturn accepts it.
 */
#include "views/structure/IndexTableModel.h"

#include "database/DialectTables.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = IndexEditRules::Field;

// A primary key is also marked unique, so its Unique cell starts out checked.
IndexInfo index(const QString& name, QStringList columns, qint64 ordinal, bool primary = false)
{
    IndexInfo info;
    info.name = name;
    info.columns = std::move(columns);
    info.indexType = "BTREE";
    info.isPrimary = primary;
    info.isUnique = primary;
    info.ordinalPosition = ordinal;
    return info;
}

// Collects what the model sends. The callbacks hold a reference to it, so it has to outlive their
// use; the tests declare it before the model.
struct Recorded {
    QStringList alterations;
    QStringList drops;
    QList<PendingIndexEdit> queued;
    // Holds only the latest value, as each report replaces the one before.
    std::optional<PendingIndexEdit> entry;
    QStringList refusals;
};

// Supplies three indexes, pk, by_qty and by_note, which the tests below address as rows 0, 1 and
// 2, with every callback set so that the grid is editable.
IndexTableInputs editableInputs(Recorded& recorded)
{
    IndexTableInputs inputs;
    inputs.indexes = {index("pk", {"id"}, 0, true), index("by_qty", {"qty"}, 1), index("by_note", {"note"}, 2)};
    inputs.onAlterIndex = [&recorded](const IndexInfo& loaded, const IndexAlteration& alteration) {
        // Keeps the index name and the number of the kind but not the new value, for example
        // "by_qty:1" for a changed method.
        recorded.alterations.append(loaded.name + ":" + QString::number(int(alteration.kind())));
    };
    inputs.onDeleteIndex = [&recorded](const IndexInfo& loaded) { recorded.drops.append(loaded.name); };
    inputs.onAddToBuffer = [&recorded](const PendingIndexEdit& entry) { recorded.queued.append(entry); };
    inputs.setPendingNewIndex = [&recorded](const std::optional<PendingIndexEdit>& entry) { recorded.entry = entry; };
    return inputs;
}

TEST(IndexTableModelTest, FeatureSetsDecideColumnsAndSortKeys)
{
    struct Case {
        SqlDialect dialect;
        QStringList titles;
        QStringList sortKeys;
    };
    // PostgreSQL shows all five fields, MariaDB has no condition, and SQLite has neither a
    // condition nor a method.
    const QList<Case> cases = {
        {SqlDialect::postgres,
         {"Name", "Algorithm", "Unique", "Columns", "Condition"},
         {"name", "indexType", "isUnique", "columns", "condition"}},
        {SqlDialect::mysql, {"Name", "Algorithm", "Unique", "Columns"}, {"name", "indexType", "isUnique", "columns"}},
        {SqlDialect::sqlite, {"Name", "Unique", "Columns"}, {"name", "isUnique", "columns"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(int(testCase.dialect));
        const IndexTableModel model(
            IndexTableFlags::fromFeatures(DialectTables::supportedFeatures(testCase.dialect), testCase.dialect));
        EXPECT_EQ(model.titles(), testCase.titles);
        EXPECT_EQ(model.sortKeys(), testCase.sortKeys);
        // Column 0 holds the row numbers and has an empty header, so the fields start at column 1
        // and every title's position shifts by one.
        EXPECT_EQ(model.columnCount(), testCase.titles.size() + 1);
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "");
        EXPECT_EQ(model.columnOf(Field::unique), testCase.titles.indexOf("Unique") + 1);
    }
}

// Which cells of an index row may be edited: a primary key offers only what
// its commit restates, a dropped index nothing, a read-only grid nothing.
TEST(IndexTableModelTest, ReadOnlyGridsDroppedRowsAndPrimaryKeys)
{
    struct Case {
        const char* what;
        SqlDialect dialect;
        bool readOnly;
        QString row;
        // Name, Unique, Columns editable (and Algorithm, Condition where shown, as the second list).
        std::array<bool, 3> editable;
        // Also stands for Condition, which is expected to be editable under the same terms but
        // only with PostgreSQL.
        bool algorithmEditable;
    };
    const QList<Case> cases = {
        {"PostgreSQL primary key: name and columns", SqlDialect::postgres, false, "pk", {true, false, true}, false},
        {"MariaDB primary key: columns only", SqlDialect::mysql, false, "pk", {false, false, true}, false},
        {"SQLite primary key: nothing", SqlDialect::sqlite, false, "pk", {false, false, false}, false},
        {"an index", SqlDialect::postgres, false, "by_qty", {true, true, true}, true},
        {"a dropped index", SqlDialect::postgres, false, "by_note", {false, false, false}, false},
        {"a read-only grid", SqlDialect::mysql, true, "by_qty", {false, false, false}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        Recorded recorded;
        IndexTableModel model(
            IndexTableFlags::fromFeatures(DialectTables::supportedFeatures(testCase.dialect), testCase.dialect));
        IndexTableInputs inputs = editableInputs(recorded);
        inputs.deletedIndexNames = {"by_note"};
        // The dropped index also has a pending alteration, which shows that the drop decides: its
        // cells stay locked.
        inputs.alteredIndexes = {{"by_note", {IndexAlteration::setAlgorithm("hash")}}};
        // Read-only is expressed by leaving out the alter callback; there is no separate flag for
        // it here.
        if (testCase.readOnly)
            inputs.onAlterIndex = nullptr;
        model.setInputs(inputs);
        // Finds the row by name. The loop has no upper bound, so a case must name one of the
        // indexes in the inputs.
        int row = 0;
        while (model.itemName(row) != testCase.row)
            ++row;
        auto editable = [&](Field field) {
            const int column = model.columnOf(field);
            // Unique is a check box and so may be checkable rather than editable; either flag
            // counts. Column 0 is ruled out because it belongs to the row numbers.
            return column > 0
                && model.flags(model.index(row, column)).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        };
        EXPECT_EQ(editable(Field::name), testCase.editable[0]);
        EXPECT_EQ(editable(Field::unique), testCase.editable[1]);
        EXPECT_EQ(editable(Field::columns), testCase.editable[2]);
        EXPECT_EQ(editable(Field::algorithm), testCase.algorithmEditable);
        EXPECT_EQ(editable(Field::condition), testCase.algorithmEditable && testCase.dialect == SqlDialect::postgres);
        // Setting a read-only cell sends nothing.
        model.setData(model.index(row, model.columnOf(Field::unique)), Qt::Checked, Qt::CheckStateRole);
        // setData is called without asking flags first, so the model itself has to refuse; an
        // alteration is recorded exactly where Unique may be edited.
        EXPECT_EQ(recorded.alterations.isEmpty(), !testCase.editable[1]);
    }
}

TEST(IndexTableModelTest, CellsShowPendingValuesRowNumbersAndMarks)
{
    Recorded recorded;
    IndexTableModel model(IndexTableFlags::fromFeatures(DialectTables::supportedFeatures(SqlDialect::postgres),
                                                        SqlDialect::postgres));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    IndexTableInputs inputs = editableInputs(recorded);
    // Two changes for one index: the cells for name and condition are marked pending and the
    // others in that row are not.
    inputs.alteredIndexes = {{"by_qty", {IndexAlteration::rename("by_amount"), IndexAlteration::setCondition(std::nullopt)}}};
    inputs.deletedIndexNames = {"by_note"};
    // An empty entry is enough to bring up the ghost row, which makes four rows out of three
    // indexes.
    inputs.pendingNewIndex = PendingIndexEdit{};
    model.setInputs(inputs);

    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "1");
    // The ghost row is numbered like the others, counting from 1.
    EXPECT_EQ(model.data(model.index(3, 0), Qt::DisplayRole).toString(), "4");
    auto cell = [&](int row, Field field, int role = Qt::DisplayRole) {
        return model.data(model.index(row, model.columnOf(field)), role);
    };
    EXPECT_EQ(cell(1, Field::name).toString(), "by_amount");
    EXPECT_TRUE(cell(1, Field::name, StructureGridModel::pendingRole).toBool());
    EXPECT_EQ(cell(1, Field::condition).toString(), "");
    EXPECT_TRUE(cell(1, Field::condition, StructureGridModel::pendingRole).toBool());
    // With the condition removed the cell has no text, so the placeholder says "null" instead.
    EXPECT_EQ(cell(1, Field::condition, StructureGridModel::placeholderRole).toString(), "null");
    EXPECT_FALSE(cell(1, Field::columns, StructureGridModel::pendingRole).toBool());
    EXPECT_EQ(cell(1, Field::algorithm).toString(), "btree");
    EXPECT_EQ(cell(0, Field::unique, Qt::CheckStateRole).toInt(), Qt::Checked);
    // Each row state comes from a different input: the alterations, the dropped names and the new
    // entry.
    EXPECT_TRUE(model.rowState(1).isAltered);
    EXPECT_TRUE(model.rowState(2).isDeleted);
    EXPECT_TRUE(model.rowState(3).isGhostRow);
    EXPECT_EQ(cell(3, Field::name, StructureGridModel::placeholderRole).toString(), "idx_table_column");
}

TEST(IndexTableModelTest, EditsLeaveAsAlterationsAndTheEntryAsTyped)
{
    Recorded recorded;
    IndexTableModel model(IndexTableFlags::fromFeatures(DialectTables::supportedFeatures(SqlDialect::postgres),
                                                        SqlDialect::postgres));
    // The signal can carry an empty reason, which is left out so that the list holds only refusals
    // with a text.
    QObject::connect(&model, &IndexTableModel::refused, [&](const QString& reason) {
        if (!reason.isEmpty())
            recorded.refusals.append(reason);
    });
    IndexTableInputs inputs = editableInputs(recorded);
    inputs.pendingNewIndex = PendingIndexEdit{};
    model.setInputs(inputs);
    const int unique = model.columnOf(Field::unique);

    // Every click on the box is sent, even one that gives the loaded value back.
    model.setData(model.index(1, unique), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(1, unique), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(1, model.columnOf(Field::algorithm)), " GIN ");
    // In the order of the edits: 2 is the kind sent for the two clicks on Unique, 1 the kind for
    // the method. The inputs are not renewed in between, so the second click is still compared
    // with an index loaded as not unique.
    EXPECT_EQ(recorded.alterations, (QStringList{"by_qty:2", "by_qty:2", "by_qty:1"}));

    // An index needs columns: the edit is not sent and the grid says why.
    model.setData(model.index(1, model.columnOf(Field::columns)), " , ");
    EXPECT_EQ(recorded.alterations.size(), 3);
    // value(0) gives an empty string if nothing was refused, so a missing refusal fails the check
    // instead of reading past the list.
    EXPECT_EQ(recorded.refusals.value(0), IndexEditRules::columnsRefusal());

    // The ghost row: typed text as is, the method lower-cased.
    const int ghost = 3;
    model.setData(model.index(ghost, model.columnOf(Field::name)), "ix_a");
    model.setData(model.index(ghost, model.columnOf(Field::algorithm)), "HASH");
    model.setData(model.index(ghost, model.columnOf(Field::columns)), "a, ,b");
    // The blank between the commas makes the column list invalid, so Return queues nothing and
    // adds the second refusal. The entry stays as typed, ready to be corrected.
    model.queueEntryOnReturn();
    EXPECT_TRUE(recorded.queued.isEmpty());
    EXPECT_EQ(recorded.refusals.size(), 2);
    EXPECT_EQ(model.inputs().pendingNewIndex->columns, "a, ,b") << "the typed text stays";
    model.setData(model.index(ghost, model.columnOf(Field::columns)), "a, b");
    model.setData(model.index(ghost, unique), Qt::Checked, Qt::CheckStateRole);
    // With "a, b" every place has a name, so the same call now queues the entry.
    model.queueEntryOnReturn();
    ASSERT_EQ(recorded.queued.size(), 1);
    EXPECT_EQ(recorded.queued[0].indexType, "hash");
    EXPECT_TRUE(recorded.queued[0].isUnique);
    // Queueing does not report a changed or emptied entry: the last one reported is still the one
    // that was queued.
    EXPECT_EQ(recorded.entry, recorded.queued[0]);

    // Row 3 is the ghost row and sends no drop. The others are sent from the highest row down,
    // whatever order they were given in: row 2, by_note, and then row 0, pk.
    model.dropRows({3, 0, 2});
    EXPECT_EQ(recorded.drops, (QStringList{"by_note", "pk"}));
}

}  // namespace
}  // namespace vorn
