// The session against the real PostgreSQL and MariaDB test servers: the
// catalogue, switching, lost connections ended from a second connection,
// transactions that must not continue on a new connection, and results
// that arrive after a switch.
#include "SessionTestSupport.h"
#include "database/DatabaseDriverFactory.h"
#include "database/DatabaseError.h"
#include "services/DatabaseSession.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "support/AwaitTask.h"
#include "support/FollowedTask.h"
#include "support/FreezingProxy.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace vorn;
using vorn::test::await;
using vorn::test::failureOf;
using vorn::test::follow;
using vorn::test::FreezingProxy;
using vorn::test::ServerAddress;
using vorn::test::SessionLogCapture;
using vorn::test::TestEnvironment;

namespace {

enum class Server { postgres,
                    mariadb };

std::string serverName(const ::testing::TestParamInfo<Server>& info)
{
    return info.param == Server::postgres ? "PostgreSQL" : "MariaDB";
}

class SessionServerTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const std::optional<ServerAddress> address =
            server() == Server::postgres ? TestEnvironment::postgres(true) : TestEnvironment::mariadb(true);
        VORN_REQUIRE(address, "The test server");
        VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
        m_address = *address;
        m_admin = openDriver(m_address.database);
    }

    void TearDown() override
    {
        for (const std::shared_ptr<DatabaseSession>& session : m_sessions)
            await(session->disconnect(false));
        for (const QString& statement : m_cleanup)
            await(m_admin->executeQuery(statement));
        for (const std::shared_ptr<DatabaseDriver>& driver : m_drivers)
            await(driver->disconnect());
        for (const QUuid& id : m_passwordIds)
            await(KeychainService::deletePassword(id));
    }

    virtual Server server() const { return GetParam(); }
    bool isPostgres() const { return server() == Server::postgres; }

    Connection connectionTo(const QString& database)
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Test server");
        connection.type = isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb;
        connection.host = m_address.host;
        connection.port = m_address.port;
        connection.database = database;
        connection.username = m_address.user;
        connection.sslMode = SSLMode::disable;
        return connection;
    }

    void storePassword(const Connection& connection, const QString& password)
    {
        await(KeychainService::savePassword(password, connection.id));
        m_passwordIds << connection.id;
    }

    // A session on the database with the right password in the keychain,
    // not yet connected.
    std::shared_ptr<DatabaseSession> makeSession(const QString& database)
    {
        const Connection connection = connectionTo(database);
        storePassword(connection, m_address.password);
        auto session = std::make_shared<DatabaseSession>(connection);
        m_sessions << session;
        return session;
    }

    std::shared_ptr<DatabaseSession> connectedSession(const QString& database)
    {
        std::shared_ptr<DatabaseSession> session = makeSession(database);
        await(session->connect());
        EXPECT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();
        return session;
    }

    std::shared_ptr<DatabaseDriver> openDriver(const QString& database)
    {
        std::shared_ptr<DatabaseDriver> driver =
            DatabaseDriverFactory::createDriver(isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb);
        await(driver->connect(m_address.host, m_address.port, database, m_address.user, m_address.password,
                              std::nullopt, SSLMode::disable));
        m_drivers << driver;
        return driver;
    }

    QString uniqueName(const QString& stem) const
    {
        return stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    QString quoted(const QString& name) const
    {
        const QChar quote = isPostgres() ? QLatin1Char('"') : QLatin1Char('`');
        return quote + name + quote;
    }

    // A table with an integer id in the test database, dropped afterwards.
    QString createTable(const QString& stem, const QString& qualifier = {})
    {
        const QString name = uniqueName(stem);
        const QString reference = qualifier.isEmpty() ? quoted(name) : quoted(qualifier) + QLatin1Char('.') + quoted(name);
        await(m_admin->executeQuery(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(reference)));
        m_cleanup.prepend(QStringLiteral("DROP TABLE IF EXISTS ") + reference);
        return name;
    }

    std::optional<QString> scalar(DatabaseDriver& driver, const QString& sql)
    {
        return await(driver.executeQuery(sql)).cellText(0, 0);
    }

    // Ends the session's server connection from the administrator's one,
    // and waits until the server has let it go.
    void endConnectionFromOutside(DatabaseSession& session)
    {
        const QString idQuery = isPostgres() ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("SELECT CONNECTION_ID()");
        const QString id = await(session.executeQuery(idQuery)).cellText(0, 0).value_or(QString());
        ASSERT_FALSE(id.isEmpty());
        await(m_admin->executeQuery(isPostgres() ? QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id)
                                                 : QStringLiteral("KILL %1").arg(id)));
        const QString stillThere =
            isPostgres() ? QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(id)
                         : QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id);
        for (int attempt = 0; attempt < 100 && scalar(*m_admin, stillThere) != QStringLiteral("0"); ++attempt)
            QTest::qWait(50);
        ASSERT_EQ(scalar(*m_admin, stillThere), QStringLiteral("0"));
    }

    test::TemporaryPreferences m_preferences;
    ServerAddress m_address;
    std::shared_ptr<DatabaseDriver> m_admin;
    QList<std::shared_ptr<DatabaseSession>> m_sessions;
    QList<std::shared_ptr<DatabaseDriver>> m_drivers;
    QStringList m_cleanup;
    QList<QUuid> m_passwordIds;
};

