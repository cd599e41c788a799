// The PostgreSQL driver against the real servers of scripts/test-servers.sh:
// one with TLS (certificate for 127.0.0.1 and localhost, also listening on
// 127.0.0.2) and one without. Every test makes its own schema, tables and
// databases with unique names, so other test binaries may share the servers.
#include "database/DatabaseError.h"
#include "database/DatabaseErrorMessage.h"
#include "database/PostgresError.h"
#include "database/TlsSettings.h"
#include "database/drivers/PostgreSQL.h"
#include "database/QueryLog.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorn;
using namespace std::chrono_literals;
using vorn::test::await;
using vorn::test::ServerAddress;
using vorn::test::TestEnvironment;

namespace {

// The exception a connect ends with, or none.
std::exception_ptr connectFailure(QCoro::Task<void> connecting)
{
    // The exception is kept as a pointer instead of being turned into a test failure, because
    // callers need both answers. They compare the result with nullptr to see whether the connect
    // worked, and can rethrow it later to look at its type.
    try {
        await(std::move(connecting));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The error a task ends with; fails the test when it ends otherwise.
template <typename Error, typename T>
std::optional<Error> awaitError(QCoro::Task<T> task)
{
    // There are three endings: the expected error is copied out, a success is a test failure, and
    // another standard exception is a test failure that shows its text. The last two go on to
    // return nullopt, so callers check the result with ASSERT_TRUE before they read it.
    try {
        await(std::move(task));
        // ADD_FAILURE records the failure without leaving the function, which it could not do
        // through a fatal assertion because the function returns a value.
        ADD_FAILURE() << "the operation succeeded";
    } catch (const Error& error) {
        // This handler stands before the one for std::exception because handlers are tried in
        // order, and the general one would otherwise catch an expected error derived from it.
        // Returning a copy lets the error outlive the handler.
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "another error: " << other.what();
    }
    return std::nullopt;
}

// Waits with the event loop running, so timers and pending coroutines on this thread go on in the
// meantime. A plain thread sleep would hold them up, and the keepalive tests would have nothing to
// observe.
void pause(std::chrono::milliseconds duration)
{
    QCoro::waitFor(QCoro::sleepFor(duration));
}

QString uniqueName(const QString& stem)
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes, and the first ten are kept.
    // A stem such as vorn_cells_ thus gives a name of 21 characters, well under the 63 bytes
    // PostgreSQL keeps of an identifier.
    return stem + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

QString quoted(const QString& identifier)
{
    // Quotes an identifier for SQL by doubling inner double quotes and wrapping the result, so
    // we"ird becomes "we""ird". The argument is copied first because replace changes the string it
    // is called on. Apostrophes need no treatment inside double quotes.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// A loopback port nothing listens on.
int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to choose a free one at bind.
    // getsockname then reports the choice.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // This is an in-out value: getsockname reads the buffer's size from it and writes back the
    // length of the address.
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    // The port is stored in network byte order and has to be turned round before it is used as a
    // number. The socket was closed above without ever listening, so a connect to this port is
    // refused at once.
    return ntohs(address.sin_port);
}

// Collects every Qt log message while it lives.
class LogCapture {
public:
    // Registers itself before installing the handler, so a message that arrives right after the
    // switch already finds its capture. The filter rule is needed because the keepalive tests read
    // debug messages of the postgres category.
    LogCapture()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("postgres.debug=true"));
    }
    // Undoes the constructor: the filter rules are emptied and the earlier handler is put back
    // before the pointer is cleared. The handler is process-wide, so without this it would outlast
    // the object it writes to.
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    // Returns the texts of one category in the order they arrived. The comparison of the stored
    // byte array with the C string is by content, not by address. The list is a copy, so callers
    // can go through it while further messages come in.
    QStringList messages(const char* category) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList selected;
        for (const auto& [messageCategory, text] : m_messages) {
            if (messageCategory == category)
                selected << text;
        }
        return selected;
    }
    QString all() const
    {
        QMutexLocker lock(&m_mutex);
        QString text;
        for (const auto& message : m_messages)
            text += message.second + QLatin1Char('\n');
        return text;
    }

private:
    // Qt's message handler is a plain function without a user argument, so the live capture has to
    // be reached through a static. It holds one pointer, which means captures must not overlap: a
    // second one would take the messages, and its end would leave the first without any.
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    // Stores the message and does not pass it on to the previous handler, so captured messages are
    // not printed. The lock is needed because Qt calls the handler on whichever thread logs, while
    // the test reads the list on its own.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (LogCapture* capture = current()) {
            QMutexLocker lock(&capture->m_mutex);
            // The context may carry no category, and building a byte array from the empty string
            // instead keeps such messages comparable. They still count for all().
            capture->m_messages.append({QByteArray(context.category ? context.category : ""), text});
        }
    }

    QtMessageHandler m_previous = nullptr;
    // Mutable so that the const readers can lock it too.
    mutable QMutex m_mutex;
    QList<std::pair<QByteArray, QString>> m_messages;
};

// Gives each test its two servers, a known certificate setting and an empty query log, and takes
// down what the test created. Tests act through drivers from connectTo() or connected() and watch
// the effect from a separate admin session. Connections and schemas made through the helpers are
// registered for TearDown, while a test that builds a driver itself either adds it to the list,
// disconnects it or lets it go.
class PostgreSQLIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto server = TestEnvironment::postgres(false);
        const auto plain = TestEnvironment::postgres(true);
        // This check has to come before the two dereferences below, since either server may be
        // absent.
        VORN_REQUIRE(server && plain, "The PostgreSQL test servers");
        m_server = *server;
        m_plainServer = *plain;
        // The trusted roots are set through a static call and so apply beyond this test, which is
        // why TearDown puts the system bundle back. The query log is shared as well and is emptied
        // because tests count its entries.
        TlsSettings::setTrustedRootsFile(TestEnvironment::testCaFile());
        QueryLog::shared().clear();
    }

    // The order matters. The test's drivers are disconnected first, so an open transaction cannot
    // hold locks that would block the DROP statements. The cleanup then runs through the admin
    // session, which therefore closes last. After a skipped SetUp the lists are empty and there is
    // no admin session, so little is left to do.
    void TearDown() override
    {
        for (auto driver = m_drivers.rbegin(); driver != m_drivers.rend(); ++driver)
            await((*driver)->disconnect());
        for (const QString& statement : m_cleanup)
            admin(statement);
        if (m_admin)
            await(m_admin->disconnect());
        TlsSettings::setTrustedRootsFile(TlsSettings::systemBundle());
    }

    // The driver joins the list only after the connect has succeeded; when the connect throws, the
    // exception leaves the helper and nothing is registered. Without a database argument the
    // server's own default is used.
    std::shared_ptr<PostgreSQL> connectTo(const ServerAddress& server, SSLMode mode = SSLMode::require,
                                          std::optional<double> keepalive = std::nullopt,
                                          std::optional<QString> database = std::nullopt)
    {
        auto driver = std::make_shared<PostgreSQL>();
        await(driver->connect(server.host, server.port, database.value_or(server.database), server.user,
                              server.password, keepalive, mode));
        m_drivers.append(driver);
        return driver;
    }

    // Takes two separate keepalive values. The first is the interval handed to connect, and the
    // tests expect pings only when it is positive. The second sets the driver's period, so a test
    // can pass 30.0 and still see pings every 20 ms. The period is set before connecting so that
    // it is in place when the keepalive may start.
    std::shared_ptr<PostgreSQL> connected(std::optional<double> keepalive = std::nullopt,
                                          std::chrono::milliseconds keepalivePeriod = 30s)
    {
        auto driver = std::make_shared<PostgreSQL>();
        driver->setKeepalivePeriod(keepalivePeriod);
        await(driver->connect(m_server.host, m_server.port, m_server.database, m_server.user, m_server.password,
                              keepalive, SSLMode::require));
        m_drivers.append(driver);
        return driver;
    }

    // Runs SQL on a connection of the test's own, for setting up and for
    // watching the driver from the outside.
    QueryResult admin(const QString& sql)
    {
        // The session is opened at first use and kept for the rest of the test. It is separate so
        // that looking at a driver changes neither its transaction nor the last statement the
        // server shows for it. It is also a PostgreSQL driver, so its statements appear in the
        // shared query log and tests that count entries must clear or filter them.
        if (!m_admin) {
            m_admin = std::make_shared<PostgreSQL>();
            await(m_admin->connect(m_server.host, m_server.port, m_server.database, m_server.user, m_server.password,
                                   std::nullopt, SSLMode::require));
        }
        return await(m_admin->executeQuery(sql));
    }

    // The marker stands for a NULL cell and for a result without rows alike. The waits for a
    // session to end depend on the second meaning: once the backend is gone, its row is missing
    // from pg_stat_activity.
    QString adminValue(const QString& sql) { return admin(sql).cellText(0, 0).value_or(QStringLiteral("<NULL>")); }

    QString makeSchema(const QString& stem)
    {
        const QString schema = uniqueName(stem);
        admin(QStringLiteral("CREATE SCHEMA ") + quoted(schema));
        // Registered only once the schema exists. Prepending drops the newest schema first, and
        // CASCADE removes the tables and types inside it, so tests need not register those.
        m_cleanup.prepend(QStringLiteral("DROP SCHEMA ") + quoted(schema) + QStringLiteral(" CASCADE"));
        return schema;
    }

    // The process number identifies one server session, so a changed number proves a new
    // connection. The call leaves its own text as the session's last statement, which the
    // keepalive test relies on to recognise a session that was not pinged.
    static QString backendPid(PostgreSQL& driver)
    {
        return *await(driver.executeQuery(QStringLiteral("SELECT pg_backend_pid()"))).cellText(0, 0);
    }

    // For an idle session the server shows the statement that ran last, and for a busy one the
    // statement now running. The same lookup can therefore confirm a ping, a statement in progress
    // or, with no row left, the end of the session.
    QString lastStatementOf(const QString& pid)
    {
        return adminValue(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = ") + pid);
    }

    // The condition is checked before the clock, so it runs at least once and one that already
    // holds costs no pause. Running out of time returns false and does not fail the test, which
    // leaves the choice between EXPECT and ASSERT to the caller. The pause keeps the event loop
    // going, so a condition may depend on timers.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeout.count())
                return false;
            pause(20ms);
        }
        return true;
    }

    ServerAddress m_server;
    ServerAddress m_plainServer;
    std::shared_ptr<PostgreSQL> m_admin;
    // The list shares ownership, so a driver stays alive until TearDown even when the test drops
    // its own pointer. A test about a driver's lifetime has to clear the list or build the driver
    // itself.
    QList<std::shared_ptr<PostgreSQL>> m_drivers;
    // Statements to run at TearDown, from first to last: schemas are put at the front and
    // databases at the back.
    QStringList m_cleanup;
};

