// Statements run through real sessions on the PostgreSQL and MariaDB test
// servers and a SQLite file, as the log tabs of two database windows show
// them.
#include "views/querylog/QueryLogView.h"

#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/querylog/QueryLogFooter.h"
#include "views/querylog/QueryLogListModel.h"
#include "views/querylog/QueryLogListView.h"
#include "views/tabs/TabModel.h"
#include "views/window/MainDatabaseView.h"

#include "support/AwaitTask.h"
#include "support/DatabaseTarget.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// Parameterised fixture: a test runs once per DatabaseTarget, with two sessions and two windows on
// one and the same connection. Both log tabs read QueryLog::shared(), which is why a statement run
// through one session can be checked in both windows.
class QueryLogIntegrationTest : public testing::TestWithParam<DatabaseTarget> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The table name must not exist on a server that keeps its data between runs, so it ends
        // in ten hex digits of a fresh UUID. Id128 gives these without braces or dashes, and the
        // name can stand unquoted in SQL.
        m_missing = "missing_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
        const std::optional<Connection> target =
            targetConnection(GetParam(), "Log test", m_folder.filePath("log.sqlite"), &m_address);
        VORN_REQUIRE(target, "The test server");
        // SQLite opens a file and needs no password. For the servers the password is stored under
        // the connection's id before the loop below builds the first session.
        if (GetParam() != DatabaseTarget::sqlite) {
            VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
            await(KeychainService::savePassword(m_address.password, target->id));
            // Set only once the save has gone through, so TearDown deletes just what was really
            // stored.
            m_passwordId = target->id;
        }
        for (int window = 0; window < 2; ++window) {
            auto session = std::make_shared<DatabaseSession>(*target);
            auto view = std::make_unique<MainDatabaseView>(session, m_manager, AppSettings::shared(),
                                                           std::function<void()>{});
            // The footer shows its failed count from a width of 600 up, so the window has to be
            // wide enough to leave the tab that much.
            view->resize(900, 600);
            view->show();
            // Connecting and loading run asynchronously; up to 15 seconds are allowed for both to
            // finish before the log tab is opened.
            ASSERT_TRUE(QTest::qWaitFor([&] { return session->isConnected() && !session->isLoading(); }, 15000));
            view->tabModel().openQueryLog();
            QCoreApplication::processEvents();
            m_sessions.push_back(session);
            m_windows.push_back(std::move(view));
        }
    }

    void TearDown() override
    {
        // The windows go while m_sessions still owns the sessions, so no view is left to react
        // when these disconnect.
        m_windows.clear();
        for (const std::shared_ptr<DatabaseSession>& session : m_sessions)
            await(session->disconnect(false));
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
        // The log is shared by the whole process, so entries left here would show up in the next
        // test's counts.
        QueryLog::shared().clear();
    }

    QueryLogView& logTab(int window) const
    {
        auto* tab = m_windows[std::size_t(window)]->findChild<QueryLogView*>();
        EXPECT_NE(tab, nullptr);
        return *tab;
    }

    // The statement run in the first window; the error it failed with.
    std::optional<QString> run(const QString& sql)
    {
        // A failed statement arrives as an exception out of await. It becomes the returned text,
        // so std::nullopt means success.
        try {
            await(m_sessions.front()->executeQuery(sql));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return std::nullopt;
    }

    // Row 0 is the newest entry; the display text of column 0 is the statement itself.
    static QString query(const QueryLogView& tab, int row)
    {
        return tab.model()->index(row, 0).data().toString();
    }

    // Members are destroyed in reverse order: the folder with the SQLite file outlasts the
    // sessions, and m_manager outlasts the windows that were given it.
    QTemporaryDir m_folder;
    TemporaryPreferences m_preferences;
    ServerAddress m_address;
    std::optional<QUuid> m_passwordId;
    ConnectionManager m_manager;
    QString m_missing;
    std::vector<std::shared_ptr<DatabaseSession>> m_sessions;
    std::vector<std::unique_ptr<MainDatabaseView>> m_windows;
};

TEST_P(QueryLogIntegrationTest, StatementsOfOneWindowShowInBothAndClearEmptiesBoth)
{
    // Enough entries to scroll the second window's list away from the top.
    for (int i = 0; i < 200; ++i)
        QueryLog::shared().log(QStringLiteral("SELECT %1").arg(i), 0.001, std::nullopt);
    QCoreApplication::processEvents();
    QScrollBar* secondBar = logTab(1).listView()->verticalScrollBar();
    // setValue clamps to the maximum, so the range must exceed the 900 set next or the later
    // comparison would fail for the wrong reason.
    ASSERT_GT(secondBar->maximum(), 1000);
    secondBar->setValue(900);

    // The line break and the indent must come back unchanged from the log.
    const QString multiLine = QStringLiteral("SELECT 1 AS one,\n       2 AS two");
    EXPECT_EQ(run(QStringLiteral("SELECT 42")), std::nullopt);
    const std::optional<QString> failure = run("SELECT * FROM " + m_missing);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(run(multiLine), std::nullopt);
    QCoreApplication::processEvents();

    // The statements ran in the first window's session alone, yet both tabs must list them newest
    // first: row 0 the two-line statement, row 1 the failed one, row 2 SELECT 42.
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        const QueryLogView& tab = logTab(window);
        EXPECT_FALSE(tab.showsEmptyState());
        const QModelIndex newest = tab.model()->index(0, 0);
        EXPECT_EQ(newest.data().toString(), multiLine);
        EXPECT_TRUE(newest.data(QueryLogListModel::ExecutionTimeRole).isValid());
        EXPECT_FALSE(newest.data(QueryLogListModel::ErrorRole).isValid());

        const QModelIndex failed = tab.model()->index(1, 0);
        EXPECT_EQ(failed.data().toString(), "SELECT * FROM " + m_missing);
        const QString error = failed.data(QueryLogListModel::ErrorRole).toString();
        // The server's own text, naming the missing table.
        EXPECT_TRUE(error.contains(m_missing)) << error.toStdString();
        EXPECT_EQ(query(tab, 2), QStringLiteral("SELECT 42"));

        // The expected numbers are read from the log instead of being fixed at 203, so they hold
        // whatever else the sessions have logged.
        const qsizetype entries = QueryLog::shared().entries().size();
        EXPECT_EQ(tab.model()->rowCount(), entries);
        EXPECT_EQ(tab.footer()->countLabel()->text(), QueryLogFooter::countText(entries));
        EXPECT_EQ(tab.footer()->failedLabel()->text(),
                  QString::number(QueryLog::shared().failedCount()) + QStringLiteral(" failed"));
        EXPECT_TRUE(tab.footer()->failedGroup()->isVisibleTo(tab.footer()));
        EXPECT_TRUE(tab.footer()->totalGroup()->isVisibleTo(tab.footer()));
    }
    // The statements arrived above the rows the user was reading.
    EXPECT_EQ(secondBar->value(), 900);

    // The click is made in the second window; the first one must empty too, since the button
    // clears the shared log.
    QTest::mouseClick(logTab(1).footer()->clearButton(), Qt::LeftButton);
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        EXPECT_TRUE(logTab(window).showsEmptyState());
        EXPECT_EQ(logTab(window).model()->rowCount(), 0);
        EXPECT_EQ(logTab(window).footer()->countLabel()->text(), QStringLiteral("0 queries"));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryLogIntegrationTest,
                         testing::Values(DatabaseTarget::postgres, DatabaseTarget::mariadb, DatabaseTarget::sqlite),
                         targetName);

}  // namespace
}  // namespace vorn
