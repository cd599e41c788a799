/*
 * Checks the model behind the sidebar's table list: how names are sorted, and how rows reflect
 * work waiting in an EditBuffer. The model is built on the buffer, so edits queued after setTables
 * reach the rows as dataChanged signals, with no direct call to the model. Signal spies tell a
 * repaint in place from a full reload.
 */
#include "views/sidebar/SidebarTableModel.h"

#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"

#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SidebarTableModelTest, NamesSortByCodePointOfTheirComposedForm)
{
    struct Case {
        const char* what;
        QStringList names;
        QStringList sorted;
    };
    // Raw comparison would put the decomposed form before "f", as its first code point is a plain
    // e; its composed form U+00E9 comes after U+0066.
    const QString composedE = QStringLiteral("\u00e9");
    const QString decomposedE = QStringLiteral("e\u0301");
    const QString privateUse = QStringLiteral("\ue000");
    // In UTF-16 this is D83D DE00, and D83D is below E000, so comparing code units would reverse
    // this pair.
    const QString beyondBmp = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {
        {"case first", {"b", "B", "a"}, {"B", "a", "b"}},
        {"no numeric order", {"a2", "a10", "Zeta", "alpha"}, {"Zeta", "a10", "a2", "alpha"}},
        // The decomposed é sorts where the composed one does, after "f".
        {"composed form", {decomposedE + "x", "f", "e"}, {"e", "f", decomposedE + "x"}},
        {"composed ties keep their order", {composedE, decomposedE}, {composedE, decomposedE}},
        // UTF-16 order would put the surrogate pair first.
        {"code points beyond the BMP", {beyondBmp, privateUse}, {privateUse, beyondBmp}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarTableModel::sortedTableNames(c.names), c.sorted) << c.what;
}

TEST(SidebarTableModelTest, RowsCarryThePendingStateOfTheirTable)
{
    EditBuffer buffer;
    SidebarTableModel model(buffer);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setTables({"customers", "orders", "items"});
    // The spies start after the first setTables, so its signals are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // This edit names no schema, yet it marks the same customers row as the later drop, which
    // names public.
    buffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(QStringLiteral("customers"), std::nullopt),
                                                   RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    buffer.truncateTable(std::make_shared<TruncateTableEdit>(
        DatabaseEdit::Header::fresh(QStringLiteral("orders"), QStringLiteral("public")), false, false));
    buffer.dropTable(std::make_shared<DropTableEdit>(
        DatabaseEdit::Header::fresh(QStringLiteral("customers"), QStringLiteral("public")), false, true));

    // Pending marks repaint the rows in place; the list is not reloaded.
    EXPECT_EQ(resets.count(), 0);
    // One signal for each of the three buffer calls.
    EXPECT_EQ(changes.count(), 3);
    struct Expected {
        bool edits;
        bool truncate;
        bool drop;
    };
    // In row order customers, orders, items. The truncation alone also sets hasEditsRole on
    // orders, and items stays unmarked.
    const Expected expected[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(index.data(SidebarTableModel::hasEditsRole).toBool(), expected[row].edits) << row;
        EXPECT_EQ(index.data(SidebarTableModel::isPendingTruncateRole).toBool(), expected[row].truncate) << row;
        EXPECT_EQ(index.data(SidebarTableModel::isPendingDropRole).toBool(), expected[row].drop) << row;
    }

    // An equal list changes nothing; another one replaces the rows.
    model.setTables({"customers", "orders", "items"});
    EXPECT_EQ(resets.count(), 0);
    model.setTables({"orders"});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowOf(QStringLiteral("orders")), 0);
    // A name that is no longer listed gives -1.
    EXPECT_EQ(model.rowOf(QStringLiteral("customers")), -1);
}

}  // namespace
}  // namespace vorn
