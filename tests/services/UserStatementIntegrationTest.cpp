// The user's own statements through the session, on the real servers and
// SQLite files: sent at most once, never silently on a new connection,
// server-side cancels that leave the connection usable, PostgreSQL's
// rolled-back COMMIT, and commits that stay out of the user's transaction.
#include "SessionTestSupport.h"
#include "database/DatabaseErrorMessage.h"
#include "database/QueryLog.h"
#include "models/EditBuffer.h"
#include "models/EditFixtures.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "services/TableEditCommit.h"
#include "services/WindowCommit.h"
#include "support/DatabaseTarget.h"
#include "support/FollowedTask.h"
#include "support/TemporaryPreferences.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using vorn::test::await;
using vorn::test::DatabaseTarget;
using vorn::test::failureOf;
using vorn::test::follow;
using vorn::test::ServerAddress;

namespace {

QString queryFailed(const QString& message)
{
    return QStringLiteral("Query failed: ") + message;
}

// Compares the whole text, so a statement naming a unique table matches only its own runs. The
// tests read 0 as "not sent" and 1 as "sent once".
qsizetype logEntriesFor(const QString& sql)
{
    const QList<QueryLogEntry> entries = QueryLog::shared().entries();
    return std::count_if(entries.begin(), entries.end(), [&sql](const QueryLogEntry& entry) { return entry.query == sql; });
}

std::optional<QueryLogEntry> newestLogEntryFor(const QString& sql)
{
    // Takes the first match, which is the newest one only as long as entries() lists the newest
    // first.
    for (const QueryLogEntry& entry : QueryLog::shared().entries()) {
        if (entry.query == sql)
            return entry;
    }
    return std::nullopt;
}

class UserStatementTest : public ::testing::TestWithParam<DatabaseTarget> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        const std::optional<Connection> connection = test::targetConnection(
            GetParam(), QStringLiteral("User SQL"), m_directory.filePath(QStringLiteral("user.db")), &m_server);
        VORN_REQUIRE(connection, "The test server");
        m_connection = *connection;
        if (!isSQLite()) {
            // The session is built from the connection alone, without the password in m_server, so
            // the password is stored under the connection's id before a test connects.
            VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
            await(KeychainService::savePassword(m_server.password, m_connection.id));
        }
        m_admin = test::connectedAdmin(m_connection, m_server);
        // The log is shared by the whole process; emptying it after the admin has connected lets
        // each test count from zero.
        QueryLog::shared().clear();
    }

    void TearDown() override
    {
        // Sessions go first: a transaction left open in one could hold locks that the DROP
        // statements below would wait for.
        for (const std::shared_ptr<DatabaseSession>& session : m_sessions)
            await(session->disconnect(false));
        // GoogleTest runs TearDown even when SetUp stopped early, and then there may be no admin
        // connection yet.
        if (m_admin) {
            test::readyAdminForCleanUp(*m_admin);
            for (const QString& statement : std::as_const(m_cleanup))
                await(m_admin->executeQuery(statement));
            await(m_admin->disconnect());
        }
        for (const std::shared_ptr<DatabaseDriver>& driver : std::as_const(m_drivers))
            await(driver->disconnect());
        if (!isSQLite())
            await(KeychainService::deletePassword(m_connection.id));
    }

    bool isPostgres() const { return GetParam() == DatabaseTarget::postgres; }
    bool isSQLite() const { return GetParam() == DatabaseTarget::sqlite; }

    std::shared_ptr<DatabaseSession> connectedSession()
    {
        auto session = std::make_shared<DatabaseSession>(m_connection);
        // Kept in the list so that TearDown can disconnect the session even when a failed
        // assertion leaves the test early.
        m_sessions << session;
        await(session->connect());
        EXPECT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();
        return session;
    }

    // Another connection of the test's own, to hold locks and end connections.
    std::shared_ptr<DatabaseDriver> otherConnection()
    {
        // Apart from m_admin, so a BEGIN sent here does not draw the statements of run() and
        // scalar() into its transaction.
        std::shared_ptr<DatabaseDriver> driver = test::connectedAdmin(m_connection, m_server);
        m_drivers << driver;
        return driver;
    }

    QString quoted(const QString& name) const
    {
        // MariaDB quotes identifiers with backticks, the other two with double quotes. A quote
        // character inside the name is not doubled, so names must not contain one.
        const QChar quote = GetParam() == DatabaseTarget::mariadb ? QLatin1Char('`') : QLatin1Char('"');
        return quote + name + quote;
    }

    QString uniqueName(const QString& stem) const
    {
        // Id128 gives 32 hex digits without dashes, of which 12 are kept: the stem "once" becomes
        // a name of 4 + 1 + 12 = 17 characters. Runs against the same server thus do not collide.
        return stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    // A table (id, v) with the rows (1, 10) and (2, 20), dropped afterwards.
    QString createTable(const QString& name, const QString& qualifier = {})
    {
        // Quotes the two parts one by one, as one pair of quotes around both would make a single
        // name with a dot in it. The caller gets back the bare name and has to quote it itself.
        const QString reference = qualifier.isEmpty() ? quoted(name) : quoted(qualifier) + QLatin1Char('.') + quoted(name);
        run(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, v INTEGER)").arg(reference));
        run(QStringLiteral("INSERT INTO %1 VALUES (1, 10), (2, 20)").arg(reference));
        // Prepended, while tests append the schemas and databases they create, so tables are
        // dropped before what holds them. With a schema appended and then two tables made, the
        // list reads: second table, first table, schema.
        m_cleanup.prepend(QStringLiteral("DROP TABLE IF EXISTS ") + reference);
        return name;
    }

    void run(const QString& sql) { await(m_admin->executeQuery(sql)); }

    std::optional<QString> scalar(const QString& sql) { return await(m_admin->executeQuery(sql)).cellText(0, 0); }

    // The text is pasted after FROM, so a WHERE clause may follow the table, as in a count of the
    // rows with id 3. The count comes back as text, hence comparisons with "2" and not 2.
    QString rowCount(const QString& reference) { return scalar(QStringLiteral("SELECT count(*) FROM ") + reference).value_or(QString()); }

    QString connectionIdQuery() const
    {
        // Whatever is not PostgreSQL gets the MariaDB function, so tests that also run on SQLite
        // must not use this.
        return isPostgres() ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("SELECT CONNECTION_ID()");
    }

    // The server connection the session's user statements run on.
    QString userConnectionId(DatabaseSession& session)
    {
        // Sent as a user statement, so it is logged and meets the same refusals as one: right
        // after a replaced connection, this call would be the one that is turned down.
        return await(session.executeUserQuery(connectionIdQuery())).cellText(0, 0).value_or(QString());
    }

    // True once the server connection waits for a lock.
    bool waitsForLock(const QString& id)
    {
        const QString sql = isPostgres()
            ? QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND wait_event_type = 'Lock'").arg(id)
            : QStringLiteral("SELECT count(*) FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = %1 "
                             "AND trx_state = 'LOCK WAIT'")
                  .arg(id);
        // Tries 100 times with 20 ms between, so it gives up after two seconds or a little more.
        // qWait keeps the event loop running, which lets the followed statement make progress
        // meanwhile.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (scalar(sql) == QStringLiteral("1"))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Ends the server connection from the test's own, and waits until the server has let it go.
    void endConnection(const QString& id)
    {
        // Both statements return before the connection is really gone, so the server's own list is
        // asked until the id has left it.
        run(isPostgres() ? QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id) : QStringLiteral("KILL %1").arg(id));
        const QString stillThere = isPostgres()
            ? QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(id)
            : QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
        // Waits at most 100 times 50 ms, about five seconds, plus the time of the queries.
        for (int attempt = 0; attempt < 100 && scalar(stillThere) != QStringLiteral("0"); ++attempt)
            QTest::qWait(50);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // the failure recorded.
        ASSERT_EQ(scalar(stillThere), QStringLiteral("0"));
    }

    // Declared first and so destroyed last, after the drivers and sessions that may have the
    // SQLite file in it open.
    QTemporaryDir m_directory;
    test::TemporaryPreferences m_preferences;
    Connection m_connection;
    ServerAddress m_server;
    std::shared_ptr<DatabaseDriver> m_admin;
    QList<std::shared_ptr<DatabaseSession>> m_sessions;
    QList<std::shared_ptr<DatabaseDriver>> m_drivers;
    // Run in list order on the admin connection once the sessions are closed.
    QStringList m_cleanup;
};