// Connecting

TEST_F(PostgreSQLIntegrationTest, FailedConnectsCarryTheirTextsAndNeverThePassword)
{
    // The password is random, so finding it in a message or log could not be a coincidence with
    // other text.
    const QString wrongPassword = QStringLiteral("Wrong-Secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const int port = closedPort();
    struct Case {
        const char* name;
        int port;
        QString database;
        QString password;
        QString expected;
    };
    const QList<Case> cases = {
        {"nothing listening", port, m_server.database, m_server.password,
         QStringLiteral("Connection failed: Could not connect to server at 127.0.0.1:%1. Make sure PostgreSQL is running.")
             .arg(port)},
        {"wrong password", m_server.port, m_server.database, wrongPassword,
         QStringLiteral("Connection failed: password authentication failed for user \"%1\"").arg(m_server.user)},
        {"unknown database", m_server.port, QStringLiteral("vorn_no_such_database"), m_server.password,
         QStringLiteral("Connection failed: database \"vorn_no_such_database\" does not exist")},
    };
    // The capture covers the whole loop, so the checks after it see the log messages of the first
    // attempts and of the retries together.
    LogCapture log;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto driver = std::make_shared<PostgreSQL>();
        const auto error = awaitError<DatabaseError>(driver->connect(
            m_server.host, test.port, test.database, m_server.user, test.password, std::nullopt, SSLMode::require));
        // A fatal check, because the lines below read the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorCase(), DatabaseError::Case::connectionFailed);
        EXPECT_EQ(error->kind(), ErrorKind::connection);
        EXPECT_EQ(error->description(), test.expected);
        EXPECT_FALSE(error->description().contains(test.password));
        EXPECT_FALSE(driver->isConnected());

        // A retry uses the same arguments and fails the same way.
        const auto retried = awaitError<DatabaseError>(driver->reconnect());
        ASSERT_TRUE(retried);
        EXPECT_EQ(retried->description(), test.expected);
    }
    EXPECT_FALSE(log.all().contains(wrongPassword));
    EXPECT_FALSE(log.all().contains(m_server.password));
    for (const QueryLogEntry& entry : QueryLog::shared().entries())
        EXPECT_FALSE(entry.query.contains(wrongPassword) || entry.error.value_or(QString()).contains(wrongPassword));
}

TEST_F(PostgreSQLIntegrationTest, FreshDriverHasNothingToCloseOrRepeat)
{
    // Covers a driver on which connect was never called: disconnect must return quietly, while
    // reconnect has no stored arguments and must fail with its own text and not try a server.
    auto driver = std::make_shared<PostgreSQL>();
    EXPECT_FALSE(driver->isConnected());
    EXPECT_NO_THROW(await(driver->disconnect()));
    const auto error = awaitError<DatabaseError>(driver->reconnect());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(),
              QStringLiteral("Connection failed: No connection parameters available for reconnection"));
}

TEST_F(PostgreSQLIntegrationTest, DisconnectAndReconnectFollowTheConnection)
{
    auto driver = connected();
    EXPECT_TRUE(driver->isConnected());
    EXPECT_EQ(driver->connectedDatabase(), m_server.database);
    const QString firstPid = backendPid(*driver);

    await(driver->disconnect());
    EXPECT_FALSE(driver->isConnected());
    // The server ends a session shortly after the client has closed it, not at the same moment, so
    // its disappearance is polled for. A single look could still find the old row.
    EXPECT_TRUE(waitUntil([&] { return lastStatementOf(firstPid) == QLatin1String("<NULL>"); }));

    await(driver->reconnect());
    EXPECT_TRUE(driver->isConnected());
    EXPECT_EQ(driver->connectedDatabase(), m_server.database);
    EXPECT_NE(backendPid(*driver), firstPid);
}

