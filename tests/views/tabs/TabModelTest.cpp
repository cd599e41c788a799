/*
 * Drives a tab model through its public calls and checks the open tabs, the selection, the single
 * preview tab and the records kept for table, query and new-table tabs. An edit buffer is handed
 * to the model, and some tests fill that buffer directly to see how the model reacts to pending
 * edits. Rules with many variants are written as tables of cases, and each of those tables builds
 * a new buffer and model per case, except the one for operations that change nothing, which shares
 * a single model on purpose. Signals are counted with spies or a small counter, because a change
 * has to be announced once and a non-change not at all. Tabs are compared as short text labels, so
 * expected results read as plain lists.
 */
#include "views/tabs/TabModel.h"

#include "models/EditBuffer.h"
#include "models/TruncateTableEdit.h"
#include "models/UpdateRowEdit.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Table tabs are written as their table name, the others by kind.
QString label(const DatabaseTab& tab)
{
    // Query, log and new-table tabs get a fixed word, so two query tabs look alike here; tests
    // that must tell them apart compare uuids instead.
    switch (tab.kind()) {
    case DatabaseTab::Kind::table:
        return tab.tableName();
    case DatabaseTab::Kind::query:
        return QStringLiteral("query");
    case DatabaseTab::Kind::queryLog:
        return QStringLiteral("log");
    case DatabaseTab::Kind::newTable:
        return QStringLiteral("newTable");
    }
    return {};
}

// An absent tab becomes a null string, which compares equal to "" in Qt. That is why the case
// tables can write "" for "no preview".
QString label(const std::optional<DatabaseTab>& tab)
{
    return tab ? label(*tab) : QString();
}

DatabaseTab table(const char* name)
{
    return DatabaseTab::table(QString::fromUtf8(name));
}

// The row identifier and both column sets stay empty: these tests look only at an edit's table and
// kind and never generate SQL from it.
DatabaseEditPtr rowEdit(const QString& tableName)
{
    return std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(tableName, std::nullopt), RowIdentifier{},
                                           ColumnValues{}, ColumnValues{});
}

std::shared_ptr<const TruncateTableEdit> truncateEdit(const QString& tableName)
{
    return std::make_shared<TruncateTableEdit>(DatabaseEdit::Header::fresh(tableName, std::nullopt), false, false);
}

// The buffer is declared before the model that receives its address, so it is constructed first
// and destroyed last. Keep that order. GoogleTest builds a new fixture for each test, so nothing
// carries over between tests.
class TabModelTest : public ::testing::Test {
protected:
    QStringList tabs() const
    {
        QStringList labels;
        for (const DatabaseTab& tab : model.openTabs())
            labels.append(label(tab));
        return labels;
    }
    // Sorted, so that the comparison does not depend on the order in which the container yields
    // its keys.
    QStringList tableStateKeys() const
    {
        QStringList keys = model.tableStates().keys();
        keys.sort();
        return keys;
    }
    void openPermanently(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            model.openTablePermanently(QString::fromUtf8(name));
    }
    // Writes through a pointer to member. The write creates the table's record if there is none,
    // so it also serves to give a table a record that can later be seen to survive or vanish.
    void markLoaded(const char* name) { model.setTableField(QString::fromUtf8(name), &TableTabState::hasLoaded, true); }

    EditBuffer buffer;
    TabModel model{&buffer};
};

// One sequence of calls on an empty model and the state expected afterwards. An empty `temporary`
// means that no preview is left, and `tableStates` holds the sorted names of the tables that still
// have a record.
struct OpenCase {
    const char* name;
    std::function<void(TabModel&)> steps;
    QStringList tabs;
    QString selected;
    QString temporary;
    QStringList tableStates;
};