// The tests that need a server to end or cancel a connection.
class UserStatementServerTest : public UserStatementTest {};
// Empty fixtures of their own, because GoogleTest instantiates parameters per fixture and these
// tests run on fewer databases.
class PostgresUserStatementTest : public UserStatementTest {};
class MariadbUserStatementTest : public UserStatementTest {};

TEST_P(UserStatementServerTest, AStatementWhoseConnectionIsLostWhileItRunsIsNotSentAgain)
{
    const QString table = quoted(createTable(uniqueName(QStringLiteral("once"))));
    const auto session = connectedSession();
    const QString id = userConnectionId(*session);
    const auto locker = otherConnection();
    await(locker->executeQuery(QStringLiteral("BEGIN")));
    // The uncommitted row with key 3 makes the session's insert of the same key wait, which keeps
    // that statement in flight until its connection is ended.
    await(locker->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (3, 30)").arg(table)));

    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (3, 31)").arg(table);
    const auto waiting = follow(session->executeUserQuery(insert));
    ASSERT_TRUE(waitsForLock(id));
    endConnection(id);
    ASSERT_TRUE(waiting->endsWithin(5000));
    // Had the insert been sent again, it would take the key the locker now gives up.
    await(locker->executeQuery(QStringLiteral("ROLLBACK")));

    EXPECT_EQ(databaseErrorMessage(waiting->failure), queryFailed(DatabaseSession::lostWhileRunningMessage));
    EXPECT_EQ(logEntriesFor(insert), 1);
    // The locker's row was rolled back, so a row with id 3 could only come from the session's
    // insert.
    EXPECT_EQ(rowCount(table + QStringLiteral(" WHERE id = 3")), "0");
    EXPECT_TRUE(session->isConnected());
    EXPECT_NE(userConnectionId(*session), id) << "the next statement runs on the new connection";
}

TEST_P(UserStatementServerTest, AfterAReplacedConnectionTheNextStatementIsNotSentAndTheOneAfterIs)
{
    // A table of one name in the connection's own place and in another one
    // that the user's SET search_path or USE points to.
    const QString name = uniqueName(QStringLiteral("same"));
    const QString other = uniqueName(QStringLiteral("elsewhere"));
    run((isPostgres() ? QStringLiteral("CREATE SCHEMA ") : QStringLiteral("CREATE DATABASE ")) + quoted(other));
    m_cleanup.append((isPostgres() ? QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE") : QStringLiteral("DROP DATABASE IF EXISTS %1"))
                         .arg(quoted(other)));
    createTable(name);
    createTable(name, other);

    const auto session = connectedSession();
    // Changes only the state of this server connection, which is lost with it; a new connection
    // starts again from the defaults.
    await(session->executeUserQuery(isPostgres() ? QStringLiteral("SET search_path TO ") + quoted(other)
                                                 : QStringLiteral("USE ") + quoted(other)));
    endConnection(userConnectionId(*session));
    // The window notices the loss with a read of its own and reconnects.
    test::SessionLogCapture log;
    // A read may be repeated on a new connection, so the caller gets its two rows although the
    // first attempt met a dead one. The log capture starts after the loss and sees just this
    // reconnect.
    EXPECT_EQ(await(session->fetchTableData(name, 10, 0, {}, {}, {})).rowCount(), 2);
    EXPECT_EQ(log.count(test::successLine), 1);

    // Left unqualified on purpose: before the loss the name meant the table in the other place, on
    // the new connection it means the one in the default place. Sending it would empty a table the
    // user did not have in mind.
    const QString truncate = QStringLiteral("TRUNCATE ") + quoted(name);
    EXPECT_EQ(failureOf(session->executeUserQuery(truncate)), queryFailed(DatabaseSession::connectionReplacedMessage));
    // No log entry means the statement was refused before it was sent, not turned down by the
    // server.
    EXPECT_EQ(logEntriesFor(truncate), 0);
    EXPECT_EQ(rowCount(quoted(name)), "2");
    EXPECT_EQ(rowCount(quoted(other) + QLatin1Char('.') + quoted(name)), "2");

    // Said once: the next run is sent, on the new connection's own defaults.
    const QueryResult counted = await(session->executeUserQuery(QStringLiteral("SELECT count(*) FROM ") + quoted(name)));
    EXPECT_EQ(counted.cellText(0, 0), "2");
}

TEST_P(UserStatementServerTest, InsideALostTransactionStatementsFailUntilRollback)
{
    const QString table = quoted(createTable(uniqueName(QStringLiteral("lost"))));
    const auto session = connectedSession();
    await(session->executeUserQuery(QStringLiteral("BEGIN")));
    await(session->executeUserQuery(QStringLiteral("INSERT INTO %1 VALUES (3, 30)").arg(table)));
    // Asking for the id is itself a statement inside the transaction, so the transaction is still
    // open when the connection ends.
    endConnection(userConnectionId(*session));
    test::SessionLogCapture log;

    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (4, 40)").arg(table);
    // Only some failure is asked for here, as the text depends on how the loss is noticed. From
    // the next statement on, the message is fixed.
    EXPECT_FALSE(failureOf(session->executeUserQuery(insert)).isEmpty());
    const QString lostTransaction = queryFailed(QStringLiteral(
        "The connection was lost during a transaction, which did not complete; send ROLLBACK before further statements"));
    EXPECT_EQ(failureOf(session->executeUserQuery(insert)), lostTransaction);
    // COMMIT is refused too: on a new connection it would succeed with nothing to commit and hide
    // that the insert of row 3 is gone.
    EXPECT_EQ(failureOf(session->executeUserQuery(QStringLiteral("COMMIT"))), lostTransaction);
    EXPECT_EQ(log.count(test::attemptingLine), 0) << "no reconnect inside the transaction";
    // MariaDB's client may know of the loss before the first is sent.
    EXPECT_LE(logEntriesFor(insert), 1);

    await(session->executeUserQuery(QStringLiteral("ROLLBACK")));
    // Rows 1 and 2 are left: row 3 went with the lost transaction and row 4 was not stored.
    EXPECT_EQ(await(session->executeUserQuery(QStringLiteral("SELECT count(*) FROM ") + table)).cellText(0, 0), "2");
    EXPECT_EQ(rowCount(table), "2");
}

// How a statement that waits on a row lock is cancelled on the server: by
// another connection, or by the session's own statement time limit.
struct Cancel {
    const char* name;
    // When true, the two limits are null and are not read.
    bool fromOutside;
    // PostgreSQL reads a bare statement_timeout in milliseconds and MariaDB reads
    // max_statement_time in seconds, so 300 and 0.3 are the same limit.
    const char* limitPostgres;
    const char* limitMariadb;
};

TEST_P(UserStatementServerTest, AStatementCancelledOnTheServerIsAServerErrorAndTheConnectionStays)
{
    const Cancel cancels[] = {
        {"by another connection", true, nullptr, nullptr},
        {"by the statement time limit", false, "SET statement_timeout = 300", "SET max_statement_time = 0.3"},
    };
    const QString table = quoted(createTable(uniqueName(QStringLiteral("cancelled"))));
    const auto locker = otherConnection();
    for (const Cancel& cancel : cancels) {
        SCOPED_TRACE(cancel.name);
        // Both rounds send the same UPDATE text, so without this the second would count two
        // entries where one is expected.
        QueryLog::shared().clear();
        const auto session = connectedSession();
        const QString id = userConnectionId(*session);
        if (!cancel.fromOutside)
            await(session->executeUserQuery(QString::fromLatin1(isPostgres() ? cancel.limitPostgres : cancel.limitMariadb)));
        await(locker->executeQuery(QStringLiteral("BEGIN")));
        // Holds the lock on row 1 until the ROLLBACK further down, so the session's update of that
        // row cannot finish by itself.
        await(locker->executeQuery(QStringLiteral("UPDATE %1 SET v = 11 WHERE id = 1").arg(table)));
        test::SessionLogCapture log;

        const QString update = QStringLiteral("UPDATE %1 SET v = 12 WHERE id = 1").arg(table);
        QElapsedTimer timer;
        timer.start();
        const auto waiting = follow(session->executeUserQuery(update));
        if (cancel.fromOutside) {
            ASSERT_TRUE(waitsForLock(id));
            // Started anew so that the time spent waiting for the lock to show is not counted.
            // With the time limit the clock runs from the send, and the 300 ms of the limit are
            // part of the 1000 allowed.
            timer.restart();
            run(isPostgres() ? QStringLiteral("SELECT pg_cancel_backend(%1)").arg(id) : QStringLiteral("KILL QUERY %1").arg(id));
        }
        EXPECT_TRUE(waiting->endsWithin(1000));
        EXPECT_LT(timer.elapsed(), 1000);
        // The lines above only record a failure; here the test stops, since the failure read below
        // exists only once the task has ended.
        ASSERT_TRUE(waiting->finished);
        await(locker->executeQuery(QStringLiteral("ROLLBACK")));

        const QString message = databaseErrorMessage(waiting->failure);
        EXPECT_TRUE(message.contains(isPostgres() ? QStringLiteral("canceling statement") : QStringLiteral("interrupted")))
            << message.toStdString();
        EXPECT_EQ(logEntriesFor(update), 1);
        EXPECT_EQ(log.count(test::attemptingLine), 0) << "not taken for a lost connection";
        // The locker's 11 was rolled back and the session's 12 was cancelled, which leaves the 10
        // the table was created with.
        EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(table)), "10");
        EXPECT_EQ(userConnectionId(*session), id) << "the next statement runs on the same connection";
    }
}