TEST_F(PostgreSQLIntegrationTest, TlsModesVerifyEveryCertificateAndFallBackOnlyWithoutTls)
{
    // One row per combination of server, host, mode and trusted roots. With otherCa the roots file
    // is one the server's certificate does not chain to. The value of usesTls is looked at only in
    // rows that connect.
    struct Case {
        const char* name;
        bool plainServer;
        QString host;
        SSLMode mode;
        bool otherCa;
        bool connects;
        bool usesTls;
    };
    const QString loopback = QStringLiteral("127.0.0.1");
    const QList<Case> cases = {
        {"disable", false, loopback, SSLMode::disable, false, true, false},
        {"prefer", false, loopback, SSLMode::prefer, false, true, true},
        {"require", false, loopback, SSLMode::require, false, true, true},
        {"verify CA", false, loopback, SSLMode::verifyCA, false, true, true},
        {"verify full", false, loopback, SSLMode::verifyFull, false, true, true},
        {"require by host name", false, QStringLiteral("localhost"), SSLMode::require, false, true, true},
        {"prefer without TLS", true, loopback, SSLMode::prefer, false, true, false},
        {"disable without TLS", true, loopback, SSLMode::disable, false, true, false},
        {"require without TLS", true, loopback, SSLMode::require, false, false, false},
        {"require, unrelated CA", false, loopback, SSLMode::require, true, false, false},
        {"prefer, unrelated CA", false, loopback, SSLMode::prefer, true, false, false},
        {"require, wrong host name", false, QStringLiteral("127.0.0.2"), SSLMode::require, false, false, false},
        {"prefer, wrong host name", false, QStringLiteral("127.0.0.2"), SSLMode::prefer, false, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Set anew for each row, because the setting stays in force and a row with the unrelated
        // CA would otherwise affect the next.
        TlsSettings::setTrustedRootsFile(test.otherCa ? TestEnvironment::otherCaFile() : TestEnvironment::testCaFile());
        ServerAddress server = test.plainServer ? m_plainServer : m_server;
        server.host = test.host;
        auto driver = std::make_shared<PostgreSQL>();
        const std::exception_ptr outcome = connectFailure(driver->connect(
            server.host, server.port, server.database, server.user, server.password, std::nullopt, test.mode));
        EXPECT_EQ(outcome == nullptr, test.connects);
        if (!outcome) {
            // The server is asked whether this very session is encrypted, so the answer does not
            // depend on what the driver believes. These drivers are not in the fixture's list and
            // are disconnected here.
            const QueryResult tls = await(
                driver->executeQuery(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
            EXPECT_EQ(tls.cellText(0, 0), test.usesTls ? QStringLiteral("true") : QStringLiteral("false"));
            await(driver->disconnect());
        } else {
            try {
                // Rethrowing gives access to the error's type. An exception that is not a
                // DatabaseError passes this handler and fails the test.
                std::rethrow_exception(outcome);
            } catch (const DatabaseError& error) {
                EXPECT_EQ(error.errorCase(), DatabaseError::Case::connectionFailed);
                // The server was reached: this is TLS refusing, not a missing server.
                EXPECT_FALSE(error.description().contains(QLatin1String("Make sure PostgreSQL is running")));
            }
        }
    }
}

TEST_F(PostgreSQLIntegrationTest, TlsRequiredOfAServerWithoutItCarriesLibpqsOwnMessage)
{
    auto driver = std::make_shared<PostgreSQL>();
    const auto error = awaitError<DatabaseError>(driver->connect(m_plainServer.host, m_plainServer.port,
                                                                 m_plainServer.database, m_plainServer.user,
                                                                 m_plainServer.password, std::nullopt, SSLMode::require));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::connection);
    // The text after the prefix is libpq's message as it stands. This differs from a refused
    // connection, where the first test expects the driver's own sentence about the server not
    // running.
    EXPECT_EQ(error->description(),
              QStringLiteral("Connection failed: connection to server at \"127.0.0.1\", port %1 failed: server does "
                             "not support SSL, but SSL was required")
                  .arg(m_plainServer.port));
}

TEST_F(PostgreSQLIntegrationTest, NeitherTheEnvironmentNorTheDatabaseNameChangesTheConnection)
{
    // libpq takes these variables as defaults for settings a caller leaves out. Their effect would
    // show: the first would turn TLS off, the second would move the session to another time zone,
    // and the third would refuse a server that accepts writes.
    const QList<std::pair<const char*, QByteArray>> environment = {
        {"PGSSLMODE", "disable"},
        {"PGOPTIONS", "-c TimeZone=Asia/Kolkata"},
        {"PGTARGETSESSIONATTRS", "read-only"},
        {"PGSSLMINPROTOCOLVERSION", "TLSv1"},
    };
    for (const auto& [name, value] : environment)
        qputenv(name, value);
    auto driver = std::make_shared<PostgreSQL>();
    const std::exception_ptr failure = connectFailure(driver->connect(
        m_server.host, m_server.port, m_server.database, m_server.user, m_server.password, std::nullopt, SSLMode::require));
    // The variables are removed before the outcome is checked, since a fatal assertion would leave
    // the test and let them reach later tests in the same process. Catching the failure as a value
    // above makes this possible.
    for (const auto& [name, value] : environment)
        qunsetenv(name);
    ASSERT_FALSE(failure);
    m_drivers.append(driver);
    const QueryResult session = await(driver->executeQuery(QStringLiteral(
        "SELECT ssl, current_setting('TimeZone') FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    EXPECT_EQ(session.cellText(0, 0), QStringLiteral("true"));
    EXPECT_EQ(session.cellText(0, 1), QStringLiteral("UTC"));

    // A database name is only ever a name, never a connection string.
    const QString database = QStringLiteral("host=127.0.0.2 sslmode=disable dbname=") + m_server.database;
    // libpq can expand a database value that looks like a connection string. If that happened
    // here, the host and TLS mode in the text would take effect; the expected error instead quotes
    // the whole text as the name of a missing database.
    auto other = std::make_shared<PostgreSQL>();
    const auto error = awaitError<DatabaseError>(other->connect(m_server.host, m_server.port, database, m_server.user,
                                                                m_server.password, std::nullopt, SSLMode::require));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), QStringLiteral("Connection failed: database \"%1\" does not exist").arg(database));
}

TEST_F(PostgreSQLIntegrationTest, ServerEndingTheConnectionIsSeenAtTheNextCall)
{
    auto driver = connected();
    // An open transaction is needed to see what becomes of the transaction state when the server
    // ends the session. The termination comes from the admin session, so the driver learns of it
    // no earlier than its next statement.
    await(driver->executeQuery(QStringLiteral("BEGIN")));
    const QString pid = backendPid(*driver);
    EXPECT_EQ(adminValue(QStringLiteral("SELECT pg_terminate_backend(") + pid + QLatin1Char(')')), QStringLiteral("true"));

    const auto terminated = awaitError<PostgresError>(driver->executeQuery(QStringLiteral("SELECT 1")));
    ASSERT_TRUE(terminated);
    EXPECT_EQ(terminated->kind(), ErrorKind::connection);
    EXPECT_FALSE(driver->isConnected());
    // The transaction that was open is not forgotten with the connection.
    EXPECT_TRUE(driver->isInTransaction());

    // The second call differs from the first: the connection is already known to be lost, so the
    // error comes from the client side and is not a server error. libpq ends its messages with a
    // line break, hence the check that the text has no blanks around it.
    const auto next = awaitError<PostgresError>(driver->executeQuery(QStringLiteral("SELECT 1")));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isServerError());
    EXPECT_EQ(next->kind(), ErrorKind::connection);
    EXPECT_EQ(next->description(), next->description().trimmed());
    EXPECT_FALSE(next->description().isEmpty());

    // A new session starts outside a transaction, so this is the point at which the remembered one
    // is given up.
    await(driver->reconnect());
    EXPECT_TRUE(driver->isConnected());
    EXPECT_FALSE(driver->isInTransaction());
}

// Threads and lifetime

TEST_F(PostgreSQLIntegrationTest, LongStatementLeavesTheGuiThreadFree)
{
    auto driver = connected();
    // The timer fires on the test's thread while the statement is awaited. At 10 ms per tick, 0.6
    // seconds leave room for about 60, and asking for 20 allows for a slow machine while still
    // ruling out a blocked thread.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer started;
    started.start();
    auto query = driver->executeQuery(QStringLiteral("SELECT pg_sleep(0.6), 7 AS n"));
    // Starting the statement has to return well before the 600 ms it takes, which shows that the
    // work is done elsewhere.
    EXPECT_LT(started.elapsed(), 100);
    const QueryResult result = await(std::move(query));
    EXPECT_EQ(result.cellText(0, 1), QStringLiteral("7"));
    EXPECT_GE(ticks, 20);
}

TEST_F(PostgreSQLIntegrationTest, DisconnectCancelsARunningStatementInsteadOfWaiting)
{
    auto driver = connected();
    // The number is fetched first, because the driver is busy once the long statement has started.
    const QString pid = backendPid(*driver);
    auto query = driver->executeQuery(QStringLiteral("SELECT pg_sleep(60)"));
    // Waits until the server is really running the statement. Disconnecting earlier could stop it
    // before it was sent, and the test would then not exercise the cancelling.
    ASSERT_TRUE(waitUntil([&] { return lastStatementOf(pid) == QLatin1String("SELECT pg_sleep(60)"); }));

    QElapsedTimer timer;
    timer.start();
    await(driver->disconnect());
    // Five seconds is a wide margin for a slow machine and still far from the 60 seconds the
    // statement would need to end by itself.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(driver->isConnected());
    // The cancelled statement's task still has to be awaited, and it must end with an error
    // instead of hanging or giving a result.
    EXPECT_TRUE(awaitError<PostgresError>(std::move(query)));
    EXPECT_TRUE(waitUntil([&] { return lastStatementOf(pid) == QLatin1String("<NULL>"); }));
}

TEST_F(PostgreSQLIntegrationTest, RunningStatementKeepsItsDriverAliveAndTheLastHolderClosesIt)
{
    auto driver = connected();
    // Drops the fixture's share, so the local pointer is the only holder the test knows of and
    // resetting it means something.
    m_drivers.clear();
    const QString pid = backendPid(*driver);
    const std::weak_ptr<PostgreSQL> watched = driver;
    {
        // The inner scope ends the life of the task before the weak pointer is checked again.
        // Between the reset and that point the running statement is what keeps the driver alive,
        // and its result still has to arrive whole.
        auto query = driver->executeQuery(QStringLiteral("SELECT pg_sleep(0.3), 5 AS n"));
        driver.reset();
        EXPECT_FALSE(watched.expired());
        EXPECT_EQ(await(std::move(query)).cellText(0, 1), QStringLiteral("5"));
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(waitUntil([&] { return lastStatementOf(pid) == QLatin1String("<NULL>"); }));
}

// Keepalive

TEST_F(PostgreSQLIntegrationTest, KeepalivePingsOnlyWithAPositiveIntervalAndIsNotRecorded)
{
    struct Case {
        const char* name;
        std::optional<double> interval;
        bool pings;
    };
    // Only the row with 30.0 should ping. A zero or negative interval counts as no keepalive, just
    // as an absent one does.
    const QList<Case> cases = {
        {"absent", std::nullopt, false}, {"zero", 0.0, false}, {"negative", -1.0, false}, {"positive", 30.0, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QueryLog::shared().clear();
        // A period of 30 ms against a pause of 300 ms leaves time for about ten pings, so a
        // missing one is not a matter of timing.
        auto driver = connected(test.interval, 30ms);
        const QString pid = backendPid(*driver);
        pause(300ms);
        // Without a ping the last statement is still the one that asked for the process number.
        // Seeing SELECT 1 here can therefore only come from the keepalive, since this driver ran
        // nothing else.
        EXPECT_EQ(lastStatementOf(pid) == QLatin1String("SELECT 1"), test.pings);
        for (const QueryLogEntry& entry : QueryLog::shared().entries())
            EXPECT_NE(entry.query, QStringLiteral("SELECT 1"));
    }
}

TEST_F(PostgreSQLIntegrationTest, KeepaliveQueuesBehindALongStatementAndStopsAtDisconnect)
{
    LogCapture log;
    // With a period of 20 ms, pings fall due many times during the 0.4 seconds the statement runs.
    // They have to wait for it and must not disturb its result.
    auto driver = connected(30.0, 20ms);
    const QueryResult result = await(driver->executeQuery(QStringLiteral("SELECT pg_sleep(0.4), 'done' AS state")));
    EXPECT_EQ(result.cellText(0, 1), QStringLiteral("done"));
    EXPECT_TRUE(waitUntil([&] { return !log.messages("postgres").isEmpty(); }));
    // A further statement after a ping checks that the two answers are not mixed up: it must get
    // 2, not the 1 of the ping.
    EXPECT_EQ(await(driver->executeQuery(QStringLiteral("SELECT 2"))).cellText(0, 0), QStringLiteral("2"));

    await(driver->disconnect());
    // The count is taken right after disconnect and again ten periods later. An equal count means
    // no ping was running on or still scheduled. The loop below then requires that the captured
    // messages report success, so a failed ping during the closing would show as well.
    const qsizetype pingsAtDisconnect = log.messages("postgres").size();
    pause(200ms);
    EXPECT_EQ(log.messages("postgres").size(), pingsAtDisconnect);
    for (const QString& message : log.messages("postgres"))
        EXPECT_EQ(message, QStringLiteral("Keepalive ping sent successfully"));
}

// Counts the memory blocks it has handed out and not yet taken back.
template <typename T>
struct CountingAllocator {
    using value_type = T;
    // The counter belongs to the test, and the allocator keeps just a pointer to it. Copies
    // therefore count together, and the counter has to outlive the memory handed out.
    explicit CountingAllocator(int* live)
        : live(live) {}
    // std::allocate_shared does not allocate the driver's type itself but a block of its own type
    // that also holds the reference counts, so it converts the allocator. Passing the pointer on
    // keeps both versions on one counter.
    template <typename U>
    CountingAllocator(const CountingAllocator<U>& other)
        : live(other.live)
    {
    }
    T* allocate(size_t count)
    {
        // Counts blocks and not bytes, so the value is back at zero exactly when each block handed
        // out has been returned.
        ++*live;
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* block, size_t count)
    {
        --*live;
        std::allocator<T>().deallocate(block, count);
    }
    // Equal allocators must be able to free each other's memory. That holds for these, and
    // comparing the pointers adds that they share a counter.
    bool operator==(const CountingAllocator& other) const { return live == other.live; }

    int* live;
};

TEST_F(PostgreSQLIntegrationTest, ADriverWithKeepaliveLeavesNothingBehindOnceLetGo)
{
    for (const bool disconnectFirst : {true, false}) {
        SCOPED_TRACE(disconnectFirst ? "disconnected first" : "let go while connected");
        int liveBlocks = 0;
        {
            // Here the driver and its reference counts share one block, which is freed when the
            // last weak pointer is gone as well as the last shared one. A count of zero therefore
            // also shows that no waiting keepalive still holds a weak pointer. The driver is built
            // directly because the fixture's list would keep it alive.
            auto driver = std::allocate_shared<PostgreSQL>(CountingAllocator<PostgreSQL>(&liveBlocks));
            await(driver->connect(m_server.host, m_server.port, m_server.database, m_server.user, m_server.password,
                                  30.0, SSLMode::require));
            EXPECT_EQ(await(driver->executeQuery(QStringLiteral("SELECT 1"))).cellText(0, 0), QStringLiteral("1"));
            if (disconnectFirst)
                await(driver->disconnect());
        }
        // The driver's memory goes with its last holder, not when a pause of
        // the keepalive would have ended.
        EXPECT_EQ(liveBlocks, 0);
    }
}

TEST_F(PostgreSQLIntegrationTest, FailedPingOnlyWarns)
{
    LogCapture log;
    auto driver = connected(30.0, 20ms);
    await(driver->executeQuery(QStringLiteral("BEGIN")));
    // The failed division aborts the open transaction, and from then on the server refuses
    // statements until it is rolled back. The ping is refused too, which makes it fail on a
    // connection that is otherwise healthy.
    EXPECT_TRUE(awaitError<PostgresError>(driver->executeQuery(QStringLiteral("SELECT 1/0"))));
    const QString warning = QStringLiteral(
        "Keepalive ping failed: current transaction is aborted, commands ignored until end of transaction block");
    EXPECT_TRUE(waitUntil([&] { return log.messages("postgres").contains(warning); }));
    // The failed ping must not be taken for a lost connection or a finished transaction: both
    // states stay as they were, and ROLLBACK still works.
    EXPECT_TRUE(driver->isConnected());
    EXPECT_TRUE(driver->isInTransaction());
    await(driver->executeQuery(QStringLiteral("ROLLBACK")));
    EXPECT_FALSE(driver->isInTransaction());
}

// Statements

TEST_F(PostgreSQLIntegrationTest, CellsShowTheirTypesTexts)
{
    auto driver = connected();
    const QString schema = makeSchema(QStringLiteral("vorn_cells_"));
    admin(QStringLiteral("CREATE TYPE %1.mood AS ENUM ('sad', 'happy')").arg(quoted(schema)));
    struct Case {
        QString expression;
        std::optional<QString> text;
    };
    // Some texts need a word. 0.1::real is widened to double before it is printed, which shows the
    // digits 0.10000000149011612. A date gets a midnight time with microseconds. A timestamptz is
    // moved to UTC, so 00:30 at +05:30 becomes 19:00 on the day before. UUIDs come out in
    // capitals, jsonb in the server's own spacing and key order, and json as it was typed.
    const QList<Case> cases = {
        {"true", "true"},
        {"false", "false"},
        {"42::bigint", "42"},
        {"-7::smallint", "-7"},
        {"2147483647", "2147483647"},
        {"12345::oid", "12345"},
        {"1.5::float8", "1.5"},
        {"2::float8", "2.0"},
        {"-0.0::float8", "-0.0"},
        {"0.1::real", "0.10000000149011612"},
        {"0.00001::float8", "1e-05"},
        {"1e20::float8", "1e+20"},
        {"123456.789::float8", "123456.789"},
        {"'Infinity'::float8", "inf"},
        {"'-Infinity'::real", "-inf"},
        {"'NaN'::float8", "nan"},
        {"12.5::numeric", "12.5"},
        {"123456789012345678901234.5::numeric", "123456789012345678901234.5"},
        {"1.50::numeric(5,2)", "1.50"},
        {"date '2024-01-15'", "2024-01-15 00:00:00.000000"},
        {"'infinity'::date", "infinity"},
        {"timestamp '2024-01-15 10:30:00'", "2024-01-15 10:30:00.000000"},
        {"timestamp '2024-01-15 10:30:00.25'", "2024-01-15 10:30:00.250000"},
        {"timestamptz '2024-01-15 10:30:00.000001+02'", "2024-01-15 08:30:00.000001"},
        {"timestamptz '2024-01-01 00:30:00+05:30'", "2023-12-31 19:00:00.000000"},
        {"time '10:30:05'", "10:30:05"},
        {"timetz '10:30:05+02'", "10:30:05+02"},
        {"'6F9619ff-8b86-d011-b42d-00cf4fc964ff'::uuid", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
        {"'{\"b\": [1, 2], \"a\": 1}'::jsonb", "{\"a\": 1, \"b\": [1, 2]}"},
        {"'{\"b\":1,  \"a\":2}'::json", "{\"b\":1,  \"a\":2}"},
        {"'\\xdead'::bytea", "\\xdead"},
        {"ARRAY[1, 2, 3]", "{1,2,3}"},
        {"ARRAY['a b', NULL]", "{\"a b\",NULL}"},
        {"interval '1 day 02:00'", "1 day 02:00:00"},
        {QStringLiteral("'happy'::%1.mood").arg(quoted(schema)), "happy"},
        {"NULL::int", std::nullopt},
        {"''::text", ""},
        {"'héllo ✓'::text", "héllo ✓"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expression.toStdString());
        const QueryResult result = await(driver->executeQuery(QStringLiteral("SELECT ") + test.expression));
        ASSERT_EQ(result.rowCount(), 1);
        // Both sides are optional, so a NULL and an empty text are told apart: NULL::int must give
        // no text, ''::text an empty one.
        EXPECT_EQ(result.cellText(0, 0), test.text);
    }

    // The texts stay UTC whatever zone the session is switched to.
    await(driver->executeQuery(QStringLiteral("SET TIME ZONE 'Asia/Kolkata'")));
    EXPECT_EQ(await(driver->executeQuery(QStringLiteral("SELECT timestamptz '2024-01-15 10:30:00+00'"))).cellText(0, 0),
              QStringLiteral("2024-01-15 10:30:00.000000"));
}

TEST_F(PostgreSQLIntegrationTest, ResultsHaveTheirShapeAndAreRecorded)
{
    auto driver = connected();
    const QString table = quoted(makeSchema(QStringLiteral("vorn_shape_"))) + QStringLiteral(".items");
    admin(QStringLiteral("CREATE TABLE %1 (id serial PRIMARY KEY, name text)").arg(table));
    // Emptied after the setup, because the admin session's CREATE statements are recorded as well
    // and the test below expects four entries.
    QueryLog::shared().clear();

    const QueryResult one = await(driver->executeQuery(QStringLiteral("SELECT 1 AS a")));
    ASSERT_EQ(one.columnCount(), 1);
    EXPECT_EQ(one.columns[0].name, QStringLiteral("a"));
    EXPECT_EQ(one.columns[0].type, QStringLiteral("unknown"));
    EXPECT_EQ(one.columns[0].fieldType, FieldType(FieldType::Kind::unknown));
    EXPECT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.cellText(0, 0), QStringLiteral("1"));
    EXPECT_FALSE(one.affectedRows);

    // A result without rows has no columns either, even though the statement names one. Pages of a
    // table behave differently and keep their columns.
    const QueryResult none = await(driver->executeQuery(QStringLiteral("SELECT 1 AS a WHERE false")));
    EXPECT_EQ(none.columnCount(), 0);
    EXPECT_EQ(none.rowCount(), 0);

    const QueryResult inserted = await(
        driver->executeQuery(QStringLiteral("INSERT INTO %1 (name) VALUES ('x'), ('y'), ('z') RETURNING id").arg(table)));
    EXPECT_EQ(inserted.rowCount(), 3);
    EXPECT_EQ(inserted.affectedRows, 3);

    // The serial column gave the three rows the ids 1 to 3, so the condition leaves two to change.
    // Without RETURNING the result has neither rows nor columns, just the count.
    const QString update = QStringLiteral("UPDATE %1 SET name = 'w' WHERE id > 1").arg(table);
    const QueryResult updated = await(driver->executeQuery(update));
    EXPECT_EQ(updated.columnCount(), 0);
    EXPECT_EQ(updated.rowCount(), 0);
    EXPECT_EQ(updated.affectedRows, 2);

    // The newest entry comes first, so the update, which ran last, is at index 0.
    const QList<QueryLogEntry> entries = QueryLog::shared().entries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].query, update);
    EXPECT_TRUE(entries[0].executionTime && *entries[0].executionTime > 0);
    EXPECT_FALSE(entries[0].error);
}

// Large results are converted while further rows arrive: every cell must
// still land in its own row and column, and a failure after many rows must
// leave nothing behind.
TEST_F(PostgreSQLIntegrationTest, LargeResultsKeepEveryCellInPlace)
{
    auto driver = connected();
    const int rows = 30000;
    // The columns are chosen so that a misplaced cell shows. The number identifies the row, the
    // text changes length from row to row and takes two bytes per letter in UTF-8, and NULLs come
    // every seventh row. Row 300 has an empty text, since 300 % 300 is 0 while 300 % 7 is 6, so
    // empty and NULL both occur.
    const QueryResult result = await(driver->executeQuery(
        QStringLiteral("SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE repeat('é', g % 300) END AS text,"
                       " (g / 8.0)::real AS score, g % 2 = 0 AS even"
                       " FROM generate_series(1, %1) AS g ORDER BY g")
            .arg(rows)));
    ASSERT_EQ(result.rowCount(), rows);
    ASSERT_EQ(result.columnCount(), 4);
    for (int row = 0; row < rows; ++row) {
        // The series starts at 1 and rows are counted from 0, so row 4 holds 5 and its score is 5
        // / 8 = 0.625.
        const int g = row + 1;
        ASSERT_EQ(result.cellText(row, 0), QString::number(g)) << row;
        const std::optional<QString> text =
            g % 7 == 0 ? std::nullopt : std::optional<QString>(QString(g % 300, QChar(0xE9)));
        ASSERT_EQ(result.cellText(row, 1), text) << row;
        ASSERT_EQ(result.cellText(row, 3), g % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false")) << row;
    }
    EXPECT_EQ(result.cellText(4, 2), QStringLiteral("0.625"));

    // The divisor reaches zero at g = 29990, after 29989 good rows, so the error arrives when much
    // of the result may already have been taken in. The code 22012 is SQL's division by zero, and
    // the last statement shows that the connection is still usable.
    const auto error = awaitError<PostgresError>(driver->executeQuery(
        QStringLiteral("SELECT repeat('x', 200), 1 / (g - %1) FROM generate_series(1, %2) AS g").arg(rows - 10).arg(rows)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("22012"));
    EXPECT_EQ(await(driver->executeQuery(QStringLiteral("SELECT 'still here'"))).cellText(0, 0),
              QStringLiteral("still here"));
}

TEST_F(PostgreSQLIntegrationTest, TwoStatementsInOneTextAreRefusedAndRecordedWithoutTime)
{
    auto driver = connected();
    // The server prepares one command at a time and refuses this text as a whole, so neither
    // SELECT runs. The failed statement is still recorded, with its error and without a time.
    const QString sql = QStringLiteral("SELECT 1; SELECT 2");
    const auto error = awaitError<PostgresError>(driver->executeQuery(sql));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isServerError());
    EXPECT_EQ(error->description(), QStringLiteral("cannot insert multiple commands into a prepared statement"));
    const QueryLogEntry entry = QueryLog::shared().entries().first();
    EXPECT_EQ(entry.query, sql);
    EXPECT_FALSE(entry.executionTime);
    EXPECT_EQ(entry.error, error->description());
}

TEST_F(PostgreSQLIntegrationTest, ServerErrorsCarryTheirFields)
{
    auto driver = connected();
    const QString table = quoted(makeSchema(QStringLiteral("vorn_errors_"))) + QStringLiteral(".keyed");
    admin(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY)").arg(table));
    // This row makes the second insert below a duplicate.
    admin(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table));
    struct Case {
        QString sql;
        QString sqlState;
        QString message;
    };
    // Positions count characters from 1: "SELECT * FROM " has 14, so the table name starts at 15,
    // and "SELECT " has 7, which puts the function at 8. The constraint can be expected by the
    // fixed name keyed_pkey because the table has a schema of its own.
    const QList<Case> cases = {
        {"SELECT * FROM vorn_no_such_table", "42P01",
         "relation \"vorn_no_such_table\" does not exist\n\nPosition: 15"},
        {QStringLiteral("INSERT INTO %1 VALUES (1)").arg(table), "23505",
         "duplicate key value violates unique constraint \"keyed_pkey\"\n\nDetail: Key (id)=(1) already exists."},
        {"SELECT vorn_no_such_function(1)", "42883",
         "function vorn_no_such_function(integer) does not exist\n\nHint: No function matches the given name and "
         "argument types. You might need to add explicit type casts.\n\nPosition: 8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sql.toStdString());
        const auto error = awaitError<PostgresError>(driver->executeQuery(test.sql));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ErrorKind::server);
        EXPECT_EQ(error->code(), test.sqlState);
        EXPECT_EQ(databaseErrorMessage(*error), test.message);
    }
}

TEST_F(PostgreSQLIntegrationTest, WithoutAConnectionNothingIsSent)
{
    // The log was emptied by SetUp, so the one entry belongs to the refused statement. The
    // catalogue calls fail too but add no entry, which is why the count is checked again at the
    // end.
    auto driver = std::make_shared<PostgreSQL>();
    const auto statement = awaitError<DatabaseError>(driver->executeQuery(QStringLiteral("SELECT 1")));
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->description(), QStringLiteral("Not connected to database"));
    ASSERT_EQ(QueryLog::shared().entries().size(), 1);
    EXPECT_EQ(QueryLog::shared().entries().first().error, QStringLiteral("Not connected to database"));

    EXPECT_TRUE(awaitError<DatabaseError>(driver->listSchemas()));
    EXPECT_TRUE(awaitError<DatabaseError>(driver->getTableSchema(QStringLiteral("t"), std::nullopt, std::nullopt, true)));
    EXPECT_TRUE(awaitError<DatabaseError>(driver->estimatedRowCount(QStringLiteral("t"), std::nullopt)));
    EXPECT_EQ(QueryLog::shared().entries().size(), 1);
}

TEST_F(PostgreSQLIntegrationTest, TransactionStateFollowsTheServer)
{
    auto driver = connected();
    EXPECT_FALSE(driver->isInTransaction());
    await(driver->executeQuery(QStringLiteral("BEGIN")));
    EXPECT_TRUE(driver->isInTransaction());
    EXPECT_TRUE(awaitError<PostgresError>(driver->executeQuery(QStringLiteral("SELECT 1/0"))));
    // A transaction with a failed statement is still open on the server until it is ended, so the
    // driver must go on reporting it.
    EXPECT_TRUE(driver->isInTransaction());
    await(driver->executeQuery(QStringLiteral("ROLLBACK")));
    EXPECT_FALSE(driver->isInTransaction());
}

// Catalogue and pages

class PostgreSQLCatalogueTest : public PostgreSQLIntegrationTest {
protected:
    // Builds a schema in which careless lookups go wrong: names with both kinds of quote, a type
    // name used twice, a composite foreign key and several kinds of index. The admin session
    // creates it, and the driver under test is opened last.
    void SetUp() override
    {
        PostgreSQLIntegrationTest::SetUp();
        // Skipping in the base class returns from its SetUp alone, so it has to be asked for here
        // before the servers are used.
        if (IsSkipped())
            return;
        // The double quote tests the quoting of identifiers and the apostrophe that of text
        // values.
        m_schema = makeSchema(QStringLiteral("Vorn\"We'ird_"));
        m_otherSchema = makeSchema(QStringLiteral("vorn_other_"));
        // Unique too: the lookups without a schema search every schema.
        m_table = uniqueName(QStringLiteral("Child\"T'able_"));
        const QString s = quoted(m_schema), t = s + QLatin1Char('.') + quoted(m_table);
        admin(QStringLiteral("CREATE TYPE %1.mood AS ENUM ('sad', 'ok', 'happy')").arg(s));
        // Has the same name as the type above but another label, so a lookup by type name alone
        // would add elsewhere to the labels of the feeling column.
        admin(QStringLiteral("CREATE TYPE %1.mood AS ENUM ('elsewhere')").arg(quoted(m_otherSchema)));
        admin(QStringLiteral("CREATE TABLE %1.parent (x int, y int, PRIMARY KEY (x, y))").arg(s));
        admin(QStringLiteral("CREATE TABLE %1.other_parent (z int PRIMARY KEY)").arg(s));
        // The column a belongs to two foreign keys and amount has two checks. A catalogue query
        // that joins these without grouping would return such columns more than once.
        admin(QStringLiteral("CREATE TABLE %1 ("
                             " id serial PRIMARY KEY,"
                             " \"we\"\"ird\" text NOT NULL DEFAULT 'x',"
                             " a int, b int,"
                             " feeling %2.mood,"
                             " feelings %2.mood[],"
                             " amount numeric(10,2) CHECK (amount > 0) CHECK (amount < 1000),"
                             " CONSTRAINT fk_pair FOREIGN KEY (a, b) REFERENCES %2.parent (x, y),"
                             " CONSTRAINT fk_single FOREIGN KEY (a) REFERENCES %2.other_parent (z))")
                  .arg(t, s));
        admin(QStringLiteral("COMMENT ON COLUMN %1.\"we\"\"ird\" IS 'odd name'").arg(t));
        admin(QStringLiteral("CREATE UNIQUE INDEX child_unique ON %1 (\"we\"\"ird\")").arg(t));
        admin(QStringLiteral("CREATE INDEX child_partial ON %1 (a) WHERE a > 10").arg(t));
        admin(QStringLiteral("COMMENT ON INDEX %1.child_partial IS 'partial one'").arg(s));
        admin(QStringLiteral("CREATE INDEX child_include ON %1 (a, b) INCLUDE (amount, feeling)").arg(t));
        admin(QStringLiteral("CREATE INDEX child_hash ON %1 USING hash (b)").arg(t));
        admin(QStringLiteral("CREATE INDEX child_expression ON %1 (lower(\"we\"\"ird\"))").arg(t));
        admin(QStringLiteral("CREATE INDEX child_mixed ON %1 (a, (b + 1))").arg(t));
        // The parent rows have to exist before the child rows that refer to them. In the third
        // child row the keys and the amount are NULL, which satisfies both the foreign keys and
        // the checks.
        admin(QStringLiteral("INSERT INTO %1.parent VALUES (1, 2), (3, 4)").arg(s));
        admin(QStringLiteral("INSERT INTO %1.other_parent VALUES (1), (3)").arg(s));
        admin(QStringLiteral("INSERT INTO %1 (\"we\"\"ird\", a, b, feeling, amount) VALUES"
                             " ('alpha', 1, 2, 'happy', 10.5), ('beta', 3, 4, 'sad', 20), ('gamma', NULL, NULL, NULL, NULL)")
                  .arg(t));
        m_driver = connected();
        // Clears the many setup statements from the log, so a test's own calls are what it finds
        // there.
        QueryLog::shared().clear();
    }

    QString m_schema;
    QString m_otherSchema;
    QString m_table;
    std::shared_ptr<PostgreSQL> m_driver;
};

TEST_F(PostgreSQLCatalogueTest, ListsSchemasTablesAndDatabases)
{
    EXPECT_TRUE(await(m_driver->listSchemas()).contains(m_schema));
    EXPECT_EQ(await(m_driver->listTables(m_schema)),
              QStringList({m_table, QStringLiteral("other_parent"), QStringLiteral("parent")}));
    // The other schema holds a type but no table, so the list must be empty and not an error.
    EXPECT_EQ(await(m_driver->listTables(m_otherSchema)), QStringList());
    EXPECT_TRUE(await(m_driver->listTables(std::nullopt)).contains(m_table));

    const QList<QueryLogEntry> entries = QueryLog::shared().entries();
    // One entry for each of the four listings above, newest first, so index 1 is the listing of
    // the other schema. Its text keeps $1, which shows that the schema name travels as a parameter
    // and not inside the SQL.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].query, QStringLiteral("SELECT tablename\nFROM pg_catalog.pg_tables\nWHERE schemaname = $1\n"
                                               "ORDER BY tablename"));
    EXPECT_TRUE(entries[1].executionTime);
    EXPECT_FALSE(entries[1].error);

    const QString database = uniqueName(QStringLiteral("vorn_o'db_"));
    admin(QStringLiteral("CREATE DATABASE ") + quoted(database));
    // A database cannot be dropped while sessions use it. The driver opened below is disconnected
    // first, but its session may take a moment to end, and FORCE closes what remains.
    m_cleanup.append(QStringLiteral("DROP DATABASE ") + quoted(database) + QStringLiteral(" WITH (FORCE)"));
    EXPECT_TRUE(await(m_driver->listDatabases()).contains(database));
    auto inDatabase = connectTo(m_server, SSLMode::require, std::nullopt, database);
    EXPECT_EQ(inDatabase->connectedDatabase(), database);
    EXPECT_EQ(await(inDatabase->executeQuery(QStringLiteral("SELECT current_database()"))).cellText(0, 0), database);
}