class PostgresSessionTest : public SessionServerTest {
protected:
    Server server() const override { return Server::postgres; }

    QString createSchema(const QString& stem)
    {
        const QString name = uniqueName(stem);
        await(m_admin->executeQuery(QStringLiteral("CREATE SCHEMA ") + quoted(name)));
        m_cleanup.append(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted(name)));
        return name;
    }

    QString createDatabase(const QString& stem)
    {
        const QString name = uniqueName(stem);
        await(m_admin->executeQuery(QStringLiteral("CREATE DATABASE ") + quoted(name)));
        m_cleanup.append(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name)));
        return name;
    }
};

class MariadbSessionTest : public SessionServerTest {
protected:
    Server server() const override { return Server::mariadb; }
};

TEST_F(PostgresSessionTest, LoadsTheCatalogueAndPassesTheCurrentSchemaOn)
{
    const QString table = createTable(QStringLiteral("catalogue"));
    const QString schema = createSchema(QStringLiteral("other"));
    await(m_admin->executeQuery(
        QStringLiteral("CREATE TABLE %1.%2 (id INTEGER, label TEXT, extra TEXT)").arg(quoted(schema), quoted(table))));
    await(m_admin->executeQuery(QStringLiteral("INSERT INTO %1.%2 VALUES (7, 'other row', NULL)").arg(quoted(schema), quoted(table))));

    const auto session = connectedSession(m_address.database);
    EXPECT_TRUE(session->schemas().contains(QStringLiteral("public")));
    EXPECT_TRUE(session->schemas().contains(schema));
    EXPECT_EQ(session->currentSchema(), "public");
    EXPECT_TRUE(session->databases().contains(m_address.database));
    EXPECT_TRUE(session->tables().contains(table));
    EXPECT_EQ(session->errorMessage(), std::nullopt);
    EXPECT_FALSE(session->isLoading());
    EXPECT_EQ(await(session->getTableSchema(table, {}, true)).size(), 1);

    int switches = 0;
    session->setOnDatabaseSwitch([&switches] { ++switches; });
    await(session->setActiveSchema(schema));
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(session->currentSchema(), schema);
    EXPECT_EQ(session->tables(), QStringList{table});
    EXPECT_FALSE(session->isLoading());

    // Every schema-aware call now reads the other schema's table of that name.
    EXPECT_EQ(await(session->getTableSchema(table, {}, true)).size(), 3);
    const QueryResult page = await(session->fetchTableData(table, 10, 0, {}, {}, {}));
    ASSERT_EQ(page.rowCount(), 1);
    EXPECT_EQ(page.cellText(0, 1), "other row");
    EXPECT_TRUE(session->buildCountQuery(table, {}).contains(quoted(schema)));
    EXPECT_TRUE(session->buildInsertStatement(table, {{QStringLiteral("id"), QStringLiteral("1"), QStringLiteral("integer")}})
                    ->contains(quoted(schema)));
}