TEST_P(PostgresUserStatementTest, ACommitAfterAFailedStatementIsReportedAsRolledBack)
{
    const QString table = quoted(createTable(uniqueName(QStringLiteral("rolled"))));
    const auto session = connectedSession();
    await(session->executeUserQuery(QStringLiteral("BEGIN")));
    await(session->executeUserQuery(QStringLiteral("INSERT INTO %1 VALUES (3, 30)").arg(table)));
    // Key 1 exists already. After such an error PostgreSQL rejects further statements until the
    // transaction ends, and answers COMMIT with a rollback instead of an error.
    EXPECT_FALSE(failureOf(session->executeUserQuery(QStringLiteral("INSERT INTO %1 VALUES (1, 0)").arg(table))).isEmpty());

    const QString rolledBack =
        queryFailed(QStringLiteral("The transaction was rolled back, not committed: a statement in it had failed."));
    // Each round has to begin inside a failed transaction: the first uses the one above, the
    // second the one made at the end of the loop body. The second text checks that a leading
    // comment and lower case do not hide the END.
    for (const QString& end : {QStringLiteral("COMMIT"), QStringLiteral("/* done */ end")}) {
        EXPECT_EQ(failureOf(session->executeUserQuery(end)), rolledBack) << end.toStdString();
        const std::optional<QueryLogEntry> entry = newestLogEntryFor(end);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->error, rolledBack);
        EXPECT_FALSE(entry->executionTime);
        EXPECT_FALSE(session->databaseDriver()->isInTransaction());
        EXPECT_EQ(rowCount(table), "2");
        // The same answer after the next failed transaction, spelt as END.
        await(session->executeUserQuery(QStringLiteral("BEGIN")));
        // Called only to leave the transaction in its failed state; the returned text is not
        // needed. After the last round the ROLLBACK below ends it.
        failureOf(session->executeUserQuery(QStringLiteral("SELECT 1/0")));
    }
    // A COMMIT that commits is still a success.
    await(session->executeUserQuery(QStringLiteral("ROLLBACK")));
    await(session->executeUserQuery(QStringLiteral("BEGIN")));
    await(session->executeUserQuery(QStringLiteral("INSERT INTO %1 VALUES (5, 50)").arg(table)));
    await(session->executeUserQuery(QStringLiteral("COMMIT")));
    // Rows 1, 2 and 5; row 3 was undone with the first transaction.
    EXPECT_EQ(rowCount(table), "3");
}