TEST_F(PostgreSQLCatalogueTest, DescribesEveryColumnOnce)
{
    const QList<ColumnInfo> columns = await(m_driver->getTableSchema(m_table, m_schema, std::nullopt, true));
    QStringList names;
    for (const ColumnInfo& column : columns)
        names << column.name;
    // Fatal because the checks below use fixed indexes. It also proves that the two foreign keys
    // of a and the two checks of amount did not multiply any column.
    ASSERT_EQ(names, QStringList({"id", "we\"ird", "a", "b", "feeling", "feelings", "amount"}));

    const ColumnInfo& id = columns[0];
    EXPECT_EQ(id.type, QStringLiteral("int4"));
    EXPECT_TRUE(id.isPrimaryKey);
    EXPECT_FALSE(id.nullable);
    EXPECT_TRUE(id.defaultValue && id.defaultValue->startsWith(QLatin1String("nextval(")));
    EXPECT_EQ(id.fieldType, FieldType(FieldType::Kind::number));

    const ColumnInfo& weird = columns[1];
    EXPECT_EQ(weird.type, QStringLiteral("text"));
    EXPECT_FALSE(weird.nullable);
    EXPECT_FALSE(weird.isPrimaryKey);
    EXPECT_EQ(weird.defaultValue, QStringLiteral("'x'::text"));
    EXPECT_EQ(weird.comment, QStringLiteral("odd name"));
    // Positions count from 0, so the second column has 1.
    EXPECT_EQ(weird.ordinalPosition, 1);

    // Each column of the composite key names its own parent column.
    const QString parent = m_schema + QStringLiteral(".parent");
    EXPECT_EQ(columns[2].foreignKey, parent + QStringLiteral("(x), ") + m_schema + QStringLiteral(".other_parent(z)"));
    EXPECT_EQ(columns[3].foreignKey, parent + QStringLiteral("(y)"));

    // The labels of this schema's type alone, in declaration order.
    EXPECT_EQ(columns[4].type, QStringLiteral("mood"));
    EXPECT_EQ(columns[4].enumValues, QStringList({"sad", "ok", "happy"}));
    EXPECT_EQ(columns[4].fieldType, FieldType::enumeration({"sad", "ok", "happy"}));
    // PostgreSQL names an array type after its element type with an underscore in front. The
    // labels belong to the element type and are not given for the array.
    EXPECT_EQ(columns[5].type, QStringLiteral("_mood"));
    EXPECT_FALSE(columns[5].enumValues);

    EXPECT_EQ(columns[6].checkConstraint,
              QStringLiteral("CHECK ((amount > (0)::numeric)) CHECK ((amount < (1000)::numeric))"));
    EXPECT_TRUE(columns[6].nullable);

    const QueryLogEntry entry = QueryLog::shared().entries().first();
    EXPECT_EQ(entry.query, QStringLiteral("SELECT column schema for table '") + m_schema + QLatin1Char('.') + m_table + QLatin1Char('\''));
    EXPECT_TRUE(entry.executionTime);

    // Without a schema the table is found by its name; sorted on request.
    const QList<ColumnInfo> sorted = await(m_driver->getTableSchema(m_table, std::nullopt, QStringLiteral("nullable"), true));
    // The two columns that refuse NULL come first, because false sorts before true. Within each
    // group the table's order is kept, which puts feeling at index 4 after id, we"ird, a and b.
    ASSERT_EQ(sorted.size(), 7);
    EXPECT_EQ(sorted[0].name, QStringLiteral("id"));
    EXPECT_EQ(sorted[1].name, QStringLiteral("we\"ird"));
    EXPECT_EQ(sorted[4].enumValues, QStringList({"sad", "ok", "happy"}));
    // A missing table gives an empty list and not an error.
    EXPECT_TRUE(await(m_driver->getTableSchema(QStringLiteral("vorn_missing"), m_schema, std::nullopt, true)).isEmpty());
}

