/*
 * Checks the grid model of a table's columns without a view or a database. Each test fills a
 * SchemaTableInputs with two columns and callbacks, hands it to the model through setInputs(), and
 * then reads cells or writes them as an editor would. The model does not change the columns
 * itself: edits leave through the callbacks, which store them in a Recorded for the test to
 * compare. What can be edited depends on the feature flags given at construction, on which
 * callbacks are set and on whether a row is dropped or is the ghost row for a new column.
 */
#include "views/structure/SchemaTableModel.h"

#include "database/DialectTables.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = ColumnEditRules::Field;

// Nullability is left at the default of ColumnInfo; the edit test relies on that being nullable
// when it unchecks the cell of "id" and expects a change.
ColumnInfo column(const QString& name, const QString& type, qint64 ordinal, std::optional<QString> defaultValue = {})
{
    ColumnInfo info;
    info.name = name;
    info.type = type;
    info.ordinalPosition = ordinal;
    info.defaultValue = std::move(defaultValue);
    return info;
}

// The lists grow with every call and so keep the order of the callbacks, while entry holds just
// the latest state of the new column.
struct Recorded {
    QStringList alterations;
    QStringList drops;
    QList<PendingColumnEdit> queued;
    std::optional<PendingColumnEdit> entry;
};

// The callbacks capture the recorder by reference, so it has to exist for as long as the model may
// call them.
SchemaTableInputs editableInputs(Recorded& recorded)
{
    SchemaTableInputs inputs;
    // The ordinals 0 and 4 leave a gap on purpose: "status" is in row 1 but must be numbered 5,
    // which tells its place in the table from its row in the grid.
    inputs.columns = {column("id", "integer", 0), column("status", "text", 4, "'active'::text")};
    inputs.quotedDefaultsAsValues = true;
    inputs.onAlterColumn = [&recorded](const QString& name, const ColumnAlteration& alteration, const ColumnInfo&) {
        const bool isDefault = alteration.kind() == ColumnAlteration::Kind::setDefault;
        // An alteration is recorded as "name:kind:text" with the kind as its number, so setting a
        // type to bigint on "id" gives "id:1:bigint". A default keeps its text in a value of its
        // own and is read from there.
        recorded.alterations.append(name + ":" + QString::number(int(alteration.kind())) + ":" + (isDefault ? alteration.defaultValue().displayValue() : alteration.text()));
    };
    inputs.onDeleteColumn = [&recorded](const QString& name) { recorded.drops.append(name); };
    inputs.onAddToBuffer = [&recorded](const PendingColumnEdit& entry) { recorded.queued.append(entry); };
    inputs.setPendingNewColumn = [&recorded](const std::optional<PendingColumnEdit>& entry) { recorded.entry = entry; };
    return inputs;
}

TEST(SchemaTableModelTest, FeatureSetsDecideColumnsAndEditableCells)
{
    struct Case {
        const char* database;
        DatabaseFeatures features;
        QStringList titles;
        // Editable Name, Type, Nullable, Default, Foreign key of an existing column.
        std::array<bool, 5> editable;
        bool canAlterTable;
    };
    const QStringList withCheck = {"Name", "Type", "Nullable", "Check", "Default", "Foreign key"};
    const QStringList withoutCheck = {"Name", "Type", "Nullable", "Default", "Foreign key"};
    const QList<Case> cases = {
        {"PostgreSQL", DialectTables::supportedFeatures(SqlDialect::postgres), withCheck, {1, 1, 1, 1, 1}, true},
        {"MariaDB", DialectTables::supportedFeatures(SqlDialect::mysql), withCheck, {1, 1, 1, 1, 1}, true},
        {"SQLite", DialectTables::supportedFeatures(SqlDialect::sqlite), withoutCheck, {1, 0, 0, 0, 0}, true},
        {"no driver", DatabaseFeatures(), withoutCheck, {0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        const SchemaTableFlags flags = SchemaTableFlags::fromFeatures(c.features);
        EXPECT_EQ(flags.canAlterTable, c.canAlterTable);
        SchemaTableModel model(flags);
        // The tester follows the model's signals and structure from here on, and in this mode ends
        // the program at the first breach of the item model rules.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Recorded recorded;
        SchemaTableInputs inputs = editableInputs(recorded);
        // Without ALTER TABLE there is nothing to call, so the callback is left out as well.
        if (!flags.canAlterTable)
            inputs.onAlterColumn = nullptr;
        model.setInputs(inputs);
        EXPECT_EQ(model.titles(), c.titles);
        const QList<Field> fields = {Field::name, Field::type, Field::nullable, Field::defaultValue, Field::foreignKey};
        for (qsizetype at = 0; at < fields.size(); ++at) {
            // Row 1 is "status", which is neither dropped nor altered here. Asking columnOf() for
            // the position matters because the Check column, where there is one, moves Default and
            // Foreign key one place to the right.
            const Qt::ItemFlags cell = model.flags(model.index(1, model.columnOf(fields[at])));
            // The Nullable cell is a checkbox and the others take text, so either flag counts as
            // editable.
            EXPECT_EQ(cell.testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable), c.editable[at])
                << "field " << at;
        }
    }
}

TEST(SchemaTableModelTest, CellsShowPendingValuesInOrangeAndRowMarks)
{
    SchemaTableModel model(SchemaTableFlags::fromFeatures(DialectTables::supportedFeatures(SqlDialect::postgres)));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Recorded recorded;
    SchemaTableInputs inputs = editableInputs(recorded);
    // Pending changes are looked up by the column's current name, so the rename to "state" is
    // still listed under "status".
    inputs.alteredColumns = {{"status", {ColumnAlteration::rename("state"), ColumnAlteration::setNullable(false)}}};
    inputs.deletedColumnNames = {"id"};
    // An entry that is present, even an empty one, adds the ghost row: two columns then make three
    // rows.
    inputs.pendingNewColumn = PendingColumnEdit{};
    model.setInputs(inputs);

    const auto cell = [&](int row, Field field, int role = Qt::DisplayRole) {
        return model.data(model.index(row, model.columnOf(field)), role);
    };
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole), "5") << "the column's place in the table";
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole), "3") << "the ghost row follows the columns";
    EXPECT_EQ(cell(1, Field::name), "state");
    EXPECT_TRUE(cell(1, Field::name, StructureGridModel::pendingRole).toBool());
    EXPECT_EQ(cell(1, Field::nullable, Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_TRUE(cell(1, Field::nullable, StructureGridModel::pendingRole).toBool());
    // The stored default is 'active'::text, but the cell shows the bare value because
    // quotedDefaultsAsValues is set.
    EXPECT_EQ(cell(1, Field::defaultValue), "active");
    EXPECT_FALSE(cell(1, Field::defaultValue, StructureGridModel::pendingRole).toBool());
    EXPECT_EQ(cell(1, Field::check, StructureGridModel::placeholderRole), "null");
    EXPECT_EQ(cell(1, Field::foreignKey, StructureGridModel::placeholderRole), "none");
    EXPECT_EQ(cell(2, Field::type), "TEXT");
    EXPECT_EQ(cell(2, Field::name, StructureGridModel::placeholderRole), "column_name");
    EXPECT_EQ(cell(2, Field::defaultValue, StructureGridModel::placeholderRole), "default value");

    const StructureRowState dropped = model.rowState(0);
    EXPECT_TRUE(dropped.isDeleted);
    EXPECT_TRUE(model.rowState(1).isAltered);
    EXPECT_TRUE(model.rowState(2).isGhostRow);
    // A dropped column shows its values but takes no edit.
    EXPECT_EQ(cell(0, Field::name), "id");
    // Starts at 1 because column 0 holds the row number.
    for (int column = 1; column < model.columnCount(); ++column)
        EXPECT_FALSE(model.flags(model.index(0, column)).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    // The ghost row's cells edit whatever the grid allows otherwise.
    inputs.onAlterColumn = nullptr;
    // The model is given the inputs again, as changing the test's own copy is not expected to
    // reach it.
    model.setInputs(inputs);
    EXPECT_FALSE(model.flags(model.index(1, model.columnOf(Field::name))).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(2, model.columnOf(Field::name))).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(2, model.columnOf(Field::type))).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(2, model.columnOf(Field::check))).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(cell(2, Field::type, StructureGridModel::choicesRole).toStringList(),
              QStringList({"text", "integer", "bigint", "boolean", "timestamp", "date", "numeric", "decimal",
                           "varchar(255)", "uuid", "json", "jsonb", "serial", "bigserial"}));
}