TEST_P(MariadbUserStatementTest, AUseTypedByTheUserMovesNeitherTheTablePagesNorTheirEdits)
{
    const QString name = uniqueName(QStringLiteral("same"));
    const QString other = uniqueName(QStringLiteral("elsewhere"));
    run(QStringLiteral("CREATE DATABASE ") + quoted(other));
    m_cleanup.append(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(other));
    createTable(name);
    createTable(name, other);
    const QString otherTable = quoted(other) + QLatin1Char('.') + quoted(name);
    // Marks both rows of the other table, so a page or an edit that went to the wrong database
    // shows by its values.
    run(QStringLiteral("UPDATE %1 SET v = 99").arg(otherTable));

    const auto session = connectedSession();
    await(session->executeUserQuery(QStringLiteral("USE ") + quoted(other)));
    // The table is named without a database, so this shows whether the page follows the user's USE
    // or stays with the connection's own database, where v is 10 and 20.
    const QueryResult page = await(session->fetchTableData(name, 10, 0, QStringLiteral("id"), SortDirection::ascending, {}));
    ASSERT_EQ(page.rowCount(), 2);
    EXPECT_EQ(page.cellText(0, 1), "10");
    EXPECT_EQ(page.cellText(1, 1), "20");

    const TableCommitOutcome committed = await(TableEditCommit::commit(
        session, {test::updateRow(test::on(name, session->editSchema()), test::byKey({{"id", EditValue::integer(1)}}), {{"v", EditValue::integer(11)}})}));
    EXPECT_TRUE(committed.succeeded()) << committed.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT v FROM %1 WHERE id = 1").arg(quoted(name))), "11");
    // Still both rows: had the edit landed here, row 1 would hold 11 and the count would be 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE v = 99").arg(otherTable)), "2");
}

