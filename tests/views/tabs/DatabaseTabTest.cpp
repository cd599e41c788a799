/*
 * Covers the value type that names a tab and the default state of the objects that belong to tabs.
 * A DatabaseTab is a kind with an optional payload, a table name or a UUID. Its id() is a text
 * form that fromId() turns back into an equal tab, and drag and drop in the tab bar relies on that
 * round trip. Equality and hashing use the same kind and payload, so tabs can be kept in a QSet.
 */
#include "views/tabs/DatabaseTab.h"
#include "views/tabs/NewTableColumn.h"
#include "views/tabs/NewTableTabState.h"
#include "views/tabs/TableTabState.h"

#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The id joins kind and payload with "_" and the view identity with "-", while the payload is kept
// as it is: the table a_b gives "table_a_b" and "table-a_b". The query log has no payload, and its
// two forms are the same.
TEST(DatabaseTabTest, IdsAndViewIdentitiesFollowKindAndPayload)
{
    const QUuid uuid = QUuid::createUuid();
    // QUuid writes lower case, but the ids carry the UUID in upper case.
    const QString upper = uuid.toString(QUuid::WithoutBraces).toUpper();
    struct Case {
        DatabaseTab tab;
        QString id;
        QString viewIdentity;
    };
    const Case cases[] = {
        {DatabaseTab::table(QStringLiteral("orders")), QStringLiteral("table_orders"), QStringLiteral("table-orders")},
        {DatabaseTab::table(QStringLiteral("a_b")), QStringLiteral("table_a_b"), QStringLiteral("table-a_b")},
        {DatabaseTab::queryLog(), QStringLiteral("queryLog"), QStringLiteral("queryLog")},
        {DatabaseTab::query(uuid), QStringLiteral("query_") + upper, QStringLiteral("query-") + upper},
        {DatabaseTab::newTable(uuid), QStringLiteral("newTable_") + upper, QStringLiteral("newTable-") + upper},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tab.id(), c.id);
        EXPECT_EQ(c.tab.viewIdentity(), c.viewIdentity);
    }
    const QString queryId = DatabaseTab::query(uuid).id();
    // Six characters for "query_" and 36 for the UUID, which is 32 hex digits and 4 hyphens.
    EXPECT_EQ(queryId.size(), 6 + 36);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^query_[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(queryId).hasMatch());
}

// Prefixes must match exactly, including case, while the UUID may be in either case. Everything
// after "table_" is the name, even if it is empty or looks like another id, so "table_query_x" is
// the table query_x.
TEST(DatabaseTabTest, AnIdReadsBackAsItsTab)
{
    const QUuid uuid = QUuid::createUuid();
    const QString lower = uuid.toString(QUuid::WithoutBraces);
    struct Case {
        QString id;
        std::optional<DatabaseTab> tab;
    };
    // The first rejected id has braces around its UUID, as QUuid::toString() writes by default.
    // QUuid itself can read that form, so fromId has to be stricter than the plain conversion.
    const Case cases[] = {
        {DatabaseTab::query(uuid).id(), DatabaseTab::query(uuid)},
        {QStringLiteral("query_") + lower, DatabaseTab::query(uuid)},
        {DatabaseTab::newTable(uuid).id(), DatabaseTab::newTable(uuid)},
        {QStringLiteral("queryLog"), DatabaseTab::queryLog()},
        {QStringLiteral("table_orders"), DatabaseTab::table(QStringLiteral("orders"))},
        {QStringLiteral("table_a_b_"), DatabaseTab::table(QStringLiteral("a_b_"))},
        {QStringLiteral("table_"), DatabaseTab::table(QString())},
        {QStringLiteral("table_query_x"), DatabaseTab::table(QStringLiteral("query_x"))},
        // No tab ids.
        {QStringLiteral("query_") + uuid.toString(), std::nullopt},
        {QStringLiteral("query_not-a-uuid"), std::nullopt},
        {QStringLiteral("newTable_"), std::nullopt},
        {QStringLiteral("queryLog "), std::nullopt},
        {QStringLiteral("querylog"), std::nullopt},
        {QStringLiteral("Table_orders"), std::nullopt},
        {QStringLiteral("orders"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseTab::fromId(c.id), c.tab) << c.id.toStdString();
}

TEST(DatabaseTabTest, EqualityAndHashFollowKindAndPayload)
{
    const QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(DatabaseTab::table(QStringLiteral("users")), DatabaseTab::table(QStringLiteral("users")));
    EXPECT_EQ(qHash(DatabaseTab::table(QStringLiteral("users"))), qHash(DatabaseTab::table(QStringLiteral("users"))));
    EXPECT_NE(DatabaseTab::table(QStringLiteral("Users")), DatabaseTab::table(QStringLiteral("users")));
    // The same UUID under two kinds makes two different tabs, so the kind has to take part in the
    // comparison.
    EXPECT_NE(DatabaseTab::query(uuid), DatabaseTab::newTable(uuid));
    EXPECT_EQ(DatabaseTab::queryLog(), DatabaseTab::queryLog());
    // A table with an empty name is still a table and must not be taken for the log.
    EXPECT_NE(DatabaseTab::queryLog(), DatabaseTab::table(QString()));

    // Five entries with "users" listed twice, so four remain. This needs equal tabs to have equal
    // hashes.
    const QSet<DatabaseTab> tabs{DatabaseTab::query(uuid), DatabaseTab::newTable(uuid), DatabaseTab::queryLog(),
                                 DatabaseTab::table(QStringLiteral("users")), DatabaseTab::table(QStringLiteral("users"))};
    EXPECT_EQ(tabs.size(), 4);
}

TEST(DatabaseTabTest, NewStatesStartAtTheirDefaults)
{
    const TableTabState table;
    EXPECT_FALSE(table.queryResult);
    EXPECT_FALSE(table.isLoading || table.hasLoaded || table.hasUnsavedEdits);
    EXPECT_TRUE(table.hasPrimaryKey);
    EXPECT_EQ(table.currentPage + table.refreshTrigger + table.commitTrigger + table.discardTrigger + table.changeCount, 0);
    EXPECT_EQ(table.selectedView, TableBrowserViewMode::data);
    // The text of this view mode differs from the name of its enumerator.
    EXPECT_EQ(toString(TableBrowserViewMode::structure), QStringLiteral("Schema"));

    // Two states built from defaults must still be told apart, so each gets an id of its own.
    EXPECT_NE(NewTableTabState{}.id, NewTableTabState{}.id);

    NewTableColumn column;
    EXPECT_EQ(column.type, QStringLiteral("TEXT"));
    EXPECT_TRUE(column.nullable);
    // A copy takes over the id and is therefore equal. Changing nothing but the id breaks the
    // equality, so two columns with the same name and type remain distinct.
    NewTableColumn sameButId = column;
    EXPECT_EQ(sameButId, column);
    sameButId.id = QUuid::createUuid();
    EXPECT_NE(sameButId, column);
}

}  // namespace
}  // namespace vorn
