// The table browser against the real PostgreSQL and MariaDB test servers.
#include "views/browser/TableBrowserFixture.h"

#include "database/DatabaseDriverFactory.h"
#include "services/KeychainService.h"
#include "support/TestEnvironment.h"
#include "views/components/LoadErrorPanel.h"
#include "views/browser/TableStatusBar.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace vorn {
namespace {

enum class Server { postgres,
                    mariadb };

// GoogleTest accepts only letters, digits and underscores in these names.
std::string serverName(const ::testing::TestParamInfo<Server>& info)
{
    return info.param == Server::postgres ? "PostgreSQL" : "MariaDB";
}

// With pages of 100 this makes three full pages and a last one of 50. As 350 is 7 * 50, each qty
// from 0 to 6 also has exactly 50 rows.
constexpr int tableRows = 350;

// Works with two connections: m_admin creates, fills and drops the table, and m_browser holds the
// session under test.
class TableBrowserServerTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const std::optional<test::ServerAddress> address =
            isPostgres() ? test::TestEnvironment::postgres(true) : test::TestEnvironment::mariadb(true);
        VORN_REQUIRE(address, "The test server");
        VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
        m_address = *address;
        m_admin = DatabaseDriverFactory::createDriver(isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb);
        test::await(m_admin->connect(m_address.host, m_address.port, m_address.database, m_address.user,
                                     m_address.password, std::nullopt, SSLMode::disable));
        // The rows have to be there before a view exists, because a view starts its first load by
        // itself.
        createItems();

        m_connection.id = QUuid::createUuid();
        m_connection.name = QStringLiteral("Server");
        m_connection.type = isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb;
        m_connection.host = m_address.host;
        m_connection.port = m_address.port;
        m_connection.database = m_address.database;
        m_connection.username = m_address.user;
        m_connection.sslMode = SSLMode::disable;
        m_connection.createdAt = QDateTime::currentDateTimeUtc();
        m_connection.pageSize = 100;
        // The Connection holds no password, so it has to be in the keychain under this id before
        // the fixture connects.
        test::await(KeychainService::savePassword(m_address.password, m_connection.id));
        m_browser = std::make_unique<test::TableBrowserFixture>(m_connection);
        m_browser->connect();
        ASSERT_TRUE(m_browser->session->isConnected());
    }

    void TearDown() override
    {
        // Without a driver, SetUp ended before it made a table or saved a password.
        if (!m_admin)
            return;
        if (m_browser) {
            // The view goes while its session is still connected, and the session goes before the
            // DROP, which on PostgreSQL would wait for a lock that the session still held on the
            // table.
            m_browser->view.reset();
            test::await(m_browser->session->disconnect(false));
            test::await(KeychainService::deletePassword(m_connection.id));
        }
        // The name is set before CREATE TABLE runs, so IF EXISTS covers a table that was never
        // made.
        if (!m_table.isEmpty())
            test::await(m_admin->executeQuery(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(m_table)));
        test::await(m_admin->disconnect());
    }

    bool isPostgres() const { return GetParam() == Server::postgres; }

    // PostgreSQL quotes identifiers with double quotes, MariaDB with backticks. The name must not
    // contain the quote character itself; the generated ones have only letters, digits and
    // underscores.
    QString quoted(const QString& name) const
    {
        const QChar quote = isPostgres() ? QLatin1Char('"') : QLatin1Char('`');
        return quote + name + quote;
    }

    // A table of its own for each test case: they run in parallel.
    void createItems()
    {
        // Id128 writes the id as 32 hex digits without braces or hyphens. Twelve of them keep the
        // name short and a clash unlikely.
        m_table = QStringLiteral("browser_items_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        test::await(m_admin->executeQuery(
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER)").arg(quoted(m_table))));
        QStringList rows;
        // The first arg() fills both places marked %1. Row 10 becomes (10, 'item 10', 3), since 10
        // % 7 is 3.
        for (int i = 1; i <= tableRows; ++i)
            rows << QStringLiteral("(%1, 'item %1', %2)").arg(i).arg(i % 7);
        test::await(m_admin->executeQuery(
            QStringLiteral("INSERT INTO %1 (id, name, qty) VALUES ").arg(quoted(m_table)) + rows.join(u',')));
        // Refreshes the server's statistics now. The estimate test expects exactly 350 and cannot
        // wait for the server to analyse the table in its own time.
        test::await(m_admin->executeQuery(QStringLiteral("ANALYZE ") + (isPostgres() ? quoted(m_table) : QStringLiteral("TABLE ") + quoted(m_table))));
    }

    test::ServerAddress m_address;
    std::shared_ptr<DatabaseDriver> m_admin;
    QString m_table;
    Connection m_connection;
    std::unique_ptr<test::TableBrowserFixture> m_browser;
};

TEST_P(TableBrowserServerTest, PageThreeOfAHundredSendsItsLimitAndOffset)
{
    TableBrowserView& view = m_browser->open(m_table);
    ASSERT_FALSE(view.binding().errorMessage()) << view.binding().errorMessage()->toStdString();
    ASSERT_TRUE(m_browser->waitForCount());
    // Page numbers start at 0, so nextPage() goes from 2 to 3. The offset is 3 * 100 = 300, which
    // leaves the last 50 rows.
    view.binding().setCurrentPage(2);
    // Discards what the first load sent, so that a match below can only come from a later
    // statement.
    m_browser->takeStatements();

    view.nextPage();
    ASSERT_TRUE(m_browser->waitForLoad());
    const QStringList sent = m_browser->takeStatements();
    EXPECT_TRUE(test::anyContains(sent, QStringLiteral("LIMIT 100 OFFSET 300"))) << sent.join(u'\n').toStdString();
    EXPECT_EQ(view.binding().queryResult()->rowCount(), 50);
    EXPECT_EQ(view.statusBar()->rowRangeLabel()->text(), QStringLiteral("300-350 of 350 rows"));
}