// The preview is the one tab that other operations may replace or close. The cases fix which calls
// replace it, close it, promote it to an ordinary tab, or leave it alone.
TEST_F(TabModelTest, OpeningTabsFollowsThePreviewRules)
{
    const OpenCase cases[] = {
        {"single clicks replace the preview and drop its state",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             m.setTableField(QStringLiteral("a"), &TableTabState::hasLoaded, true);
             m.openTableTemporarily(QStringLiteral("b"));
             m.setTableField(QStringLiteral("b"), &TableTabState::hasLoaded, true);
             // Nothing is written for c, so the expected record list is empty: the records of a
             // and b must have gone together with their tabs.
             m.openTableTemporarily(QStringLiteral("c"));
         },
         {"c"},
         "c",
         "c",
         {}},
        {"a click on a table with an ordinary tab selects it and keeps the preview",
         [](TabModel& m) {
             m.openTablePermanently(QStringLiteral("a"));
             m.openTableTemporarily(QStringLiteral("b"));
             // Opening a table that already has an ordinary tab only moves the selection. This
             // differs from handleTabSelection, which closes the preview b in the same situation
             // in a later case.
             m.openTableTemporarily(QStringLiteral("a"));
         },
         {"a", "b"},
         "a",
         "b",
         {}},
        {"a double click on the preview's table promotes it in place, state kept",
         [](TabModel& m) {
             m.openTablePermanently(QStringLiteral("x"));
             m.openTableTemporarily(QStringLiteral("a"));
             m.setTableField(QStringLiteral("a"), &TableTabState::hasLoaded, true);
             // Promotion changes the tab's status only: it stays at the second place, and the
             // record written while it was a preview is still there.
             m.openTablePermanently(QStringLiteral("a"));
         },
         {"x", "a"},
         "a",
         "",
         {"a"}},
        {"a double click on another table closes the preview",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             // The preview shows a, not b, so there is nothing to promote: a is closed and b takes
             // over.
             m.openTablePermanently(QStringLiteral("b"));
         },
         {"b"},
         "b",
         "",
         {}},
        {"structure of a new table opens a tab and keeps another preview",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             // Showing the structure is stored in b's record, which is why b appears among the
             // table states although no field was set explicitly.
             m.openTableSchema(QStringLiteral("b"));
         },
         {"a", "b"},
         "b",
         "a",
         {"b"}},
        {"structure of the preview's table promotes it",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             // The table is already the preview, so no second tab appears; asking for its
             // structure makes that tab an ordinary one.
             m.openTableSchema(QStringLiteral("a"));
         },
         {"a"},
         "a",
         "",
         {"a"}},
        {"a new query tab closes the preview",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             m.createNewQueryTab();
         },
         {"query"},
         "query",
         "",
         {}},
        {"the query log opens once and, already open, leaves the preview alone",
         [](TabModel& m) {
             m.openQueryLog();
             m.openTableTemporarily(QStringLiteral("a"));
             // The log tab exists by now, so this call only selects it. Had it opened a new tab,
             // the preview would have been closed, as the next case shows.
             m.openQueryLog();
         },
         {"log", "a"},
         "log",
         "a",
         {}},
        {"opening the query log closes the preview",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             m.openQueryLog();
         },
         {"log"},
         "log",
         "",
         {}},
        {"a new-table editor leaves the preview alone",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             m.openNewTableEditor();
         },
         {"a", "newTable"},
         "newTable",
         "a",
         {}},
        {"selecting another tab closes the preview",
         [](TabModel& m) {
             m.openTablePermanently(QStringLiteral("a"));
             m.openTableTemporarily(QStringLiteral("b"));
             m.handleTabSelection(DatabaseTab::table(QStringLiteral("a")));
         },
         {"a"},
         "a",
         "",
         {}},
        {"a double click on the preview tab promotes it",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             // Promoting writes no field, so a still has no record afterwards.
             m.handleTabDoubleClick(DatabaseTab::table(QStringLiteral("a")));
         },
         {"a"},
         "a",
         "",
         {}},
        {"switching to positions outside the tabs does nothing",
         [](TabModel& m) {
             m.openTablePermanently(QStringLiteral("a"));
             m.openTablePermanently(QStringLiteral("b"));
             m.openTablePermanently(QStringLiteral("c"));
             // Positions count from one. With three tabs, 0 and 4 are the nearest values outside
             // the range on either side, and 9 lies well beyond it.
             m.switchToTab(0);
             m.switchToTab(9);
             m.switchToTab(4);
         },
         {"a", "b", "c"},
         "c",
         "",
         {}},
        {"switching to the second tab closes a preview in first place",
         [](TabModel& m) {
             m.openTableTemporarily(QStringLiteral("a"));
             m.openNewTableEditor();
             // The position refers to the tabs as they stand before the preview closes. Position 2
             // of [a, newTable] is the editor; closing a first would leave only one tab and the
             // position would point at nothing.
             m.switchToTab(2);
         },
         {"newTable"},
         "newTable",
         "",
         {}},
    };
    // A buffer and a model of its own for each case keep one sequence from influencing the next;
    // the trace names the failing case.
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer caseBuffer;
        TabModel m(&caseBuffer);
        c.steps(m);
        QStringList labels;
        for (const DatabaseTab& tab : m.openTabs())
            labels.append(label(tab));
        EXPECT_EQ(labels, c.tabs);
        EXPECT_EQ(label(m.selectedTab()), c.selected);
        EXPECT_EQ(label(m.temporaryTab()), c.temporary);
        QStringList keys = m.tableStates().keys();
        keys.sort();
        EXPECT_EQ(keys, c.tableStates);
    }
}

