// The MySQL driver against the real MariaDB test servers: connecting with
// each TLS mode, statements and their cell texts, transactions, a lost
// connection, and the catalogue with hostile names.
#include "database/DatabaseError.h"
#include "database/TlsSettings.h"
#include "database/drivers/MySQL.h"
#include "database/QueryLog.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

using namespace vorn;
using vorn::test::ServerAddress;
using vorn::test::TestEnvironment;

namespace {

// QCoro::waitFor never returns when the task throws, so the tests wait for
// a task that catches.
template <typename T>
struct Settled {
    // Once settle has finished, either value or error is set. The optional also spares T a default
    // constructor.
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> settled;
    try {
        // The await sits inside the try, so an exception from the task ends up in settled.error
        // and this coroutine itself still finishes normally. That is what lets the waitFor call in
        // await return.
        settled.value.emplace(co_await std::move(task));
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

// A void task has no result to store in an optional, so this overload uses a bool that is true on
// success.
QCoro::Task<Settled<bool>> settle(QCoro::Task<void> task)
{
    Settled<bool> settled;
    try {
        co_await std::move(task);
        settled.value = true;
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

template <typename T>
T await(QCoro::Task<T> task)
{
    // The exception crosses the event loop as a stored pointer and is thrown again here, in the
    // caller's own stack, where a test can catch it. Without an error the value is known to be
    // set, so the dereference below holds.
    Settled<T> settled = QCoro::waitFor(settle(std::move(task)));
    if (settled.error)
        std::rethrow_exception(settled.error);
    return std::move(*settled.value);
}

// As a non-template, this overload is preferred for Task<void>. The template would try to build an
// optional of void.
void await(QCoro::Task<void> task)
{
    const Settled<bool> settled = QCoro::waitFor(settle(std::move(task)));
    if (settled.error)
        std::rethrow_exception(settled.error);
}

// The error a task ends with; fails the test when it succeeds.
template <typename T>
DatabaseError awaitFailure(QCoro::Task<T> task)
{
    // Only DatabaseError counts as the expected failure. An exception of another type passes
    // through and fails the test under its own name.
    try {
        await(std::move(task));
    } catch (const DatabaseError& error) {
        return error;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a placeholder error has
    // to be returned for the caller's further checks.
    ADD_FAILURE() << "the operation succeeded";
    return DatabaseError::queryFailed(QStringLiteral("(no failure)"));
}

// Appends twelve hex digits of a fresh UUID, so that tests sharing a server, or leftovers of an
// aborted run, do not collide. Id128 has neither braces nor dashes, so the first twelve characters
// are all digits of the UUID.
QString uniqueName(const QString& stem)
{
    return stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A backtick inside the name is doubled before the outer ones are added: a`b becomes `a``b`.
QString quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

// The newest entry is at the front of the log. Call this directly after the statement in question,
// since any later logged statement takes its place, and only when something has been logged.
const QueryLogEntry& lastLogEntry()
{
    return QueryLog::shared().entries().first();
}

class MySQLIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto tls = TestEnvironment::mariadb(false);
        const auto plain = TestEnvironment::mariadb(true);
        VORN_REQUIRE(tls && plain, "The MariaDB test servers");
        // Both addresses are dereferenced from here on, so the requirement above has to come
        // first.
        m_tls = *tls;
        m_plain = *plain;
        // The trusted roots are static state shared by all drivers. They must be set before the
        // connect below, because SSLMode::require verifies the server's certificate against them.
        TlsSettings::setTrustedRootsFile(TestEnvironment::testCaFile());
        m_driver = connected(m_tls, SSLMode::require);
    }

    void TearDown() override
    {
        // The driver is null when SetUp ended before it had connected, and then there is nothing
        // to clean up.
        if (!m_driver)
            return;
        // A test may have left its connection closed. The drops need a live one, so it is opened
        // again, but only when there is something to drop.
        if (!m_driver->isConnected() && !m_cleanup.isEmpty())
            await(m_driver->reconnect());
        // Runs from front to back: drops of tables and procedures were prepended and those of
        // databases appended. A drop that fails is passed over, so the remaining ones still run.
        for (const QString& statement : std::as_const(m_cleanup)) {
            try {
                await(m_driver->executeQuery(statement));
            } catch (const DatabaseError&) {
            }
        }
        await(m_driver->disconnect());
        // Undoes the static setting from SetUp, so that later tests in the same process do not
        // inherit the test CA.
        TlsSettings::setTrustedRootsFile(TlsSettings::systemBundle());
    }

    // An empty database name selects the one in the server's address. A failed connect throws out
    // of await, so a returned driver has connected.
    std::shared_ptr<MySQL> connected(const ServerAddress& server, SSLMode mode, QString database = {})
    {
        auto driver = std::make_shared<MySQL>();
        await(driver->connect(server.host, server.port, database.isEmpty() ? server.database : database, server.user,
                              server.password, std::nullopt, mode));
        return driver;
    }

    // A table in the test database, dropped after the test.
    QString createTable(const QString& stem, const QString& definition)
    {
        // The drop is registered after the CREATE has succeeded; if that throws, no cleanup entry
        // remains.
        const QString name = uniqueName(stem);
        run(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(name), definition));
        m_cleanup.prepend(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(name));
        return name;
    }

    QString createDatabase(const QString& stem)
    {
        const QString name = uniqueName(stem);
        run(QStringLiteral("CREATE DATABASE ") + quoted(name));
        // Appended, unlike the drops of tables, so the database goes after the objects that were
        // registered separately.
        m_cleanup.append(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name));
        return name;
    }

    QueryResult run(const QString& sql) { return await(m_driver->executeQuery(sql)); }

    std::optional<QString> singleCell(const QString& sql)
    {
        const QueryResult result = run(sql);
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns one. A result of nullopt means the cell is SQL NULL.
        EXPECT_EQ(result.rowCount(), 1) << sql.toStdString();
        return result.cellText(0, 0);
    }

    // Ends the driver's session from a second connection, as an administrator would.
    void killConnection(MySQL& driver)
    {
        // The driver must be asked for its own number, as CONNECTION_ID() answers for the session
        // that runs it. It is never NULL, so the dereference holds.
        const QString threadId =
            *await(driver.executeQuery(QStringLiteral("SELECT CONNECTION_ID()"))).cellText(0, 0);
        // The second connection goes to the TLS server, so the driver passed in must be connected
        // there too. Connection numbers have a meaning on their own server only.
        const auto admin = connected(m_tls, SSLMode::require);
        await(admin->executeQuery(QStringLiteral("KILL ") + threadId));
        await(admin->disconnect());
    }

    // Ssl_cipher names the cipher of the current session and is empty on an unencrypted one. SHOW
    // STATUS returns name and value, so the value is in column 1.
    bool usesTls(MySQL& driver)
    {
        const QueryResult result = await(driver.executeQuery(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")));
        return !result.cellText(0, 1).value_or(QString()).isEmpty();
    }

    ServerAddress m_tls;
    ServerAddress m_plain;
    std::shared_ptr<MySQL> m_driver;
    // Statements that TearDown runs in list order. Prepend what lives inside a database and append
    // the databases.
    QStringList m_cleanup;
};

struct TlsCase {
    const char* name;
    bool plainServer;
    const char* host;  // empty: the server's address
    SSLMode mode;
    bool expectTls;
};

TEST_F(MySQLIntegrationTest, ConnectsWithEveryTlsModeAsTheServerAllows)
{
    // MySQL client libraries commonly take the name localhost as a request for the Unix socket.
    // The second case therefore connects by that name and expects TLS with a certificate that
    // matches it.
    const TlsCase cases[] = {
        {"require verifies the test CA", false, "", SSLMode::require, true},
        {"require keeps localhost on TCP and matches its name", false, "localhost", SSLMode::require, true},
        {"verify full behaves as require", false, "", SSLMode::verifyFull, true},
        {"prefer uses TLS when offered", false, "", SSLMode::prefer, true},
        {"prefer falls back to plain text when the server has no TLS", true, "", SSLMode::prefer, false},
        {"disable uses no TLS even when offered", false, "", SSLMode::disable, false},
    };
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so that replacing the host for one case leaves the fixture's address as it was
        // for the next.
        ServerAddress server = c.plainServer ? m_plain : m_tls;
        if (*c.host)
            server.host = QString::fromLatin1(c.host);
        const auto driver = connected(server, c.mode);
        EXPECT_TRUE(driver->isConnected());
        EXPECT_EQ(usesTls(*driver), c.expectTls);
        await(driver->disconnect());
    }
}

struct ConnectFailureCase {
    const char* name;
    bool plainServer;
    const char* host;
    int port;  // 0: the server's port
    const char* password;  // null: the right one
    const char* database;  // null: the test database
    SSLMode mode;
    bool otherCa;
    const char* expectedStart;
};

TEST_F(MySQLIntegrationTest, ConnectFailuresSayWhyAndNeverShowThePassword)
{
    // The expected texts are only beginnings, because what follows depends on the server and the
    // TLS library. The .invalid domain is reserved and does not resolve, which makes the unknown
    // host dependable.
    const ConnectFailureCase cases[] = {
        {"nothing listens", true, "", 1, nullptr, nullptr, SSLMode::disable, false,
         "Connection failed: Can't connect to server on '127.0.0.1'"},
        {"unknown host", true, "no-such-host.invalid", 0, nullptr, nullptr, SSLMode::disable, false,
         "Connection failed: Unknown server host 'no-such-host.invalid'"},
        {"wrong password", true, "", 0, "wrong-password-4711", nullptr, SSLMode::disable, false,
         "Connection failed: Server error: Access denied for user 'vorn'"},
        {"unknown database", true, "", 0, nullptr, "no_such_database_4711", SSLMode::disable, false,
         "Connection failed: Server error: Unknown database 'no_such_database_4711'"},
        {"require against a server without TLS", true, "", 0, nullptr, nullptr, SSLMode::require, false,
         "Connection failed: TLS/SSL error: SSL is required, but the server does not support it"},
        {"a certificate from an unrelated CA", false, "", 0, nullptr, nullptr, SSLMode::require, true,
         "Connection failed: TLS/SSL error:"},
        {"prefer does not fall back when verification fails", false, "", 0, nullptr, nullptr, SSLMode::prefer, true,
         "Connection failed: TLS/SSL error:"},
        {"a host name the certificate lacks", false, "127.0.0.2", 0, nullptr, nullptr, SSLMode::require, false,
         "Connection failed: TLS/SSL error: Validation of SSL server certificate failed"},
    };
    for (const ConnectFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because the setting is static and a case with the other CA would
        // otherwise spoil those after it.
        TlsSettings::setTrustedRootsFile(c.otherCa ? TestEnvironment::otherCaFile() : TestEnvironment::testCaFile());
        ServerAddress server = c.plainServer ? m_plain : m_tls;
        const QString host = *c.host ? QString::fromLatin1(c.host) : server.host;
        const QString password = c.password ? QString::fromLatin1(c.password) : server.password;
        const QString database = c.database ? QString::fromLatin1(c.database) : server.database;
        const auto driver = std::make_shared<MySQL>();
        QElapsedTimer timer;
        timer.start();
        // A port of 0 and null pointers select the server's own values, while an empty host does
        // the same for the address. Each case thus departs from a working connection only where
        // its fields say so.
        const DatabaseError error = awaitFailure(driver->connect(host, c.port ? c.port : server.port, database,
                                                                 server.user, password, std::nullopt, c.mode));
        // A refused connection has to be reported promptly; five seconds leaves room for a slow
        // name lookup but not for a long retry.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::connectionFailed);
        EXPECT_EQ(error.kind(), ErrorKind::connection);
        EXPECT_TRUE(error.description().startsWith(QString::fromLatin1(c.expectedStart))) << error.description().toStdString();
        // This needs a password that is not empty, since every string contains the empty one. In
        // the wrong password case it looks for the wrong one, which is the one that was sent.
        EXPECT_FALSE(error.description().contains(password));
        EXPECT_FALSE(driver->isConnected());
        // Walks the whole log and not just the newest entry, because a failed connect may have
        // logged in more than one place.
        for (const QueryLogEntry& entry : QueryLog::shared().entries())
            EXPECT_FALSE(entry.query.contains(password) || entry.error.value_or(QString()).contains(password));
    }
}

TEST_F(MySQLIntegrationTest, ConnectsDisconnectsAndReconnects)
{
    const auto fresh = std::make_shared<MySQL>();
    EXPECT_FALSE(fresh->isConnected());
    // Disconnecting a driver that never connected must finish without an error.
    await(fresh->disconnect());
    // A reconnect repeats the arguments of an earlier connect, and a fresh driver has none to
    // repeat.
    const DatabaseError noParameters = awaitFailure(fresh->reconnect());
    EXPECT_EQ(noParameters.description(), "Connection failed: No connection parameters available for reconnection");
    EXPECT_EQ(awaitFailure(fresh->executeQuery(QStringLiteral("SELECT 1"))).errorCase(),
              DatabaseError::Case::notConnected);

    EXPECT_TRUE(m_driver->isConnected());
    EXPECT_EQ(m_driver->connectedDatabase(), m_tls.database);
    await(m_driver->disconnect());
    EXPECT_FALSE(m_driver->isConnected());
    // A call on a disconnected driver is turned away before it reaches the log, so the number of
    // entries must not change.
    const qsizetype logged = QueryLog::shared().entries().size();
    EXPECT_EQ(awaitFailure(m_driver->listTables(std::nullopt)).errorCase(), DatabaseError::Case::notConnected);
    EXPECT_EQ(QueryLog::shared().entries().size(), logged);

    await(m_driver->reconnect());
    EXPECT_TRUE(m_driver->isConnected());
    // The new session must have the TLS mode and the database of the first connect, not just be
    // open.
    EXPECT_TRUE(usesTls(*m_driver));
    EXPECT_EQ(singleCell(QStringLiteral("SELECT DATABASE()")), m_tls.database);
}

TEST_F(MySQLIntegrationTest, ReconnectAfterAFailedConnectRetriesWithItsArguments)
{
    const auto driver = std::make_shared<MySQL>();
    // The plain server offers no TLS, so require fails. A reconnect that forgot the mode and fell
    // back to plain text would succeed, and awaitFailure would report that.
    awaitFailure(driver->connect(m_plain.host, m_plain.port, m_plain.database, m_plain.user, m_plain.password,
                                 std::nullopt, SSLMode::require));
    EXPECT_EQ(awaitFailure(driver->reconnect()).kind(), ErrorKind::connection);
    EXPECT_FALSE(driver->isConnected());
}

TEST_F(MySQLIntegrationTest, NoticesWhenTheServerEndsTheConnection)
{
    // Opens a transaction first, so that the flag is true at the moment the connection goes.
    run(QStringLiteral("BEGIN"));
    ASSERT_TRUE(m_driver->isInTransaction());
    killConnection(*m_driver);

    // No statement is sent while waiting. qWaitFor only runs the event loop, so the driver has to
    // notice the closed connection by itself.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_driver->isConnected(); }, 5000));
    EXPECT_TRUE(m_driver->isInTransaction()) << "the last known answer is kept after a loss";
    // A lost connection differs from a deliberate disconnect: the statement fails as a query error
    // of the connection kind, not as notConnected, and the attempt is logged.
    const DatabaseError lost = awaitFailure(m_driver->executeQuery(QStringLiteral("SELECT 1")));
    EXPECT_EQ(lost.kind(), ErrorKind::connection);
    EXPECT_EQ(lost.description(), "Query failed: MySQL error: Connection closed.");
    EXPECT_EQ(lastLogEntry().error, lost.message());

    await(m_driver->reconnect());
    EXPECT_TRUE(m_driver->isConnected());
    // The server rolled the old transaction back when the session ended, so the flag kept after
    // the loss must be cleared with the new session.
    EXPECT_FALSE(m_driver->isInTransaction());
    EXPECT_EQ(singleCell(QStringLiteral("SELECT 1")), "1");
}

TEST_F(MySQLIntegrationTest, DisconnectsAfterTheServerEndedTheConnection)
{
    killConnection(*m_driver);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_driver->isConnected(); }, 5000));
    // The peer is already gone, yet disconnect has to finish without an error and keep the
    // arguments that the reconnect below needs.
    await(m_driver->disconnect());
    EXPECT_FALSE(m_driver->isConnected());
    await(m_driver->reconnect());
    EXPECT_EQ(singleCell(QStringLiteral("SELECT 1")), "1");
}

TEST_F(MySQLIntegrationTest, DisconnectEndsALongStatementFirst)
{
    // QCoro tasks start when they are called, so the statement is under way without being awaited.
    // The 300 ms of event loop give it time to reach the server before the disconnect.
    auto statement = m_driver->executeQuery(QStringLiteral("SELECT SLEEP(60) FROM DUAL"));
    QTest::qWait(300);
    QElapsedTimer timer;
    timer.start();
    await(m_driver->disconnect());
    // The limit is far below the 60 seconds of the SLEEP, so meeting it shows that disconnect did
    // not wait for the statement to run out.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(m_driver->isConnected());
    // Interrupted, the statement ends at once, with or without an error.
    try {
        await(std::move(statement));
    } catch (const DatabaseError&) {
    }
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(MySQLIntegrationTest, LettingGoOfTheDriverDuringAStatementIsSafe)
{
    auto driver = connected(m_plain, SSLMode::disable);
    const QString threadId = *await(driver->executeQuery(QStringLiteral("SELECT CONNECTION_ID()"))).cellText(0, 0);
    auto statement = driver->executeQuery(QStringLiteral("SELECT SLEEP(0.5) AS slept"));
    // Drops the test's only reference while the statement is still running.
    driver.reset();
    // The running statement keeps its driver until it ends.
    EXPECT_EQ(await(std::move(statement)).cellText(0, 0), "0");
    // Watched on the same server: connection numbers of the other one are its own.
    const auto watcher = connected(m_plain, SSLMode::disable);
    const QString processQuery = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ") + threadId;
    // SLEEP returned 0 above, which means it was not interrupted. After that the session must also
    // vanish from the server's process list. The server needs a moment to notice the closed
    // socket, hence the repeated query.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return await(watcher->executeQuery(processQuery)).cellText(0, 0) == QStringLiteral("0"); }, 5000));
    await(watcher->disconnect());
}

struct CellCase {
    const char* expression;
    // An absent value means the cell must be SQL NULL, as distinct from an empty text.
    std::optional<const char*> expected;
};

TEST_F(MySQLIntegrationTest, CellsCarryTheServersOwnText)
{
    const QString table = createTable(
        QStringLiteral("cells"),
        QStringLiteral("zero INT(3) ZEROFILL, money DECIMAL(30,10), price DECIMAL(5,2), f FLOAT, d DOUBLE, "
                       "c CHAR(1), v VARCHAR(20), t TIME(1), y YEAR, dt DATETIME(6), day DATE, j JSON, "
                       "bits BIT(10), raw BLOB, big BIGINT UNSIGNED, e ENUM('small','large')"));
    // The values are matched to the columns by position, so a change in the column list needs the
    // same change here.
    run(QStringLiteral("INSERT INTO %1 VALUES (7, 12345678901234567890.1234567890, 12.50, 0.1, 0.00001, '1', "
                       "'007', '10:30:00.5', 2024, '2024-01-15 10:30:00.123456', '2024-01-15', '{\"a\": [1, 2]}', "
                       "b'1000000001', X'41FF42', 18446744073709551615, 'large')")
            .arg(quoted(table)));
    // Each value would change if it went through a number or a C++ type on the way. The money
    // amount has more digits than a double holds, and big exceeds a signed 64-bit integer. The
    // bits 1000000001 are 512 + 1 = 513. The byte FF in raw is not valid UTF-8 and becomes the
    // replacement character, EF BF BD.
    const CellCase cases[] = {
        {"zero", "007"},
        {"money", "12345678901234567890.1234567890"},
        {"price", "12.50"},
        {"f", "0.1"},
        {"d", "0.00001"},
        {"c", "1"},
        {"v", "007"},
        {"t", "10:30:00.5"},
        {"y", "2024"},
        {"dt", "2024-01-15 10:30:00.123456"},
        {"day", "2024-01-15"},
        {"j", "{\"a\": [1, 2]}"},
        {"bits", "513"},
        {"raw", "A\xEF\xBF\xBD"
                "B"},
        {"big", "18446744073709551615"},
        {"e", "large"},
        {"NULL", std::nullopt},
        {"''", ""},
        {"'true'", "true"},
        {"'a\\\\b''c'", "a\\b'c"},
        {"'Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x9C\x93'",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x9C\x93"},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.expression);
        // The table has exactly one row, so even a constant expression yields the single row that
        // singleCell expects. Passing both arguments to one arg call keeps a percent sign in the
        // expression from being taken for a place marker.
        const auto cell = singleCell(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(c.expression), quoted(table)));
        if (c.expected)
            EXPECT_EQ(cell, QString::fromUtf8(*c.expected));
        else
            EXPECT_FALSE(cell.has_value());
    }
}

TEST_F(MySQLIntegrationTest, ResultsDescribeTheirColumnsAndRows)
{
    const QueryResult one = run(QStringLiteral("SELECT 1 AS a"));
    ASSERT_EQ(one.columnCount(), 1);
    EXPECT_EQ(one.columns[0].name, "a");
    EXPECT_TRUE(one.columns[0].type.startsWith(QLatin1String("MYSQL_TYPE_"))) << one.columns[0].type.toStdString();
    EXPECT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.cellText(0, 0), "1");
    EXPECT_FALSE(one.affectedRows.has_value());

    // Columns with the same name must both survive, so they are read by position: 1 is the second
    // x.
    const QueryResult twice = run(QStringLiteral("SELECT 1 AS x, 2 AS x"));
    ASSERT_EQ(twice.columnCount(), 2);
    EXPECT_EQ(twice.columns[1].name, "x");
    EXPECT_EQ(twice.cellText(0, 1), "2");

    const QueryResult none = run(QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 0"));
    // A SELECT without rows reports no columns either, so callers cannot take column names from an
    // empty result.
    EXPECT_EQ(none.columnCount(), 0);
    EXPECT_EQ(none.rowCount(), 0);

    const QString table = createTable(QStringLiteral("rows"), QStringLiteral("id INT PRIMARY KEY, v INT"));
    run(QStringLiteral("INSERT INTO %1 VALUES (1, 5), (2, 5), (3, 6)").arg(quoted(table)));
    // Two of the three rows match and none of them changes. A count of changed rows would be 0;
    // the count of rows found is 2.
    const QString update = QStringLiteral("UPDATE %1 SET v = 5 WHERE v = 5").arg(quoted(table));
    const QueryResult updated = run(update);
    EXPECT_EQ(updated.columnCount(), 0);
    EXPECT_EQ(updated.rowCount(), 0);
    EXPECT_EQ(updated.affectedRows, 2) << "rows found count, even when the values stay the same";
    // Read before the next statement runs, which would put its own entry in front.
    EXPECT_EQ(lastLogEntry().query, update);
    EXPECT_TRUE(lastLogEntry().executionTime.has_value());
    EXPECT_FALSE(lastLogEntry().error.has_value());

    const QueryResult all = run(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(quoted(table)));
    EXPECT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.cellText(2, 1), "6");
}

TEST_F(MySQLIntegrationTest, ACallShowsItsFirstResultAndLeavesTheConnectionUsable)
{
    const QString procedure = uniqueName(QStringLiteral("two_results"));
    run(QStringLiteral("CREATE PROCEDURE %1() BEGIN SELECT 'first' AS r; SELECT 'second' AS r; END").arg(quoted(procedure)));
    // The procedure lives in the test database and is not covered by createTable, so its drop is
    // registered by hand.
    m_cleanup.prepend(QStringLiteral("DROP PROCEDURE IF EXISTS ") + quoted(procedure));
    // The CALL sends two result sets and a closing status. The driver shows the first and must
    // still read the others off the connection, or the next statement would fail as out of step.
    EXPECT_EQ(singleCell(QStringLiteral("CALL %1()").arg(quoted(procedure))), "first");
    EXPECT_EQ(singleCell(QStringLiteral("SELECT 'next'")), "next");
}

struct StatementFailureCase {
    const char* sql;
    const char* expectedStart;
    const char* code;
};

TEST_F(MySQLIntegrationTest, FailingStatementsAreServerErrorsWithTheirNumber)
{
    const QString table = createTable(QStringLiteral("failures"), QStringLiteral("id INT PRIMARY KEY"));
    run(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(quoted(table)));
    // Two statements in one text are a syntax error, because the connection accepts one at a time.
    // LOAD DATA LOCAL must be refused, so that a statement cannot read files of the client's
    // machine.
    const StatementFailureCase cases[] = {
        {"SELECT 1; SELECT 2", "Query failed: MySQL error: Invalid syntax: You have an error in your SQL syntax", "1064"},
        {"INSERT INTO %1 VALUES (1)", "Query failed: MySQL error: Duplicate entry: Duplicate entry '1'", "1062"},
        {"SELECT * FROM no_such_table_4711", "Query failed: MySQL error: Server error: Table", "1146"},
        {"LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE %1", "Query failed: MySQL error: Server error: ", "4166"},
    };
    for (const StatementFailureCase& c : cases) {
        SCOPED_TRACE(c.sql);
        // A plain replace and not arg, since some of the statements have no place marker and arg
        // would warn about them.
        const QString sql = QString::fromLatin1(c.sql).replace(QLatin1String("%1"), quoted(table));
        const DatabaseError error = awaitFailure(m_driver->executeQuery(sql));
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::queryFailed);
        EXPECT_TRUE(error.description().startsWith(QString::fromLatin1(c.expectedStart))) << error.description().toStdString();
        EXPECT_EQ(error.kind(), ErrorKind::server);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(lastLogEntry().query, sql);
        EXPECT_EQ(lastLogEntry().error, error.message());
        EXPECT_TRUE(lastLogEntry().executionTime.has_value());
    }
    // An error from the server ends the statement, not the connection.
    EXPECT_TRUE(m_driver->isConnected());
}

TEST_F(MySQLIntegrationTest, TransactionsCommitAndRollBack)
{
    const QString table = createTable(QStringLiteral("tx"), QStringLiteral("id INT PRIMARY KEY"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table);
    EXPECT_FALSE(m_driver->isInTransaction());
    // The transaction is opened and closed with plain SQL text, so the driver's flag has to follow
    // what the server reports rather than a call of its own.
    run(QStringLiteral("BEGIN"));
    EXPECT_TRUE(m_driver->isInTransaction());
    run(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(quoted(table)));
    run(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(m_driver->isInTransaction());
    EXPECT_EQ(singleCell(count), "0");

    run(QStringLiteral("BEGIN"));
    run(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(quoted(table)));
    run(QStringLiteral("COMMIT"));
    EXPECT_FALSE(m_driver->isInTransaction());
    // The count is 1 and not 2, because row 1 went with the rollback and row 2 was committed.
    EXPECT_EQ(singleCell(count), "1");
}

TEST_F(MySQLIntegrationTest, ListsDatabasesWithoutTheSystemOnes)
{
    // The quote in the name shows that the listing returns names as they are.
    const QString database = createDatabase(QStringLiteral("o'db"));
    const qsizetype logged = QueryLog::shared().entries().size();
    const QStringList schemas = await(m_driver->listSchemas());
    const QStringList databases = await(m_driver->listDatabases());
    // Each of the two listings writes one log entry. The count was taken after the CREATE
    // DATABASE, which logs as well.
    EXPECT_EQ(QueryLog::shared().entries().size(), logged + 2);
    EXPECT_EQ(schemas, databases);
    EXPECT_TRUE(schemas.contains(database));
    EXPECT_TRUE(schemas.contains(m_tls.database));
    for (const char* system : {"information_schema", "mysql", "performance_schema", "sys"})
        EXPECT_FALSE(schemas.contains(QLatin1String(system))) << system;
}

class MySQLCatalogueTest : public MySQLIntegrationTest {
protected:
    void SetUp() override
    {
        MySQLIntegrationTest::SetUp();
        // When the base SetUp leaves early, only that function returns, so this one has to check
        // for itself before using the driver.
        if (!m_driver)
            return;
        // The quote and the backslash both need escaping inside a SQL string but not inside
        // backticks, so this name exercises both forms.
        m_database = createDatabase(QStringLiteral("o'db\\x"));
        const QString db = quoted(m_database);
        // The table covers the defaults that are easily confused: none at all, the text NULL, a
        // quote, a backslash and an expression. Its objects need no cleanup entries, since
        // dropping the database removes them too.
        run(QStringLiteral("CREATE TABLE %1.`a``b` ("
                           "id INT NOT NULL AUTO_INCREMENT COMMENT 'the key', "
                           "name VARCHAR(20) NOT NULL DEFAULT 'it''s', "
                           "note VARCHAR(20), "
                           "path VARCHAR(20) DEFAULT 'C:\\\\temp', "
                           "literal_null VARCHAR(5) DEFAULT 'NULL', "
                           "size ENUM('small','large') DEFAULT 'small', "
                           "created TIMESTAMP NULL DEFAULT current_timestamp(), "
                           "PRIMARY KEY (id), UNIQUE KEY uq_name_note (name, note), KEY idx_size (size))")
                .arg(db));
        run(QStringLiteral("CREATE TABLE %1.plain (id INT)").arg(db));
        run(QStringLiteral("CREATE VIEW %1.a_view AS SELECT 1 AS one").arg(db));
        run(QStringLiteral("INSERT INTO %1.`a``b` (name, note, path) VALUES ('b', 'x\\\\y', DEFAULT), ('a', NULL, NULL), "
                           "('c', 'z', 'p')")
                .arg(db));
        // Refreshes the statistics, so that the catalogue's row count reflects the three rows just
        // inserted.
        run(QStringLiteral("ANALYZE TABLE %1.`a``b`").arg(db));
        m_catalogue = connected(m_tls, SSLMode::require, m_database);
    }

    void TearDown() override
    {
        // Closed before the base TearDown, which drops the database this connection has selected.
        if (m_catalogue)
            await(m_catalogue->disconnect());
        MySQLIntegrationTest::TearDown();
    }

    QString m_database;
    std::shared_ptr<MySQL> m_catalogue;
};

TEST_F(MySQLCatalogueTest, ListsTheBaseTablesOfTheConnectedDatabase)
{
    EXPECT_EQ(m_catalogue->connectedDatabase(), m_database);
    // The schema argument has no effect here: the connected database is listed whatever it says.
    // The view a_view is missing because the query asks for base tables.
    EXPECT_EQ(await(m_catalogue->listTables(QStringLiteral("ignored"))), (QStringList{"a`b", "plain"}));
    // Inside the string the backslash and the quote are doubled, so o'db\x is written as o''db\\x.
    const QString literal = QString(m_database).replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("''"));
    EXPECT_EQ(lastLogEntry().query, QStringLiteral("SELECT TABLE_NAME\nFROM information_schema.TABLES\nWHERE TABLE_SCHEMA = '") + literal + QStringLiteral("' AND TABLE_TYPE = 'BASE TABLE'\nORDER BY TABLE_NAME"));
}

TEST_F(MySQLCatalogueTest, PagesWithSortFilterLimitAndOffset)
{
    // The names in descending order are c, b, a. An offset of 1 skips c, and a limit of 2 leaves b
    // and then a.
    const QueryResult page = await(m_catalogue->fetchTableData(QStringLiteral("a`b"), std::nullopt, 2, 1,
                                                               QStringLiteral("name"), SortDirection::descending,
                                                               QStringLiteral("id > 0")));
    // The page names the connected database: a USE elsewhere never moves it.
    EXPECT_EQ(lastLogEntry().query, QStringLiteral("SELECT * FROM ") + quoted(m_database) + QStringLiteral(".`a``b`\nWHERE id > 0\nORDER BY `name` DESC\nLIMIT 2 OFFSET 1"));
    ASSERT_EQ(page.rowCount(), 2);
    ASSERT_EQ(page.columnCount(), 7);
    EXPECT_EQ(page.columns[1].name, "name");
    EXPECT_EQ(page.cellText(0, 1), "b");
    EXPECT_EQ(page.cellText(0, 2), "x\\y");
    EXPECT_EQ(page.cellText(0, 3), "C:\\temp");
    EXPECT_EQ(page.cellText(1, 1), "a");
    EXPECT_FALSE(page.cellText(1, 2).has_value());

    // A sort column without a direction gives no ORDER BY, and an empty filter gives no WHERE.
    await(m_catalogue->fetchTableData(QStringLiteral("plain"), std::nullopt, 50, 0, QStringLiteral("id"), std::nullopt,
                                      QString()));
    EXPECT_EQ(lastLogEntry().query, QStringLiteral("SELECT * FROM ") + quoted(m_database) + QStringLiteral(".`plain`\nLIMIT 50 OFFSET 0"));

    const DatabaseError missing = awaitFailure(
        m_catalogue->fetchTableData(QStringLiteral("missing"), std::nullopt, 10, 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(missing.kind(), ErrorKind::server);
}

TEST_F(MySQLCatalogueTest, DescribesColumnsWithTheirDefaultsCommentsAndKey)
{
    const QList<ColumnInfo> columns =
        await(m_catalogue->getTableSchema(QStringLiteral("a`b"), std::nullopt, std::nullopt, true));
    // The log shows a description in place of the SQL that reads the schema.
    EXPECT_EQ(lastLogEntry().query, "SELECT column schema for table 'a`b'");
    // Fatal when it fails, because the loop below uses the same index for both arrays.
    ASSERT_EQ(columns.size(), 7);
    struct Expected {
        const char* name;
        const char* type;
        bool nullable;
        bool primaryKey;
        std::optional<const char*> defaultValue;
        const char* comment;
    };
    // The column note has no default while literal_null has the text NULL. The types come without
    // their length or values, so VARCHAR(20) is varchar.
    const Expected expected[] = {
        {"id", "int", false, true, std::nullopt, "the key"},
        {"name", "varchar", false, false, "it's", ""},
        {"note", "varchar", true, false, std::nullopt, ""},
        {"path", "varchar", true, false, "C:\\temp", ""},
        {"literal_null", "varchar", true, false, "NULL", ""},
        {"size", "enum", true, false, "small", ""},
        {"created", "timestamp", true, false, "current_timestamp()", ""},
    };
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(column.name, e.name);
        EXPECT_EQ(column.type, e.type);
        EXPECT_EQ(column.nullable, e.nullable);
        EXPECT_EQ(column.isPrimaryKey, e.primaryKey);
        EXPECT_EQ(column.defaultValue, e.defaultValue ? std::optional<QString>(QString::fromLatin1(*e.defaultValue)) : std::nullopt);
        EXPECT_EQ(column.comment, e.comment);
        // Positions count from 0, in the order of the table definition.
        EXPECT_EQ(column.ordinalPosition, i);
        EXPECT_FALSE(column.enumValues.has_value());
    }

    // Sorting by nullable puts the columns that are not nullable first. The two of them, id and
    // name, keep their order in the table.
    const QList<ColumnInfo> byNullable =
        await(m_catalogue->getTableSchema(QStringLiteral("a`b"), std::nullopt, QStringLiteral("nullable"), true));
    EXPECT_EQ(byNullable[0].name, "id");
    EXPECT_EQ(byNullable[1].name, "name");
    // A missing table gives an empty list and no error, unlike fetchTableData, which fails.
    EXPECT_TRUE(await(m_catalogue->getTableSchema(QStringLiteral("missing"), std::nullopt, std::nullopt, true)).isEmpty());
}

TEST_F(MySQLCatalogueTest, DescribesIndexesInTheServersOrder)
{
    const QList<IndexInfo> indexes =
        await(m_catalogue->getTableIndexes(QStringLiteral("a`b"), std::nullopt, std::nullopt, true));
    EXPECT_EQ(lastLogEntry().query, "SELECT indexes for table 'a`b'");
    ASSERT_EQ(indexes.size(), 3);
    // The server orders the names by its collation, ignoring case.
    EXPECT_EQ(indexes[0].name, "idx_size");
    EXPECT_FALSE(indexes[0].isUnique);
    EXPECT_FALSE(indexes[0].isPrimary);
    EXPECT_EQ(indexes[1].name, "PRIMARY");
    EXPECT_TRUE(indexes[1].isPrimary);
    EXPECT_TRUE(indexes[1].isUnique);
    EXPECT_EQ(indexes[1].columns, QStringList{"id"});
    EXPECT_EQ(indexes[1].indexType, "BTREE");
    EXPECT_EQ(indexes[2].name, "uq_name_note");
    // The columns follow their order in the key, which decides what lookups the index can serve.
    EXPECT_EQ(indexes[2].columns, (QStringList{"name", "note"}));
    EXPECT_TRUE(indexes[2].isUnique);
    for (qsizetype i = 0; i < indexes.size(); ++i)
        EXPECT_EQ(indexes[i].ordinalPosition, i);

    const QList<IndexInfo> byColumns =
        await(m_catalogue->getTableIndexes(QStringLiteral("a`b"), std::nullopt, QStringLiteral("columns"), false));
    EXPECT_EQ(byColumns[0].name, "idx_size");
}

TEST_F(MySQLCatalogueTest, EstimatesRowsFromTheCatalogueWithBoundNames)
{
    EXPECT_EQ(await(m_catalogue->estimatedRowCount(QStringLiteral("a`b"), std::nullopt)), 3);
    // The names are bound to the question marks, so the log shows the statement without them.
    EXPECT_EQ(lastLogEntry().query, "SELECT TABLE_ROWS\nFROM information_schema.TABLES\nWHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?");
    EXPECT_FALSE(lastLogEntry().error.has_value());
    // The catalogue has NULL as the row count of a view, which arrives as no estimate and not as
    // 0.
    EXPECT_FALSE(await(m_catalogue->estimatedRowCount(QStringLiteral("a_view"), std::nullopt)).has_value());
    // The whole text is compared as a table name, and no table has it. Placed into the SQL as it
    // stands, its quotes would end the string and change the condition.
    EXPECT_FALSE(await(m_catalogue->estimatedRowCount(QStringLiteral("' OR '1'='1"), std::nullopt)).has_value());
}

}  // namespace