TEST(SchemaTableModelTest, EditsLeaveThroughTheCallbacks)
{
    SchemaTableModel model(SchemaTableFlags::fromFeatures(DialectTables::supportedFeatures(SqlDialect::postgres)));
    Recorded recorded;
    SchemaTableInputs inputs = editableInputs(recorded);
    inputs.pendingNewColumn = PendingColumnEdit{};
    model.setInputs(inputs);

    EXPECT_TRUE(model.setData(model.index(1, model.columnOf(Field::defaultValue)), "it's;\\"));
    // This writes back the value the cell already shows. setData() accepts it but no callback
    // follows, so four accepted edits give three alterations.
    EXPECT_TRUE(model.setData(model.index(1, model.columnOf(Field::defaultValue)), "active"));
    EXPECT_TRUE(model.setData(model.index(0, model.columnOf(Field::nullable)), Qt::Unchecked, Qt::CheckStateRole));
    // The type is trimmed and put in lower case on its way out: " BigInt" is recorded as "bigint".
    EXPECT_TRUE(model.setData(model.index(0, model.columnOf(Field::type)), " BigInt"));
    EXPECT_EQ(recorded.alterations,
              QStringList({"status:3:it's;\\", "id:2:", "id:1:bigint"}))
        << "the default shown as its value is no change";

    // The ghost row fills the entry, and Return queues it once it has a name.
    model.queueEntryOnReturn();
    EXPECT_TRUE(recorded.queued.isEmpty());
    // The test does not feed the changed entry back through setInputs(), yet the later edits build
    // on the earlier ones, so the model has to keep the entry up to date itself.
    model.setData(model.index(2, model.columnOf(Field::name)), "note");
    // A type of blanks is ignored, and the entry keeps the TEXT it started with.
    model.setData(model.index(2, model.columnOf(Field::type)), "   ");
    model.setData(model.index(2, model.columnOf(Field::defaultValue)), "0");
    model.setData(model.index(2, model.columnOf(Field::nullable)), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_TRUE(recorded.entry);
    EXPECT_EQ(recorded.entry->name, "note");
    EXPECT_EQ(recorded.entry->type, "TEXT") << "an empty type is never taken";
    model.queueEntryOnReturn();
    // The first Return came before there was a name and queued nothing, so one entry is all there
    // may be.
    ASSERT_EQ(recorded.queued.size(), 1);
    EXPECT_EQ(recorded.queued[0].defaultValue, "0");
    EXPECT_FALSE(recorded.queued[0].nullable);

    // Delete walks the rows from the last, skipping the ghost row.
    model.dropRows({2, 0, 1});
    // Rows 2, 0 and 1 are taken as 2, 1, 0: the ghost row is passed over, then "status" goes
    // before "id", whatever order the selection came in.
    EXPECT_EQ(recorded.drops, QStringList({"status", "id"}));
}

}  // namespace
}  // namespace vorn