// Query and new-table tabs are keyed by uuid, so several of the same kind can be open without
// sharing a record.
TEST_F(TabModelTest, NewTabsGetStatesOfTheirOwn)
{
    model.createNewQueryTab();
    model.setQueryField(model.openTabs().at(0).uuid(), &QueryTabState::queryText, QStringLiteral("SELECT 1"));
    model.createNewQueryTab();
    model.openNewTableEditor();
    model.openNewTableEditor();

    ASSERT_EQ(model.openTabs().size(), 4);
    const QUuid firstQuery = model.openTabs().at(0).uuid();
    const QUuid secondQuery = model.openTabs().at(1).uuid();
    EXPECT_NE(firstQuery, secondQuery);
    EXPECT_EQ(model.queryStates().size(), 2);
    // The text was written to the first tab before the second was created; the second must start
    // empty instead of inheriting "SELECT 1".
    EXPECT_EQ(model.queryState(secondQuery).queryText, QString());

    const QUuid firstEditor = model.openTabs().at(2).uuid();
    const QUuid secondEditor = model.openTabs().at(3).uuid();
    ASSERT_EQ(model.newTableStates().size(), 2);
    // The record carries an id of its own, distinct from the uuid of the tab it belongs to.
    // Looking it up by one where the other is meant finds nothing.
    EXPECT_NE(model.newTableState(firstEditor).id, firstEditor);
    EXPECT_NE(model.newTableState(firstEditor).id, model.newTableState(secondEditor).id);
    // A stored record returns the same id on every read, unlike the fallback record checked below.
    EXPECT_EQ(model.newTableState(firstEditor).id, model.newTableState(firstEditor).id);

    // A tab without an entry reads a fresh empty record each time and stores none.
    const QUuid unknown = QUuid::createUuid();
    EXPECT_NE(model.newTableState(unknown).id, model.newTableState(unknown).id);
    EXPECT_EQ(model.newTableStates().size(), 2);
}

// Opening a table leaves no record behind; only switching the view creates one. The tab already
// open is reused, not doubled.
TEST_F(TabModelTest, OpeningStructureSwitchesAnOpenTabToStructure)
{
    model.openTablePermanently(QStringLiteral("a"));
    EXPECT_TRUE(model.tableStates().isEmpty());
    model.openTableSchema(QStringLiteral("a"));
    EXPECT_EQ(tabs(), QStringList{"a"});
    EXPECT_EQ(model.tableState(QStringLiteral("a")).selectedView, TableBrowserViewMode::structure);
}

// One closing operation on the tabs a, b, c and d, with the tab selected before it and the one
// expected to be selected after it.
struct CloseCase {
    const char* name;
    const char* selected;
    std::function<void(TabModel&)> close;
    QStringList tabs;
    QString selectedAfter;
};

