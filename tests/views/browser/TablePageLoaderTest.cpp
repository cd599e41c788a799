/*
 * Checks how a table's rows are read page by page and counted. The page number comes from the
 * binding, while sort and filter come with each query; a load ends with either a page or an error
 * message. A count started by countRows arrives later in the binding, so the tests wait for it
 * there, whereas fetchExactCount hands its result back through its own task. Reading a number out
 * of a count result needs no session and is tested apart at the end.
 */
#include "views/browser/TablePageLoader.h"

#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/browser/PageSizeBinding.h"
#include "views/tabs/TabModel.h"
#include "views/tabs/TableTabBinding.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The loader over a real session on a SQLite file with a 350-row table
// "items" (id, name, qty), and no widget anywhere. SQLite answers before a
// later read can start; a count overtaken by a later one is dropped against
// a server in TableBrowserViewIntegrationTest.
class TablePageLoaderTest : public ::testing::Test {
protected:
    // Each object is built from those before it, down to the loader, which needs the session and
    // the binding. The order of the member declarations decides this, not the order of this list.
    TablePageLoaderTest()
        : session(std::make_shared<DatabaseSession>(connection()))
        , tabModel(&editBuffer)
        , pageSize(session, manager)
        , binding(tabModel, QStringLiteral("items"), pageSize)
        , loader(session, binding, settings)
    {
        manager.saveConnection(session->connection());
    }

    // A load needs an open connection, so connecting is finished before any test body starts.
    void SetUp() override { test::await(session->connect()); }

    static Connection connection()
    {
        // One folder serves all the tests and lasts until the program ends. The fresh UUID in the
        // file name gives every fixture a database of its own.
        static QTemporaryDir folder;
        const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
        // The ids run from 1 to 350 and qty is the id modulo 7, so each value from 0 to 6 occurs
        // in exactly 50 rows.
        test::makeSqliteFile(path, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                                                                                                          "WHERE i < 350) INSERT INTO items SELECT i, 'item ' || i, i % 7 FROM n")});
        return test::sqliteConnection(path, QStringLiteral("Items"));
    }

    // An empty optional stands for a dropped load, which is not the same as a failed one: that has
    // a value with an error message in it.
    std::optional<TablePageLoad> load(TablePageQuery query = {}) { return test::await(loader.loadPage(std::move(query))); }
    // Any count already in the binding satisfies this at once, so a test that counts twice has to
    // reset the count in between.
    bool waitForCount() const
    {
        return QTest::qWaitFor([&] { return binding.totalRowCount().has_value(); }, 10000);
    }

    test::TemporaryPreferences preferences;
    AppSettings& settings = AppSettings::shared();
    ConnectionManager manager;
    std::shared_ptr<DatabaseSession> session;
    EditBuffer editBuffer;
    TabModel tabModel;
    PageSizeBinding pageSize;
    TableTabBinding binding;
    TablePageLoader loader;
};

TEST_F(TablePageLoaderTest, ReadsTheBindingsPageInTheQuerysOrderUnderItsFilter)
{
    // Pages count from zero: page 1 at size 100 skips the first 100 rows.
    binding.setCurrentPage(1);
    std::optional<TablePageLoad> loaded = load({QStringLiteral("id"), SortDirection::descending, QStringLiteral("qty = 0")});
    ASSERT_TRUE(loaded && loaded->page) << (loaded ? loaded->errorMessage.toStdString() : "dropped");
    // 50 rows have qty 0; the second page of 100 holds none of them.
    EXPECT_EQ(loaded->page->rowCount(), 0);
    binding.setCurrentPage(0);
    loaded = load({QStringLiteral("id"), SortDirection::descending, QStringLiteral("qty = 0")});
    ASSERT_TRUE(loaded && loaded->page);
    ASSERT_EQ(loaded->page->rowCount(), 50);
    // The ids with qty 0 are the multiples of 7. In descending order they begin with 350 and end
    // with 7 in the fiftieth row, which has index 49.
    EXPECT_EQ(loaded->page->cell(0, 0), QStringLiteral("350"));
    EXPECT_EQ(loaded->page->cell(49, 0), QStringLiteral("7"));
    EXPECT_EQ(loaded->schema, session->editSchema());
}

TEST_F(TablePageLoaderTest, AFailedOrImpossibleLoadGivesItsMessageAndNoPage)
{
    std::optional<TablePageLoad> loaded = load({std::nullopt, SortDirection::ascending, QStringLiteral("no_such_column = 1")});
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->page);
    EXPECT_TRUE(loaded->errorMessage.contains(QStringLiteral("no_such_column"))) << loaded->errorMessage.toStdString();

    // This page number is 42949672. At 100 rows a page the offset would be 4294967200, beyond the
    // largest int, 2147483647. The message counts pages from one and so names 42949673.
    binding.setCurrentPage(std::numeric_limits<int>::max() / 50);
    loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->page);
    EXPECT_EQ(loaded->errorMessage, QStringLiteral("The page size 100 at page %1 cannot be loaded.").arg(std::numeric_limits<int>::max() / 50 + 1));
}

TEST_F(TablePageLoaderTest, CountsTheRowsUnderTheFilter)
{
    loader.countRows(std::nullopt);
    ASSERT_TRUE(waitForCount());
    EXPECT_EQ(binding.totalRowCount(), 350);

    // Without this the 350 from before would end the next wait before the filtered count is there.
    loader.resetRowCount();
    EXPECT_EQ(binding.totalRowCount(), std::nullopt);
    loader.countRows(QStringLiteral("qty = 0"));
    ASSERT_TRUE(waitForCount());
    EXPECT_EQ(binding.totalRowCount(), 50);

    QCoro::Task<std::optional<qint64>> exact = loader.fetchExactCount(QStringLiteral("qty = 1"));
    EXPECT_EQ(test::await(std::move(exact)), 50);
}

TEST(TablePageLoaderCountTest, CountResultsAreReadAsWholeNumbersOnly)
{
    // Builds a result of one column and one row, whose cell is NULL when no text is given.
    const auto resultWith = [](std::optional<QString> cell) {
        QueryResult result;
        result.columns.append(ColumnInfo{});
        if (cell)
            result.appendCell(*cell);
        else
            result.appendNullCell();
        result.endRow();
        return result;
    };
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(QStringLiteral("42"))), 42);
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(QStringLiteral("+7"))), 7);
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(QStringLiteral(" 42"))), std::nullopt);
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(QStringLiteral("4e2"))), std::nullopt);
    // Twenty digits exceed the largest 64-bit integer, 9223372036854775807, so the text gives no
    // count instead of a wrapped or capped one.
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(QStringLiteral("99999999999999999999"))), std::nullopt);
    EXPECT_EQ(TablePageLoader::countFromResult(resultWith(std::nullopt)), std::nullopt);
    // A column without any row gives no count either, rather than zero.
    QueryResult empty;
    empty.columns.append(ColumnInfo{});
    EXPECT_EQ(TablePageLoader::countFromResult(empty), std::nullopt);
}

}  // namespace
}  // namespace vorn