TEST_P(TableBrowserServerTest, ABadWhereTextShowsTheServersMessage)
{
    TableBrowserView& view = m_browser->open(m_table);
    view.setWhereClause(QStringLiteral("nam = 'x'"));
    view.applyFilterExpression();
    ASSERT_TRUE(m_browser->waitForLoad());
    ASSERT_TRUE(view.binding().errorMessage());
    const QString message = *view.binding().errorMessage();
    EXPECT_EQ(view.currentContent(), view.errorPanel());
    // PostgreSQL's hint and position are expected as paragraphs of their own after the message.
    // For MariaDB only the message text is checked.
    if (isPostgres()) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("column \"nam\" does not exist"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("\n\nHint: Perhaps you meant"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("\n\nPosition: "))) << message.toStdString();
    } else {
        EXPECT_TRUE(message.contains(QStringLiteral("Unknown column 'nam'"))) << message.toStdString();
    }

    // The same view has to recover, with the old error gone. Rows 3, 10, 17 and so on up to 346
    // have qty 3, which makes 50, and the LIKE excludes none of them.
    view.setWhereClause(QStringLiteral("qty = 3 AND name LIKE 'item%'"));
    view.applyFilterExpression();
    ASSERT_TRUE(m_browser->waitForLoad());
    ASSERT_TRUE(m_browser->waitForCount());
    EXPECT_FALSE(view.binding().errorMessage());
    EXPECT_EQ(view.binding().totalRowCount(), 50);
}

TEST_P(TableBrowserServerTest, AFilterAppliedWhileTheOldCountRunsGetsItsOwnCount)
{
    AppSettings::shared().setUseEstimatedRowCount(true);
    // Built without open(), as this test reads only the binding's state and needs no visible
    // window.
    m_browser->view = m_browser->makeView(m_table);
    TableBrowserView& view = *m_browser->view;
    // The first page can arrive before the view's constructor returns (both
    // reads done on the driver's thread before they are awaited): wait on the
    // loading state, not on a signal that may already have been sent.
    ASSERT_TRUE(m_browser->waitForLoad());
    // The unfiltered table's count is still on its way.
    view.setWhereClause(QStringLiteral("qty = 3"));
    view.applyFilterExpression();
    ASSERT_TRUE(m_browser->waitForLoad());
    // The filtered count arrives; the unfiltered one, whenever it lands, must not replace it.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.binding().totalRowCount() == 50; }, 10000));
    // Leaves time for a late count of 350 to land. Without the wait, the check could pass before
    // the wrong number came in.
    QTest::qWait(300);
    EXPECT_EQ(view.binding().totalRowCount(), 50);
}

TEST_P(TableBrowserServerTest, TheEstimateServesWhenAllowedAndNoWhereTextIsSet)
{
    if (!isPostgres())
        GTEST_SKIP() << "InnoDB's row estimate is approximate";
    // Set before the view is made, because its first load already leads to a count.
    AppSettings::shared().setUseEstimatedRowCount(true);
    m_browser->open(m_table);
    ASSERT_TRUE(m_browser->waitForCount());
    EXPECT_EQ(m_browser->view->binding().totalRowCount(), tableRows);
    // The last takeStatements() call was in the fixture's constructor, so this covers all that was
    // logged since, the first load included.
    EXPECT_FALSE(test::anyContains(m_browser->takeStatements(), QStringLiteral("COUNT(*)")));
}

TEST_P(TableBrowserServerTest, ATabClosedWhileItsPageLoadsEndsQuietly)
{
    m_browser->view = m_browser->makeView(m_table);
    ASSERT_TRUE(m_browser->waitForLoad());
    // Both conditions are true but keep the server busy for at least 0.3 seconds; SLEEP returns 0
    // when it runs its full time.
    const QString slow = isPostgres() ? QStringLiteral("(SELECT pg_sleep(0.3)) IS NOT NULL")
                                      : QStringLiteral("(SELECT SLEEP(0.3)) = 0");
    m_browser->view->setWhereClause(slow);
    m_browser->view->applyFilterExpression();
    // Makes sure that the view is destroyed in the middle of a load and not after it.
    ASSERT_TRUE(m_browser->view->binding().isLoading());
    m_browser->view.reset();
    // Keeps the event loop running well past the sleep, so that a late answer can arrive when the
    // view is already gone.
    QTest::qWait(800);
    // The state is kept in the tab model, so it can still be read after the view is destroyed.
    const TableTabState state = m_browser->tabModel.tableState(m_table);
    EXPECT_TRUE(state.isLoading) << "nobody is left to end the load";
    EXPECT_FALSE(state.errorMessage);
}

// Runs each TEST_P once per server, with the server's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, TableBrowserServerTest, ::testing::Values(Server::postgres, Server::mariadb),
                         serverName);

}  // namespace
}  // namespace vorn