TEST_F(TabModelTest, ClosingMovesTheSelectionToANeighbour)
{
    // Builds the closing step for a case. The name is captured as a pointer, which is fine for
    // string literals because they live as long as the program.
    const auto closing = [](const char* name) {
        return [name](TabModel& m) { m.closeTab(table(name)); };
    };
    // A closed selected tab hands over to the tab on its left, or to the one on its right if it
    // stood first: closing b selects a, closing a selects b. With closeTabsToRight the selection
    // moves to the given tab only if the selected one was among those closed: d selected, c and d
    // closed, b selected.
    const CloseCase cases[] = {
        {"the selected first tab gives way to its right neighbour", "a", closing("a"), {"b", "c", "d"}, "b"},
        {"the selected second tab gives way to its left neighbour", "b", closing("b"), {"a", "c", "d"}, "a"},
        {"a tab that is not selected leaves the selection", "a", closing("c"), {"a", "b", "d"}, "a"},
        {"closing to the right of the second tab with the last selected", "d", [](TabModel& m) { m.closeTabsToRight(table("b")); }, {"a", "b"}, "b"},
        {"closing to the right of the second tab with the first selected", "a", [](TabModel& m) { m.closeTabsToRight(table("b")); }, {"a", "b"}, "a"},
        {"closing to the right of a tab that is not open does nothing", "a", [](TabModel& m) { m.closeTabsToRight(table("x")); }, {"a", "b", "c", "d"}, "a"},
        {"closing the others selects the kept tab", "d", [](TabModel& m) { m.closeOtherTabs(table("b")); }, {"b"}, "b"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer caseBuffer;
        TabModel m(&caseBuffer);
        for (const char* name : {"a", "b", "c", "d"})
            m.openTablePermanently(QString::fromUtf8(name));
        // Opening four tabs leaves the last one selected, so the starting selection of the case is
        // set explicitly.
        m.handleTabSelection(table(c.selected));
        c.close(m);
        QStringList labels;
        for (const DatabaseTab& tab : m.openTabs())
            labels.append(label(tab));
        EXPECT_EQ(labels, c.tabs);
        EXPECT_EQ(label(m.selectedTab()), c.selectedAfter);
    }
}

// With no neighbour left, selection and preview both become empty. The record has to go too, or a
// table opened again would start with hasLoaded already set.
TEST_F(TabModelTest, ClosingTheLastTabSelectsNothingAndDropsItsState)
{
    model.openTableTemporarily(QStringLiteral("a"));
    markLoaded("a");
    model.closeTab(table("a"));
    EXPECT_TRUE(model.openTabs().isEmpty());
    EXPECT_FALSE(model.selectedTab());
    EXPECT_FALSE(model.temporaryTab());
    EXPECT_TRUE(model.tableStates().isEmpty());

    model.createNewQueryTab();
    model.closeTab(model.openTabs().at(0));
    EXPECT_TRUE(model.queryStates().isEmpty());
}

// Unlike closeTab, closeOtherTabs closes tabs with unsaved edits without a question. A caller that
// wants a confirmation has to arrange it before the call.
TEST_F(TabModelTest, ClosingOthersAsksNothingEvenWithLocalEdits)
{
    openPermanently({"a", "b"});
    model.reportEditState(QStringLiteral("a"), true, 2, true);
    QSignalSpy asked(&model, &TabModel::closeConfirmationRequested);
    model.closeOtherTabs(table("b"));
    EXPECT_EQ(tabs(), QStringList{"b"});
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(model.tableStates().contains(QStringLiteral("a")));
}

// With local edits reported, closeTab does not close: it remembers the tab, emits the request once
// and leaves the tab open until an answer comes.
TEST_F(TabModelTest, ClosingATableTabWithLocalEditsAsksFirst)
{
    struct Case {
        int changeCount;
        QString message;
    };
    // The reported flag decides whether to ask, not the count, so even 0 changes lead to a
    // question. Only a count of 1 uses the singular; 0 and 2 take the plural.
    const Case cases[] = {
        {0, "The table 'orders' has 0 uncommitted changes. Do you want to discard these changes?"},
        {1, "The table 'orders' has 1 uncommitted change. Do you want to discard these changes?"},
        {2, "The table 'orders' has 2 uncommitted changes. Do you want to discard these changes?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changeCount);
        EditBuffer caseBuffer;
        TabModel m(&caseBuffer);
        m.openTablePermanently(QStringLiteral("orders"));
        m.reportEditState(QStringLiteral("orders"), true, c.changeCount, true);
        QSignalSpy asked(&m, &TabModel::closeConfirmationRequested);
        m.closeTab(table("orders"));
        EXPECT_EQ(asked.count(), 1);
        EXPECT_EQ(m.openTabs().size(), 1);
        EXPECT_EQ(label(m.tabToClose()), QStringLiteral("orders"));
        EXPECT_EQ(TabModel::closeWarningTitle(), QStringLiteral("Unsaved Changes"));
        EXPECT_EQ(m.closeWarningMessage(), c.message);
    }
    // The fixture's own model has no tab waiting to be closed, so the message falls back to
    // wording without a table name.
    EXPECT_EQ(model.closeWarningMessage(), QStringLiteral("This tab has uncommitted changes. Do you want to discard them?"));
}

// Both answers end the question by clearing tabToClose. Keeping the tab leaves its unsaved edits
// flagged, which is why the second closeTab gets as far as a question again.
TEST_F(TabModelTest, CancelKeepsTheTabAndDiscardClosesIt)
{
    openPermanently({"orders", "items"});
    model.reportEditState(QStringLiteral("orders"), true, 1, true);

    model.closeTab(table("orders"));
    model.keepTabOpen();
    EXPECT_EQ(tabs(), (QStringList{"orders", "items"}));
    // The tab in question was never the selected one, and asking about it must not move the
    // selection.
    EXPECT_EQ(label(model.selectedTab()), QStringLiteral("items"));
    EXPECT_TRUE(model.tableState(QStringLiteral("orders")).hasUnsavedEdits);
    EXPECT_FALSE(model.tabToClose());

    model.closeTab(table("orders"));
    model.discardChangesAndClose();
    EXPECT_EQ(tabs(), QStringList{"items"});
    EXPECT_FALSE(model.tableStates().contains(QStringLiteral("orders")));
    EXPECT_FALSE(model.tabToClose());
}

// Discarding clears the table's row edits, not everything queued for that table. A truncate is an
// operation on the table as a whole and outlives the closed tab.
TEST_F(TabModelTest, DiscardingOnCloseDropsTheTablesRowEditsFromTheBuffer)
{
    openPermanently({"orders", "items"});
    buffer.addEdit(rowEdit(QStringLiteral("orders")));
    buffer.addEdit(rowEdit(QStringLiteral("items")));
    buffer.truncateTable(truncateEdit(QStringLiteral("orders")));
    // Needed to reach the question at all: edits that are only in the buffer do not make closeTab
    // ask.
    model.reportEditState(QStringLiteral("orders"), true, 1, true);

    model.closeTab(table("orders"));
    model.discardChangesAndClose();

    // Of the three queued edits, only the row edit of orders is gone. The remaining two keep their
    // order, items first and the truncate last.
    ASSERT_EQ(buffer.pendingEdits().size(), 2);
    EXPECT_EQ(buffer.pendingEdits().at(0)->table, QStringLiteral("items"));
    EXPECT_EQ(buffer.pendingEdits().at(1)->kind(), DatabaseEdit::Kind::truncateTable);
}

// Two sources of "unsaved" are kept apart here. tabHasUnsavedChanges also counts edits pending in
// the buffer, whereas closeTab asks only about edits reported by the tab itself. Pending edits are
// not lost by closing, so the buffer still holds its one edit afterwards.
TEST_F(TabModelTest, PendingEditsAloneNeitherAskNorAreTouchedOnClose)
{
    openPermanently({"orders"});
    buffer.addEdit(rowEdit(QStringLiteral("orders")));
    EXPECT_TRUE(model.tabHasUnsavedChanges(table("orders")));
    QSignalSpy asked(&model, &TabModel::closeConfirmationRequested);
    model.closeTab(table("orders"));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_TRUE(model.openTabs().isEmpty());
    EXPECT_EQ(buffer.pendingEdits().size(), 1);
}

// Table a is unsaved through its reported state and b through the buffer; c has neither. The query
// tab stands at index 3, after the three tables.
TEST_F(TabModelTest, OnlyTableTabsHaveUnsavedChanges)
{
    openPermanently({"a", "b", "c"});
    model.createNewQueryTab();
    model.reportEditState(QStringLiteral("a"), true, 1, true);
    buffer.addEdit(rowEdit(QStringLiteral("b")));
    EXPECT_TRUE(model.tabHasUnsavedChanges(table("a")));
    EXPECT_TRUE(model.tabHasUnsavedChanges(table("b")));
    EXPECT_FALSE(model.tabHasUnsavedChanges(table("c")));
    EXPECT_FALSE(model.tabHasUnsavedChanges(model.openTabs().at(3)));
    // This list is drawn from the reported state alone, so b is missing although its tab counts as
    // having unsaved changes.
    EXPECT_EQ(model.tablesWithUnsavedEdits(), QStringList{"a"});
}

// The dragged tab ends at the index the target had before the move. Dragging a (index 0) onto c
// (index 2) gives b, c, a, d; dragging d (index 3) onto b (index 1) gives a, d, b, c. If either
// tab is not open, the order stays as it is.
TEST_F(TabModelTest, ReorderingPutsTheDraggedTabAtTheTargetsPlace)
{
    struct Case {
        const char* dragged;
        const char* target;
        QStringList tabs;
    };
    const Case cases[] = {
        {"a", "c", {"b", "c", "a", "d"}},
        {"d", "b", {"a", "d", "b", "c"}},
        {"b", "b", {"a", "b", "c", "d"}},
        {"x", "a", {"a", "b", "c", "d"}},
        {"a", "x", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        EditBuffer caseBuffer;
        TabModel m(&caseBuffer);
        for (const char* name : {"a", "b", "c"})
            m.openTablePermanently(QString::fromUtf8(name));
        // The fourth tab is the selected preview, so the cases also show that moving tabs,
        // including d itself, changes neither selection nor preview.
        m.openTableTemporarily(QStringLiteral("d"));
        m.reorderTabs(table(c.dragged), table(c.target));
        QStringList labels;
        for (const DatabaseTab& tab : m.openTabs())
            labels.append(label(tab));
        EXPECT_EQ(labels, c.tabs);
        EXPECT_EQ(label(m.selectedTab()), QStringLiteral("d"));
        EXPECT_EQ(label(m.temporaryTab()), QStringLiteral("d"));
    }
}

// A preview with unsaved edits must not be replaced by the next click, so such a report promotes
// it. Reports for other tables leave it alone.
TEST_F(TabModelTest, EditStateReportsWriteTheStateAndPromoteOnlyTheirOwnPreview)
{
    struct Case {
        const char* name;
        const char* reportingTable;
        bool hasUnsavedChanges;
        QString temporaryAfter;
    };
    const Case cases[] = {
        {"no unsaved changes keep the preview", "preview", false, "preview"},
        {"unsaved changes of another table keep the preview", "ordinary", true, "preview"},
        {"unsaved changes of the preview's table promote it", "preview", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBuffer caseBuffer;
        TabModel m(&caseBuffer);
        m.openTablePermanently(QStringLiteral("ordinary"));
        m.openTableTemporarily(QStringLiteral("preview"));
        // The count is 3 in each case, even where the flag is false. The first case therefore
        // shows that the flag, not the count, triggers the promotion.
        m.reportEditState(QString::fromUtf8(c.reportingTable), c.hasUnsavedChanges, 3, false);
        EXPECT_EQ(label(m.temporaryTab()), c.temporaryAfter);
        EXPECT_EQ(m.openTabs().size(), 2);

        const TableTabState state = m.tableState(QString::fromUtf8(c.reportingTable));
        EXPECT_EQ(state.hasUnsavedEdits, c.hasUnsavedChanges);
        EXPECT_EQ(state.changeCount, 3);
        EXPECT_FALSE(state.hasPrimaryKey);
        // The report fills in only its own fields; loading status and view keep the defaults of a
        // new record.
        EXPECT_FALSE(state.hasLoaded);
        EXPECT_EQ(state.selectedView, TableBrowserViewMode::data);
    }
}

// No call on the model happens between opening and promotion: it follows the buffer by itself. An
// edit for another table does not count, and promotion leaves the tab and its selection in place.
TEST_F(TabModelTest, PendingEditsOfThePreviewsTablePromoteIt)
{
    model.openTableTemporarily(QStringLiteral("orders"));
    buffer.addEdit(rowEdit(QStringLiteral("items")));
    EXPECT_EQ(label(model.temporaryTab()), QStringLiteral("orders"));
    buffer.truncateTable(truncateEdit(QStringLiteral("orders")));
    EXPECT_FALSE(model.temporaryTab());
    EXPECT_EQ(tabs(), QStringList{"orders"});
    EXPECT_EQ(label(model.selectedTab()), QStringLiteral("orders"));
}

TEST_F(TabModelTest, RenamesMoveTabsSelectionPreviewAndStates)
{
    openPermanently({"first"});
    model.openTableTemporarily(QStringLiteral("old"));
    markLoaded("old");
    // Records can exist for tables without an open tab. These two set up a rename onto a name that
    // already has a record.
    model.setTableField(QStringLiteral("closed"), &TableTabState::changeCount, 4);
    model.setTableField(QStringLiteral("taken"), &TableTabState::changeCount, 9);

    // A moved record replaces whatever was stored under the new name: taken ends with the 4 from
    // closed, not with its former 9. The three records old, closed and taken thus shrink to two.
    model.applyRenames({{QStringLiteral("old"), QStringLiteral("new")}, {QStringLiteral("closed"), QStringLiteral("taken")}});

    EXPECT_EQ(tabs(), (QStringList{"first", "new"}));
    EXPECT_EQ(label(model.selectedTab()), QStringLiteral("new"));
    EXPECT_EQ(label(model.temporaryTab()), QStringLiteral("new"));
    EXPECT_EQ(tableStateKeys(), (QStringList{"new", "taken"}));
    EXPECT_TRUE(model.tableState(QStringLiteral("new")).hasLoaded);
    EXPECT_EQ(model.tableState(QStringLiteral("taken")).changeCount, 4);
}

// The steps leave tabs for tables, a query, the new-table editor and the log, so reset has
// something to clear in each kind of record.
TEST_F(TabModelTest, ResetLeavesNoTabAndNoState)
{
    openPermanently({"a"});
    model.openTableTemporarily(QStringLiteral("b"));
    model.openTableSchema(QStringLiteral("c"));
    model.createNewQueryTab();
    model.openNewTableEditor();
    model.openQueryLog();

    model.reset();

    EXPECT_TRUE(model.openTabs().isEmpty());
    EXPECT_FALSE(model.selectedTab());
    EXPECT_FALSE(model.temporaryTab());
    EXPECT_TRUE(model.queryStates().isEmpty());
    EXPECT_TRUE(model.tableStates().isEmpty());
    EXPECT_TRUE(model.newTableStates().isEmpty());
}

// A request raises a counter in the table's record and emits a signal carrying the table name.
// Repeating the same request must be noticed again, which a plain boolean set twice would not
// allow.
TEST_F(TabModelTest, RequestsGrowTheirCounterAndAreAnnouncedEveryTime)
{
    QSignalSpy refresh(&model, &TabModel::refreshRequested);
    QSignalSpy commit(&model, &TabModel::commitRequested);
    QSignalSpy discard(&model, &TabModel::discardRequested);
    model.requestRefresh(QStringLiteral("a"));
    model.requestRefresh(QStringLiteral("a"));
    model.requestCommit(QStringLiteral("a"));
    model.requestDiscard(QStringLiteral("b"));

    const TableTabState a = model.tableState(QStringLiteral("a"));
    EXPECT_EQ(a.refreshTrigger, 2);
    EXPECT_EQ(a.commitTrigger, 1);
    // The primary key was never reported for this table; a new record assumes there is one.
    EXPECT_TRUE(a.hasPrimaryKey);
    EXPECT_EQ(model.tableState(QStringLiteral("b")).discardTrigger, 1);
    ASSERT_EQ(refresh.count(), 2);
    // The outer index picks the second emission, the inner one its first argument.
    EXPECT_EQ(refresh.at(1).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(commit.count(), 1);
    ASSERT_EQ(discard.count(), 1);
    EXPECT_EQ(discard.at(0).at(0).toString(), QStringLiteral("b"));
}

// Counts the model's change signals in one total and collects the names of tables whose record
// changed. The handlers capture `this`, so the counter must stay alive for as long as they are
// connected and the model may emit.
class SignalCounter {
public:
    explicit SignalCounter(TabModel& model)
    {
        // The braced list compiles only because these four signals share one member pointer type.
        // The model is also the receiver, which lets a test drop all the handlers with a single
        // disconnect.
        for (auto signal : {&TabModel::openTabsChanged, &TabModel::selectedTabChanged, &TabModel::temporaryTabChanged,
                            &TabModel::closeConfirmationRequested})
            QObject::connect(&model, signal, &model, [this] { ++total; });
        QObject::connect(&model, &TabModel::tableStateChanged, &model, [this](const QString& name) {
            ++total;
            tables.append(name);
        });
        QObject::connect(&model, &TabModel::queryStateChanged, &model, [this] { ++total; });
        QObject::connect(&model, &TabModel::newTableStateChanged, &model, [this] { ++total; });
    }
    int total = 0;
    QStringList tables;
};

// Views react to each signal, so a call without effect has to stay silent. All operations run on
// one model in turn, which works because none of them may alter it.
TEST_F(TabModelTest, OperationsThatChangeNothingAnnounceNothing)
{
    openPermanently({"a"});
    model.openTableTemporarily(QStringLiteral("b"));
    markLoaded("b");
    // Stores the exact values that one of the operations reports again; without this, that report
    // would be a real change.
    model.reportEditState(QStringLiteral("a"), false, 0, true);

    const std::pair<const char*, std::function<void()>> noOps[] = {
        {"clicking the selected preview again", [&] { model.openTableTemporarily(QStringLiteral("b")); }},
        {"selecting the selected tab", [&] { model.handleTabSelection(table("b")); }},
        {"selecting a tab that is not open", [&] { model.handleTabSelection(table("x")); }},
        {"reordering a tab onto itself", [&] { model.reorderTabs(table("a"), table("a")); }},
        {"closing to the right of the last tab", [&] { model.closeTabsToRight(table("b")); }},
        {"switching outside the tabs", [&] { model.switchToTab(0); }},
        {"closing a tab that is not open", [&] { model.forceCloseTab(table("x")); }},
        {"writing a field's current value", [&] { markLoaded("b"); }},
        {"reporting the same edit state", [&] { model.reportEditState(QStringLiteral("a"), false, 0, true); }},
        {"answering without a question", [&] { model.discardChangesAndClose(); }},
        {"renaming a table that has neither tab nor state", [&] { model.applyRenames({{"x", "y"}}); }},
    };
    for (const auto& [name, operation] : noOps) {
        SCOPED_TRACE(name);
        SignalCounter counter(model);
        operation();
        EXPECT_EQ(counter.total, 0);
        // Cuts the handlers off while the counter still exists. Otherwise the next operation would
        // call into a destroyed object.
        QObject::disconnect(&model, nullptr, &model, nullptr);
    }
    EXPECT_EQ(tabs(), (QStringList{"a", "b"}));
}

// Replacing one preview by another changes tabs, selection and preview at once, yet each is
// announced a single time.
TEST_F(TabModelTest, ARealChangeIsAnnouncedOnceAfterTheOperation)
{
    openPermanently({"a"});
    model.openTableTemporarily(QStringLiteral("b"));
    markLoaded("b");

    QSignalSpy tabsChanged(&model, &TabModel::openTabsChanged);
    QSignalSpy selected(&model, &TabModel::selectedTabChanged);
    QSignalSpy temporary(&model, &TabModel::temporaryTabChanged);
    SignalCounter counter(model);
    bool consistent = true;
    // Looks at the model from inside the first kind of signal. Selection and preview must already
    // point at open tabs, so the model has to finish all its updates before it emits anything.
    QObject::connect(&model, &TabModel::openTabsChanged, &model, [&] {
        consistent = consistent && model.selectedTab() && model.isOpen(*model.selectedTab())
            && model.temporaryTab() && model.isOpen(*model.temporaryTab());
    });

    model.openTableTemporarily(QStringLiteral("c"));

    EXPECT_EQ(tabsChanged.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(temporary.count(), 1);
    // Only b is named: its record was dropped with the tab, while c has no record yet.
    EXPECT_EQ(counter.tables, QStringList{"b"});
    EXPECT_TRUE(consistent);

    counter.tables.clear();
    markLoaded("c");
    // The second write finds the value already set and adds no further signal.
    markLoaded("c");
    EXPECT_EQ(counter.tables, QStringList{"c"});
}

// A handler may write to the model while the model is still announcing. Such a write must be kept
// and announced in its turn.
TEST_F(TabModelTest, HandlersMayCallBackInWhileChangesAreAnnounced)
{
    // A view made for a new tab marks its first load from the tabs' change handler.
    QObject::connect(&model, &TabModel::openTabsChanged, &model, [&] {
        for (const DatabaseTab& tab : model.openTabs()) {
            // A table already marked is skipped, so later tab changes do not write to it again.
            if (tab.isTable() && !model.tableState(tab.tableName()).hasLoaded)
                model.setTableField(tab.tableName(), &TableTabState::hasLoaded, true);
        }
    });
    QSignalSpy states(&model, &TabModel::tableStateChanged);
    model.openTableTemporarily(QStringLiteral("a"));
    model.openTableTemporarily(QStringLiteral("b"));
    EXPECT_EQ(tableStateKeys(), QStringList{"b"});
    EXPECT_TRUE(model.tableState(QStringLiteral("b")).hasLoaded);
    EXPECT_EQ(states.count(), 3);  // a created, a dropped, b created
}

}  // namespace
}  // namespace vorn