TEST_F(PostgreSQLCatalogueTest, DescribesEveryIndex)
{
    const QList<IndexInfo> indexes = await(m_driver->getTableIndexes(m_table, m_schema, std::nullopt, true));
    struct Expected {
        QString name;
        QStringList columns;
        bool unique;
        bool primary;
        QString type;
        std::optional<QString> condition;
        std::optional<QStringList> include;
        std::optional<QString> comment;
    };
    // Compared by position, so this is also the expected order: the primary key's index and then
    // the others by name. A plain column appears under its bare name, we"ird, while an expression
    // is shown as the server writes it, with the quoting inside. INCLUDE columns are listed apart
    // from the key columns.
    const QList<Expected> expected = {
        {m_table + QStringLiteral("_pkey"), {"id"}, true, true, "btree", {}, {}, {}},
        {"child_expression", {"lower(\"we\"\"ird\")"}, false, false, "btree", {}, {}, {}},
        {"child_hash", {"b"}, false, false, "hash", {}, {}, {}},
        {"child_include", {"a", "b"}, false, false, "btree", {}, QStringList({"amount", "feeling"}), {}},
        {"child_mixed", {"a", "(b + 1)"}, false, false, "btree", {}, {}, {}},
        {"child_partial", {"a"}, false, false, "btree", QStringLiteral("(a > 10)"), {}, QStringLiteral("partial one")},
        {"child_unique", {"we\"ird"}, true, false, "btree", {}, {}, {}},
    };
    ASSERT_EQ(indexes.size(), expected.size());
    for (qsizetype position = 0; position < expected.size(); ++position) {
        const IndexInfo& index = indexes[position];
        const Expected& want = expected[position];
        SCOPED_TRACE(want.name.toStdString());
        EXPECT_EQ(index.name, want.name);
        EXPECT_EQ(index.columns, want.columns);
        EXPECT_EQ(index.isUnique, want.unique);
        EXPECT_EQ(index.isPrimary, want.primary);
        EXPECT_EQ(index.indexType, want.type);
        EXPECT_EQ(index.condition, want.condition);
        EXPECT_EQ(index.include, want.include);
        EXPECT_EQ(index.comment, want.comment);
        EXPECT_EQ(index.ordinalPosition, position);
    }
    EXPECT_EQ(QueryLog::shared().entries().first().query,
              QStringLiteral("SELECT indexes for table '") + m_table + QLatin1Char('\''));

    const QList<IndexInfo> byType = await(m_driver->getTableIndexes(m_table, std::nullopt, QStringLiteral("indexType"), false));
    ASSERT_EQ(byType.size(), expected.size());
    // The order is descending here, and hash comes after btree. As the only hash index, child_hash
    // is first however the btree ones are arranged among themselves.
    EXPECT_EQ(byType.first().name, QStringLiteral("child_hash"));
}