// The statement the user's own work keeps running with, per database.
QString sleepStatement(DatabaseTarget target)
{
    switch (target) {
    case DatabaseTarget::postgres:
        return QStringLiteral("SELECT pg_sleep(2)");
    case DatabaseTarget::mariadb:
        return QStringLiteral("SELECT SLEEP(2)");
    case DatabaseTarget::sqlite:
        break;
    }
    // SQLite has no SQL function for sleeping, so counting to five million recursively keeps it
    // busy. How long that takes depends on the machine, and it must outlast both commit attempts
    // of the test.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000000) "
                          "SELECT count(*) FROM n");
}

TEST_P(UserStatementTest, CommitsRefuseWhileTheUserHasATransactionOrAStatementRunning)
{
    const QString name = createTable(uniqueName(QStringLiteral("apart")));
    const QString table = quoted(name);
    const auto session = connectedSession();
    // The table tab's commit changes row 2, the window's commit-all row 1.
    const QList<DatabaseEditPtr> tabEdits{
        test::updateRow(test::on(name, session->editSchema()), test::byKey({{"id", EditValue::integer(2)}}),
                        {{"v", EditValue::integer(21)}})};
    EditBuffer buffer;
    buffer.addEdit(test::updateRow(test::on(name, session->editSchema()), test::byKey({{"id", EditValue::integer(1)}}),
                                   {{"v", EditValue::integer(11)}}));
    // Works on the shared buffer: a refused commit leaves the edit in it, so the same call can be
    // made again later and then succeed.
    const auto windowCommit = [&] { return await(WindowCommit::commit(session, &buffer, {})); };
    const auto valueOf = [&](int id) { return scalar(QStringLiteral("SELECT v FROM %1 WHERE id = %2").arg(table).arg(id)); };
    const auto expectBothRefused = [&](const QString& reason) {
        // Emptied first, so that an empty log at the end speaks for these two commit attempts
        // alone.
        QueryLog::shared().clear();
        const TableCommitOutcome tab = await(TableEditCommit::commit(session, tabEdits));
        EXPECT_EQ(tab.errorMessage, reason);
        EXPECT_TRUE(tab.appliedEditIds.isEmpty());
        const std::optional<WindowCommitOutcome> all = windowCommit();
        ASSERT_TRUE(all);
        EXPECT_EQ(databaseErrorMessage(all->failure), reason);
        EXPECT_FALSE(all->appliedAnything());
        EXPECT_EQ(buffer.pendingEdits().size(), 1) << "the edit stays pending";
        EXPECT_TRUE(QueryLog::shared().entries().isEmpty()) << "nothing sent";
        EXPECT_FALSE(session->isCommitting());
    };

    await(session->executeUserQuery(QStringLiteral("BEGIN")));
    await(session->executeUserQuery(QStringLiteral("INSERT INTO %1 VALUES (3, 30)").arg(table)));
    // The refusal can be asked for without trying to commit, and gives the same text the two
    // commits then report.
    EXPECT_EQ(session->commitRefusal(), DatabaseSession::openTransactionMessage);
    expectBothRefused(DatabaseSession::openTransactionMessage);
    // The user's work is still theirs to commit.
    EXPECT_TRUE(session->databaseDriver()->isInTransaction());
    await(session->executeUserQuery(QStringLiteral("COMMIT")));
    EXPECT_EQ(rowCount(table), "3");
    // Neither refused commit got through: 11 and 21 would be the edited values.
    EXPECT_EQ(valueOf(1), "10");
    EXPECT_EQ(valueOf(2), "20");

    // Attached before the statement starts, so that both changes of the flag are counted.
    QSignalSpy running(session.get(), &DatabaseSession::isRunningUserStatementChanged);
    const auto sleeping = follow(session->executeUserQuery(sleepStatement(GetParam())));
    EXPECT_TRUE(session->isRunningUserStatement());
    expectBothRefused(DatabaseSession::queryRunningMessage);
    ASSERT_TRUE(sleeping->endsWithin(10000));
    EXPECT_FALSE(sleeping->failure) << databaseErrorMessage(sleeping->failure).toStdString();
    EXPECT_FALSE(session->isRunningUserStatement());
    // One change to running and one back; the refused commits in between add none.
    EXPECT_EQ(running.count(), 2);

    // With both over, the same commits go through.
    const TableCommitOutcome committed = await(TableEditCommit::commit(session, tabEdits));
    EXPECT_TRUE(committed.succeeded()) << committed.errorMessage.value_or(QString()).toStdString();
    const std::optional<WindowCommitOutcome> all = windowCommit();
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->failure) << databaseErrorMessage(all->failure).toStdString();
    EXPECT_FALSE(buffer.hasChanges());
    // Row 1 comes from the window's commit and row 2 from the tab's, so both went through, each on
    // its own row.
    EXPECT_EQ(valueOf(1), "11");
    EXPECT_EQ(valueOf(2), "21");
}

