// The index grid as a user drives it, over a small owner that applies the
// grid's callbacks the way the Indexes pane does.
#include "views/structure/IndexTableView.h"

#include "database/DialectTables.h"
#include "views/structure/IndexTableModel.h"
#include "views/structure/StructureTableView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = IndexEditRules::Field;

// Every test begins with a shown grid that has the stored index by_qty in row 0 and an open
// new-index entry, ix_partial, in row 1. Mouse and key events go to the table's viewport or to the
// focused editor, and the grid answers through the callbacks held in inputs. Those that change the
// entry write it back to inputs and call update(), so the grid shows the owner's state again;
// onAlterIndex just records a name. The tests then compare the recorded calls with what the grid
// shows.
class IndexTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<IndexTableView>(
            IndexTableFlags::fromFeatures(DialectTables::supportedFeatures(SqlDialect::postgres), SqlDialect::postgres));
        IndexInfo byQty;
        byQty.name = "by_qty";
        byQty.columns = {"qty"};
        byQty.indexType = "btree";
        inputs.indexes = {byQty};
        inputs.onAlterIndex = [this](const IndexInfo& index, const IndexAlteration&) { alterations.append(index.name); };
        // The queued entry is stored before a new PendingIndexEdit takes its place, so a test can
        // compare the ids of the two.
        inputs.onAddToBuffer = [this](const PendingIndexEdit& entry) {
            queued.append(entry);
            inputs.pendingNewIndex = PendingIndexEdit{};
            update();
        };
        inputs.setPendingNewIndex = [this](const std::optional<PendingIndexEdit>& entry) {
            inputs.pendingNewIndex = entry;
            update();
        };
        inputs.onCancelPending = [this] {
            ++cancels;
            inputs.pendingNewIndex.reset();
            update();
        };
        // With one stored index, the pending entry takes the row after it, which is why tests
        // address it as row 1.
        PendingIndexEdit entry;
        entry.name = "ix_partial";
        entry.isUnique = true;
        entry.columns = "qty";
        inputs.pendingNewIndex = entry;
        update();
        grid->resize(900, 400);
        grid->show();
        // openEditor() looks at the application's focus widget, and there is none unless this
        // window is active.
        QApplication::setActiveWindow(grid.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        QTest::qWait(0);
    }

    void update() { grid->update(inputs); }
    StructureTableView* table() const { return grid->table(); }
    QRect cell(int row, Field field) const
    {
        return table()->visualRect(grid->model()->index(row, grid->model()->columnOf(field)));
    }
    // Waits up to two seconds for a line edit to take the focus. The result is null on timeout, so
    // callers assert on it before typing.
    QLineEdit* openEditor() const
    {
        QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 2000);
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }

    IndexTableInputs inputs;
    std::unique_ptr<IndexTableView> grid;
    QStringList alterations;
    QList<PendingIndexEdit> queued;
    int cancels = 0;
};

TEST_F(IndexTableViewTest, ReturnInTheGhostConditionQueuesTheIndexWithWhatWasTyped)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell(1, Field::condition).center());
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "qty > 0");
    // Return has to end the cell editor before the entry is queued; in the other order the
    // condition would be missing from queued[0].
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].name, "ix_partial");
    EXPECT_EQ(queued[0].condition, "qty > 0") << "not a unique index over every row";
    EXPECT_TRUE(queued[0].isUnique);
    ASSERT_TRUE(inputs.pendingNewIndex);
    EXPECT_NE(inputs.pendingNewIndex->id, queued[0].id) << "a fresh entry follows";
}

TEST_F(IndexTableViewTest, EscapeClosesTheEntryAndKeepsTheCellEditing)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell(0, Field::name).center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell(0, Field::name).center());
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // The key is sent to the open name editor, yet it is the pending entry in the other row that
    // closes.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(0);

    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(grid->model()->hasGhostRow());
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the name is still being edited";
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Tab);
    // The callback is given the index as stored, so the recorded name is by_qty and not the text
    // just typed.
    EXPECT_EQ(alterations, QStringList{"by_qty"});
}

TEST_F(IndexTableViewTest, ADoubleClickOnTheUniqueColumnDoesNothing)
{
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell(0, Field::unique).center());
    QTest::qWait(0);
    EXPECT_TRUE(alterations.isEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // Read from the model's inputs, so this checks what the grid was last given.
    EXPECT_EQ(grid->model()->inputs().pendingNewIndex->name, "ix_partial") << "the entry stays";
}

TEST_F(IndexTableViewTest, ColumnsThatNameNothingAreExplainedAndNotSent)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell(0, Field::columns).center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell(0, Field::columns).center());
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // Split at the comma, this text leaves two blank parts and so no column name at all.
    editor->setText(" , ");
    QTest::keyClick(editor, Qt::Key_Tab);

    EXPECT_TRUE(alterations.isEmpty());
    EXPECT_TRUE(grid->notice()->isVisible());
    EXPECT_EQ(grid->notice()->text(), IndexEditRules::columnsRefusal());
}

}  // namespace
}  // namespace vorn