TEST_F(PostgreSQLCatalogueTest, PagesCarryTheTableColumnsAndTheirSql)
{
    const QString tableReference = quoted(m_schema) + QLatin1Char('.') + quoted(m_table);
    struct Case {
        const char* name;
        int limit;
        int offset;
        std::optional<QString> sortColumn;
        std::optional<SortDirection> direction;
        std::optional<QString> where;
        QString sqlAfterTable;
        // The texts expected in result column 1 counted from 0, which is the text column after id.
        QList<QString> firstColumnCells;
    };
    // In the third row the filter leaves alpha and beta, descending order puts beta first, and an
    // offset of 1 with a limit of 1 gives alpha. The last two rows show that a sort column and a
    // direction work only together: with one missing there is no ORDER BY. An empty filter adds no
    // WHERE.
    const QList<Case> cases = {
        {"plain", 10, 0, {}, {}, {}, "\nLIMIT 10 OFFSET 0", {"alpha", "beta", "gamma"}},
        {"empty filter", 10, 0, {}, {}, QString(), "\nLIMIT 10 OFFSET 0", {"alpha", "beta", "gamma"}},
        {"sorted, filtered, paged", 1, 1, QStringLiteral("we\"ird"), SortDirection::descending, QStringLiteral("a IS NOT NULL"), "\nWHERE a IS NOT NULL\nORDER BY \"we\"\"ird\" DESC\nLIMIT 1 OFFSET 1", {"alpha"}},
        {"sort column without direction", 10, 2, QStringLiteral("a"), {}, {}, "\nLIMIT 10 OFFSET 2", {"gamma"}},
        {"direction without sort column", 10, 0, {}, SortDirection::ascending, QStringLiteral("b = 4"), "\nWHERE b = 4\nLIMIT 10 OFFSET 0", {"beta"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QueryLog::shared().clear();
        const QueryResult page = await(
            m_driver->fetchTableData(m_table, m_schema, test.limit, test.offset, test.sortColumn, test.direction, test.where));
        ASSERT_EQ(page.columnCount(), 7);
        // The plain SELECT in the other test reports its type as unknown. A page has the table's
        // real types and enum labels, which come from the schema lookup that goes with it.
        EXPECT_EQ(page.columns[0].type, QStringLiteral("int4"));
        EXPECT_EQ(page.columns[4].enumValues, QStringList({"sad", "ok", "happy"}));
        QList<QString> cells;
        for (qint64 row = 0; row < page.rowCount(); ++row)
            cells << page.cellText(row, 1).value_or(QStringLiteral("<NULL>"));
        EXPECT_EQ(cells, test.firstColumnCells);

        const QList<QueryLogEntry> entries = QueryLog::shared().entries();
        // A page costs two entries: the schema lookup and, recorded after it, the page's own
        // statement at index 0.
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].query, QStringLiteral("SELECT * FROM ") + tableReference + test.sqlAfterTable);
        EXPECT_TRUE(entries[0].executionTime);
        EXPECT_TRUE(entries[1].query.startsWith(QLatin1String("SELECT column schema for table '")));
    }

    // An offset past the three rows gives no rows but still seven columns, so an empty page can
    // show its headings.
    const QueryResult empty = await(m_driver->fetchTableData(m_table, m_schema, 10, 100, {}, {}, {}));
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 7);

    // A filter of blanks reaches the server as typed and fails there.
    QueryLog::shared().clear();
    const auto error = awaitError<PostgresError>(
        m_driver->fetchTableData(m_table, m_schema, 10, 0, {}, {}, QStringLiteral("   ")));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isServerError());
    const QueryLogEntry failed = QueryLog::shared().entries().first();
    // Four spaces follow WHERE: the one that separates the filter and the three of the filter
    // itself. A filter is thus left out only when it is empty, not when it is blank.
    EXPECT_EQ(failed.query, QStringLiteral("SELECT * FROM ") + tableReference + QStringLiteral("\nWHERE    \nLIMIT 10 OFFSET 0"));
    EXPECT_FALSE(failed.executionTime);
    EXPECT_EQ(failed.error, error->description());
}