TEST_P(UserStatementTest, AUserStatementIsNotSentWhileACommitRuns)
{
    const auto session = connectedSession();
    QueryLog::shared().clear();
    // The optional owns the lock, which is held as long as it has a value. This stands in for a
    // running commit without sending a statement.
    std::optional<DatabaseSession::CommitLock> lock = session->tryLockCommit();
    ASSERT_TRUE(lock);
    EXPECT_EQ(failureOf(session->executeUserQuery(QStringLiteral("SELECT 1"))),
              queryFailed(DatabaseSession::commitRunningMessage));
    EXPECT_TRUE(QueryLog::shared().entries().isEmpty());
    // Destroys the lock and so releases it; the same statement is then accepted.
    lock.reset();
    EXPECT_EQ(await(session->executeUserQuery(QStringLiteral("SELECT 1"))).cellText(0, 0), "1");
}

// The one suite that includes SQLite, which is what the isSQLite() branches of the fixture are
// for.
INSTANTIATE_TEST_SUITE_P(Databases, UserStatementTest,
                         ::testing::Values(DatabaseTarget::postgres, DatabaseTarget::mariadb, DatabaseTarget::sqlite),
                         test::targetName);
INSTANTIATE_TEST_SUITE_P(Servers, UserStatementServerTest,
                         ::testing::Values(DatabaseTarget::postgres, DatabaseTarget::mariadb), test::targetName);
// The rollback answer to COMMIT is PostgreSQL's own behaviour, so the other databases are left
// out.
INSTANTIATE_TEST_SUITE_P(Postgres, PostgresUserStatementTest, ::testing::Values(DatabaseTarget::postgres),
                         test::targetName);
// USE switches the database of a connection in MariaDB; PostgreSQL and SQLite have no such
// statement.
INSTANTIATE_TEST_SUITE_P(Mariadb, MariadbUserStatementTest, ::testing::Values(DatabaseTarget::mariadb),
                         test::targetName);

}  // namespace