TEST_F(MariadbSessionTest, TheConnectedDatabaseIsTheOnlySchema)
{
    const QString table = createTable(QStringLiteral("only"));
    await(m_admin->executeQuery(QStringLiteral("CREATE DATABASE ") + quoted(uniqueName(QStringLiteral("unused")))));
    const QStringList databasesBefore = await(m_admin->listDatabases());
    for (const QString& database : databasesBefore) {
        if (database.startsWith(QStringLiteral("unused_")))
            m_cleanup.append(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(database));
    }

    const auto session = connectedSession(m_address.database);
    EXPECT_EQ(session->schemas(), QStringList{m_address.database});
    EXPECT_EQ(session->currentSchema(), m_address.database);
    EXPECT_GT(session->databases().size(), 1);
    EXPECT_TRUE(session->tables().contains(table));

    int switches = 0;
    session->setOnDatabaseSwitch([&switches] { ++switches; });
    await(session->setActiveSchema(session->databases().first() == m_address.database ? session->databases().last()
                                                                                      : session->databases().first()));
    EXPECT_EQ(switches, 0) << "there is no other schema to switch to";
    EXPECT_EQ(session->currentSchema(), m_address.database);
}

TEST_F(MariadbSessionTest, ADatabaseSwitchMovesTheSchema)
{
    const QString other = uniqueName(QStringLiteral("switched"));
    await(m_admin->executeQuery(QStringLiteral("CREATE DATABASE ") + quoted(other)));
    m_cleanup.append(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(other));
    await(m_admin->executeQuery(QStringLiteral("CREATE TABLE %1.`there` (id INTEGER)").arg(quoted(other))));

    const auto session = connectedSession(m_address.database);
    await(session->setActiveDatabase(other));
    EXPECT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(session->schemas(), QStringList{other});
    EXPECT_EQ(session->currentSchema(), other);
    EXPECT_EQ(session->tables(), QStringList{QStringLiteral("there")});
}

TEST_P(SessionServerTest, TheNextPageLoadSucceedsAfterOneReconnect)
{
    const QString table = createTable(QStringLiteral("paged"));
    await(m_admin->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (1), (2)").arg(quoted(table))));
    const auto session = connectedSession(m_address.database);
    endConnectionFromOutside(*session);
    SessionLogCapture log;

    const QueryResult page = await(session->fetchTableData(table, 10, 0, {}, {}, {}));

    EXPECT_EQ(page.rowCount(), 2);
    EXPECT_EQ(log.count(test::attemptingLine), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(test::successLine), 1);
    EXPECT_LE(log.countStartingWith(test::lostLineStart), 1);
    EXPECT_TRUE(session->isConnected());
}

TEST_P(SessionServerTest, ALostConnectionInsideATransactionFailsTheCommit)
{
    const QString table = createTable(QStringLiteral("committed"));
    const auto session = connectedSession(m_address.database);
    await(session->executeQuery(QStringLiteral("BEGIN")));
    await(session->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(quoted(table))));
    endConnectionFromOutside(*session);
    SessionLogCapture log;

    const QString failure = failureOf(session->executeQuery(QStringLiteral("COMMIT")));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(log.count(test::attemptingLine), 0) << "no reconnect inside a transaction";
    const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table));
    EXPECT_EQ(scalar(*m_admin, count), "0");

    // The commit's own ROLLBACK then reconnects, and the session goes on.
    await(session->executeQuery(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(log.count(test::attemptingLine), 1);
    EXPECT_EQ(scalar(*m_admin, count), "0");
    EXPECT_EQ(await(session->fetchTableData(table, 10, 0, {}, {}, {})).rowCount(), 0);
}

TEST_P(SessionServerTest, AStatementAfterTheLostOneIsNotRunOutsideTheTransaction)
{
    // Statements sent together, as the query tab does: the loss is
    // reported by the first, and the later ones never reach a new connection.
    const QString table = createTable(QStringLiteral("together"));
    const auto session = connectedSession(m_address.database);
    await(session->executeQuery(QStringLiteral("BEGIN")));
    endConnectionFromOutside(*session);
    SessionLogCapture log;

    QCoro::Task<QueryResult> first = session->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(quoted(table)));
    QCoro::Task<QueryResult> second = session->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(quoted(table)));
    QCoro::Task<QueryResult> commit = session->executeQuery(QStringLiteral("COMMIT"));
    EXPECT_FALSE(failureOf(std::move(first)).isEmpty());
    EXPECT_FALSE(failureOf(std::move(second)).isEmpty());
    EXPECT_FALSE(failureOf(std::move(commit)).isEmpty());

    EXPECT_EQ(log.count(test::attemptingLine), 0);
    EXPECT_EQ(scalar(*m_admin, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))), "0");
}