TEST_F(PostgreSQLCatalogueTest, EstimatesRowsFromTheCatalogue)
{
    const QString parent = QStringLiteral("parent");
    // PostgreSQL gives -1 for a table whose rows it has not yet counted, and the driver passes
    // that on. After ANALYZE the estimate is the 2 rows inserted by SetUp.
    EXPECT_EQ(await(m_driver->estimatedRowCount(parent, m_schema)), -1);
    admin(QStringLiteral("ANALYZE %1.parent").arg(quoted(m_schema)));
    EXPECT_EQ(await(m_driver->estimatedRowCount(parent, m_schema)), 2);
    EXPECT_EQ(await(m_driver->estimatedRowCount(QStringLiteral("vorn_missing"), m_schema)), std::nullopt);
    // Without a schema the estimate does not find the table, although getTableSchema does find it
    // by name alone.
    EXPECT_EQ(await(m_driver->estimatedRowCount(m_table, std::nullopt)), std::nullopt);

    QList<QueryLogEntry> entries = QueryLog::shared().entries();
    // ANALYZE ran on the admin session but went into the same log. Taking it out leaves the four
    // estimates, and the two that found nothing count as successes with a time and no error.
    entries.removeIf([](const QueryLogEntry& entry) { return entry.query.startsWith(QLatin1String("ANALYZE")); });
    ASSERT_EQ(entries.size(), 4);
    for (const QueryLogEntry& entry : entries) {
        EXPECT_EQ(entry.query, QStringLiteral("SELECT reltuples::int8\nFROM pg_class c\n"
                                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace\n"
                                              "WHERE n.nspname = $1 AND c.relname = $2"));
        EXPECT_TRUE(entry.executionTime);
        EXPECT_FALSE(entry.error);
    }
}