TEST_P(SessionServerTest, ALostBeginIsRetriedLikeAnyStatement)
{
    const QString table = createTable(QStringLiteral("begun"));
    const auto session = connectedSession(m_address.database);
    endConnectionFromOutside(*session);
    SessionLogCapture log;

    await(session->executeQuery(QStringLiteral("BEGIN")));
    EXPECT_EQ(log.count(test::successLine), 1);
    await(session->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(quoted(table))));
    await(session->executeQuery(QStringLiteral("COMMIT")));
    EXPECT_EQ(scalar(*m_admin, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))), "1");
}

TEST_P(SessionServerTest, AWrongOrMissingPasswordFailsTheConnect)
{
    for (const std::optional<QString>& stored : {std::optional<QString>(), std::optional<QString>(QStringLiteral("wrong"))}) {
        const Connection connection = connectionTo(m_address.database);
        if (stored)
            storePassword(connection, *stored);
        DatabaseSession session(connection);
        await(session.connect());
        ASSERT_TRUE(session.errorMessage());
        EXPECT_TRUE(session.errorMessage()->startsWith(QStringLiteral("Connection failed: ")))
            << session.errorMessage()->toStdString();
        EXPECT_FALSE(session.errorMessage()->contains(QStringLiteral("wrong")));
        EXPECT_FALSE(session.isConnected());
        EXPECT_FALSE(session.isLoading());
        const std::shared_ptr<DatabaseDriver> failed = session.databaseDriver();
        EXPECT_NE(failed, nullptr);

        // Retry, once the keychain holds the right password.
        storePassword(connection, m_address.password);
        await(session.connect());
        EXPECT_TRUE(session.isConnected()) << session.errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(session.errorMessage(), std::nullopt);
        EXPECT_NE(session.databaseDriver(), failed);
        await(session.disconnect(false));
    }
}

TEST_P(SessionServerTest, AServerErrorQuotingLostConnectionWordsIsThrownOnce)
{
    const auto session = connectedSession(m_address.database);
    const std::shared_ptr<DatabaseDriver> driver = session->databaseDriver();
    SessionLogCapture log;

    const QString missing = failureOf(session->executeQuery(QStringLiteral("SELECT * FROM geofence")));
    EXPECT_TRUE(missing.contains(QStringLiteral("geofence"))) << missing.toStdString();
    const QString quoted = failureOf(session->executeQuery(QStringLiteral("SELECT * FROM `server has gone away`")
                                                               .replace(QLatin1Char('`'), isPostgres() ? '"' : '`')));
    EXPECT_TRUE(quoted.contains(QStringLiteral("server has gone away"))) << quoted.toStdString();

    EXPECT_EQ(log.lines(), QStringList());
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(session->databaseDriver(), driver);
}

TEST_P(SessionServerTest, DisconnectEndsAPageLoadOnAServerThatStoppedAnswering)
{
    SessionLogCapture log;
    FreezingProxy proxy(m_address.port);
    Connection connection = connectionTo(m_address.database);
    connection.port = proxy.port();
    storePassword(connection, m_address.password);
    auto session = std::make_shared<DatabaseSession>(connection);
    await(session->connect());
    ASSERT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();

    proxy.freeze();
    const auto page = follow(session->fetchTableData(QStringLiteral("anything"), 100, 0, std::nullopt, std::nullopt,
                                                     std::nullopt));
    QTest::qWait(200);
    ASSERT_FALSE(page->finished);

    const auto disconnecting = follow(session->disconnect(false));
    EXPECT_TRUE(disconnecting->endsWithin(1000)) << "the disconnect waits on the server";
    EXPECT_FALSE(session->isConnected());
    EXPECT_TRUE(page->endsWithin(1000)) << "the page load waits on the server";
    EXPECT_TRUE(page->failure);
    // The load was meant for the connection that was let go: it is not tried again.
    EXPECT_EQ(log.count(vorn::test::attemptingLine), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, SessionServerTest, ::testing::Values(Server::postgres, Server::mariadb), serverName);

TEST_F(PostgresSessionTest, SwitchingTheDatabaseReconnectsAndReloads)
{
    const QString publicTable = createTable(QStringLiteral("first"));
    const QString other = createDatabase(QStringLiteral("second"));
    const std::shared_ptr<DatabaseDriver> otherAdmin = openDriver(other);
    await(otherAdmin->executeQuery(QStringLiteral("CREATE TABLE \"there\" (id INTEGER)")));
    await(otherAdmin->disconnect());

    const auto session = connectedSession(m_address.database);
    const std::shared_ptr<DatabaseDriver> firstDriver = session->databaseDriver();
    int switches = 0;
    bool connectedAtSwitch = false;
    session->setOnDatabaseSwitch([&] {
        ++switches;
        connectedAtSwitch = session->isConnected();
    });
    bool listsKeptWhileSwitching = false;
    bool oldTablesAfterSwitch = false;
    bool sawError = false;
    // The session outlives this body (the fixture disconnects it), so the
    // handlers, which see its locals, end with this receiver.
    QObject receiver;
    QObject::connect(session.get(), &DatabaseSession::tablesChanged, &receiver, [&] {
        if (session->tables().isEmpty())
            listsKeptWhileSwitching = !session->schemas().isEmpty() && !session->databases().isEmpty();
        if (session->connection().database == other && session->tables().contains(publicTable))
            oldTablesAfterSwitch = true;
    });
    QObject::connect(session.get(), &DatabaseSession::errorMessageChanged, &receiver,
                     [&] { sawError = sawError || session->errorMessage().has_value(); });

    // A table list still loading on the old database must not land in the new one.
    createTable(QStringLiteral("late"));
    QCoro::Task<void> reload = session->reloadTableList();
    await(session->setActiveDatabase(other));
    await(std::move(reload));

    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(connectedAtSwitch);
    EXPECT_TRUE(listsKeptWhileSwitching);
    EXPECT_FALSE(oldTablesAfterSwitch);
    EXPECT_FALSE(sawError) << "the old driver's interrupted list is no failure of the switch";
    EXPECT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(session->errorMessage(), std::nullopt);
    EXPECT_FALSE(session->isLoading());
    EXPECT_EQ(session->connection().database, other);
    EXPECT_EQ(session->tables(), QStringList{QStringLiteral("there")});
    EXPECT_EQ(session->currentSchema(), "public");
    EXPECT_NE(session->databaseDriver(), firstDriver);
    EXPECT_EQ(scalar(*session->databaseDriver(), QStringLiteral("SELECT current_database()")), other);

    await(session->disconnect(false));
}

TEST_F(PostgresSessionTest, ATableListOfTheOldSchemaIsDropped)
{
    createTable(QStringLiteral("public_first"));
    const QString schema = createSchema(QStringLiteral("next"));
    const QString otherTable = createTable(QStringLiteral("next_table"), schema);
    const auto session = connectedSession(m_address.database);
    // The reload finds a new table, so its list differs from the one shown.
    const QString late = createTable(QStringLiteral("public_late"));
    bool mixed = false;
    QObject receiver;  // ends the handler with this body, which the session outlives
    QObject::connect(session.get(), &DatabaseSession::tablesChanged, &receiver, [&] {
        if (session->currentSchema() == schema && session->tables().contains(late))
            mixed = true;
    });

    QCoro::Task<void> reload = session->reloadTableList();
    QCoro::Task<void> switching = session->setActiveSchema(schema);
    await(std::move(reload));
    await(std::move(switching));

    EXPECT_FALSE(mixed);
    EXPECT_EQ(session->currentSchema(), schema);
    EXPECT_EQ(session->tables(), QStringList{otherTable});
    EXPECT_EQ(session->errorMessage(), std::nullopt);
    EXPECT_FALSE(session->isLoading());
}

TEST_F(PostgresSessionTest, ATableListArrivingAfterADisconnectIsDropped)
{
    createTable(QStringLiteral("listed"));
    const auto session = connectedSession(m_address.database);
    createTable(QStringLiteral("listed_late"));

    QCoro::Task<void> reload = session->reloadTableList();
    await(session->disconnect(false));
    await(std::move(reload));

    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(session->tables(), QStringList());
    EXPECT_EQ(session->errorMessage(), std::nullopt);
}

}  // namespace