TEST_F(PostgreSQLCatalogueTest, CatalogueFailuresAreRecordedWithTimeAndError)
{
    const QString pid = backendPid(*m_driver);
    admin(QStringLiteral("SELECT pg_terminate_backend(") + pid + QLatin1Char(')'));
    // Clears the entries of the termination and the process number lookup, so the first entry
    // below belongs to the failed listing.
    QueryLog::shared().clear();
    const auto error = awaitError<DatabaseError>(m_driver->listSchemas());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), DatabaseError::Case::queryFailed);
    // The case says what was being done and the kind says why it failed: a query failed because
    // the connection was lost.
    EXPECT_EQ(error->kind(), ErrorKind::connection);
    const QueryLogEntry entry = QueryLog::shared().entries().first();
    EXPECT_TRUE(entry.executionTime);
    ASSERT_TRUE(entry.error);
    // The log keeps the bare message, while the exception puts "Query failed: " in front of it. A
    // failed listing also has a time, unlike a failed executeQuery.
    EXPECT_EQ(QStringLiteral("Query failed: ") + *entry.error, error->description());

    // A failed estimate is recorded too, and gives no estimate.
    EXPECT_EQ(await(m_driver->estimatedRowCount(QStringLiteral("parent"), m_schema)), std::nullopt);
    // The estimate hides its failure from the caller, so the log entry is where the error can be
    // seen.
    EXPECT_TRUE(QueryLog::shared().entries().first().error);
}

}  // namespace
