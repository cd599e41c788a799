// The session on real SQLite files, and what it answers without a driver.
#include "SessionTestSupport.h"
#include "database/DatabaseError.h"
#include "services/DatabaseSession.h"
#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vorn;
using vorn::test::await;
using vorn::test::failureOf;

namespace {

// Builds SQLite connections and drives a DatabaseSession through them, checking its answers,
// signals and state. The function here supplies the Connection that the tests start from, and the
// fixture uses it with a session of its own to create real files in a temporary folder, which the
// tests then open with another session. Tests outside the fixture never connect, so they see the
// session before it has a driver. Asynchronous calls run to their end through await, or through
// failureOf where the error text is what is checked.
Connection sqliteConnection(const QString& database, std::optional<QString> filePath = std::nullopt)
{
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = QStringLiteral("Local file");
    connection.type = DatabaseType::sqlite;
    connection.database = database;
    connection.filePath = std::move(filePath);
    return connection;
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and file names
// may repeat between tests. QTemporaryDir deletes the folder with the fixture.
class DatabaseSessionTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // A file holding the given tables, each with an id and a name column.
    QString fileWithTables(const QString& name, const QStringList& tables)
    {
        DatabaseSession maker(sqliteConnection(path(name)));
        await(maker.connect());
        for (const QString& table : tables) {
            // Each %1 is replaced by the table name as it stands, so names passed in must hold no
            // quote characters. The insert leaves out id, which SQLite assigns: for "orders" the
            // single row is 1, 'orders row'.
            await(maker.executeQuery(QStringLiteral("CREATE TABLE \"%1\" (id INTEGER PRIMARY KEY, name TEXT)").arg(table)));
            await(maker.executeQuery(QStringLiteral("INSERT INTO \"%1\" (name) VALUES ('%1 row')").arg(table)));
        }
        // The disconnect is awaited before the path is handed out, so a test opens the file only
        // after this session has finished with it.
        await(maker.disconnect(false));
        return path(name);
    }

    test::TemporaryPreferences m_preferences;
    QTemporaryDir m_folder;
};

// Constructing a session creates no driver. Until connect runs, helpers that return plain values
// answer with fixed defaults, while operations that need a database fail with one common message.
TEST(DatabaseSessionWithoutDriver, AnswersWithFixedValuesAndThrowsNotConnected)
{
    DatabaseSession session(sqliteConnection(QStringLiteral("/nowhere.db")));
    EXPECT_EQ(session.databaseDriver(), nullptr);
    EXPECT_EQ(session.supportedFeatures(), DatabaseFeatures());
    EXPECT_FALSE(session.supportsSchemaView());
    EXPECT_EQ(session.getDataTypes(), QStringList());
    EXPECT_EQ(session.getIndexAlgorithms(), QStringList{QStringLiteral("btree")});
    // An absent value becomes a marker text, while a present one comes back unchanged, whatever
    // type name goes with it.
    EXPECT_EQ(session.formatValue(std::nullopt, QStringLiteral("text")), "<NULL>");
    EXPECT_EQ(session.formatValue(QStringView(u""), QStringLiteral("text")), "");
    EXPECT_EQ(session.formatValue(QStringView(u"plain"), QStringLiteral("bytea")), "plain");
    // Without a driver the session still quotes the name, doubling the inner quote: we"ird becomes
    // "we""ird". The filter id > 1 is dropped here, unlike in the connected case, where it reaches
    // the driver.
    EXPECT_EQ(session.buildCountQuery(QStringLiteral("we\"ird"), QStringLiteral("id > 1")),
              "SELECT COUNT(*) FROM \"we\"\"ird\"");
    // Even with a usable value for column a there is no statement, so callers must handle nullopt.
    EXPECT_EQ(session.buildInsertStatement(QStringLiteral("t"), {{QStringLiteral("a"), QStringLiteral("1"), {}}}),
              std::nullopt);
    EXPECT_EQ(session.buildUpdateStatement(QStringLiteral("t"), {}, {}), std::nullopt);
    EXPECT_EQ(session.buildDeleteStatement(QStringLiteral("t"), {}), std::nullopt);

    const QString notConnected = QStringLiteral("Not connected to database");
    EXPECT_EQ(failureOf(session.executeQuery(QStringLiteral("SELECT 1"))), notConnected);
    EXPECT_EQ(failureOf(session.fetchTableData(QStringLiteral("t"), 10, 0, {}, {}, {})), notConnected);
    EXPECT_EQ(failureOf(session.getTableSchema(QStringLiteral("t"), {}, true)), notConnected);
    EXPECT_EQ(failureOf(session.getTableIndexes(QStringLiteral("t"), {}, true)), notConnected);
    EXPECT_EQ(failureOf(session.estimatedRowCount(QStringLiteral("t"))), notConnected);
}

TEST(DatabaseSessionWithoutDriver, StateOperationsChangeNothing)
{
    DatabaseSession session(sqliteConnection(QStringLiteral("/nowhere.db")));
    int switches = 0;
    session.setOnDatabaseSwitch([&switches] { ++switches; });
    QSignalSpy loading(&session, &DatabaseSession::isLoadingChanged);
    QSignalSpy schema(&session, &DatabaseSession::currentSchemaChanged);
    QSignalSpy error(&session, &DatabaseSession::errorMessageChanged);

    await(session.disconnect(false));
    await(session.setActiveSchema(QStringLiteral("other")));
    await(session.reloadTableList());

    EXPECT_EQ(switches, 0);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(schema.count(), 0);
    EXPECT_EQ(error.count(), 0);
    // "public" is the value before any connect. The request for "other" was not stored, and a
    // successful connect to SQLite replaces the value with "main".
    EXPECT_EQ(session.currentSchema(), "public");
    EXPECT_FALSE(session.isConnected());
}

TEST_F(DatabaseSessionTest, ConnectsToAFileAndLoadsItsCatalogue)
{
    const QString file = fileWithTables(QStringLiteral("shop.db"), {QStringLiteral("orders"), QStringLiteral("clients")});
    DatabaseSession session(sqliteConnection(file));
    QList<bool> loadingStates;
    // Records the state at the moment of each signal, so the later comparison with true, false
    // proves exactly one loading cycle, finished by the time connect returns.
    QObject::connect(&session, &DatabaseSession::isLoadingChanged, &session,
                     [&] { loadingStates << session.isLoading(); });

    await(session.connect());

    EXPECT_TRUE(session.isConnected());
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_EQ(loadingStates, (QList<bool>{true, false}));
    EXPECT_EQ(session.schemas(), QStringList{QStringLiteral("main")});
    EXPECT_EQ(session.currentSchema(), "main");
    EXPECT_EQ(session.databases(), QStringList());
    QStringList tables = session.tables();
    // Sorted so that the check does not depend on the order in which the tables are listed.
    tables.sort();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("clients"), QStringLiteral("orders")}));

    const QueryResult page = await(session.fetchTableData(QStringLiteral("orders"), 10, 0, {}, {}, {}));
    // Stops the test if the row is missing, before the next line reads row 0. Column 1 there is
    // name, since id is column 0.
    ASSERT_EQ(page.rowCount(), 1);
    EXPECT_EQ(page.cellText(0, 1), "orders row");
    EXPECT_EQ(await(session.getTableSchema(QStringLiteral("orders"), {}, true)).size(), 2);
    // The session adds its current schema, "main", to the driver call, so callers pass only table
    // and filter.
    EXPECT_EQ(session.buildCountQuery(QStringLiteral("orders"), QStringLiteral("id > 1")),
              session.databaseDriver()->buildCountQuery(QStringLiteral("orders"), QStringLiteral("main"),
                                                        QStringLiteral("id > 1")));
    EXPECT_EQ(session.formatValue(std::nullopt, QStringLiteral("TEXT")), "<NULL>");
    EXPECT_EQ(session.getIndexAlgorithms(), session.databaseDriver()->getIndexAlgorithms());
}

TEST_F(DatabaseSessionTest, OpensTheFilePathElseTheDatabaseField)
{
    const QString withPath = fileWithTables(QStringLiteral("by-path.db"), {QStringLiteral("from_path")});
    const QString withDatabase = fileWithTables(QStringLiteral("by-database.db"), {QStringLiteral("from_database")});
    struct Case {
        Connection connection;
        QString expectedTable;
    };
    // The first case sets both fields and the file path wins; the second leaves the path out. Each
    // file holds a differently named table, so the table list reveals which one was opened.
    const QList<Case> cases = {
        {sqliteConnection(withDatabase, withPath), QStringLiteral("from_path")},
        {sqliteConnection(withDatabase), QStringLiteral("from_database")},
    };
    for (const Case& testCase : cases) {
        DatabaseSession session(testCase.connection);
        await(session.connect());
        EXPECT_EQ(session.tables(), QStringList{testCase.expectedTable});
    }
}

TEST_F(DatabaseSessionTest, AFailedConnectReportsTheErrorAndASecondConnectReplacesTheDriver)
{
    // SQLite can create a missing file but not a missing folder, so this path reliably fails to
    // open. The failure is read from errorMessage after connect has ended.
    DatabaseSession session(sqliteConnection(path(QStringLiteral("missing-folder/file.db"))));
    await(session.connect());

    ASSERT_TRUE(session.errorMessage());
    EXPECT_TRUE(session.errorMessage()->startsWith(QStringLiteral("Connection failed: "))) << session.errorMessage()->toStdString();
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(session.isLoading());
    // Holding the shared pointer keeps the failed driver alive, so the later inequality check
    // cannot be confused by a new driver allocated at the same address.
    const std::shared_ptr<DatabaseDriver> failed = session.databaseDriver();
    ASSERT_NE(failed, nullptr) << "the failed driver stays";

    // A forwarded operation tries to reconnect the failed driver and ends
    // with the reconnection's error.
    EXPECT_TRUE(failureOf(session.executeQuery(QStringLiteral("SELECT 1"))).startsWith(QStringLiteral("Connection failed: ")));
    EXPECT_FALSE(session.isConnected());

    Connection fixed = session.connection();
    // The copied connection has no file path, so changing the database field is enough to choose
    // another file. The new settings take effect through the connect that follows.
    fixed.database = fileWithTables(QStringLiteral("fixed.db"), {QStringLiteral("t")});
    session.setConnection(fixed);
    await(session.connect());
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_TRUE(session.isConnected());
    EXPECT_NE(session.databaseDriver(), failed);
    EXPECT_EQ(session.tables(), QStringList{QStringLiteral("t")});
}

TEST_F(DatabaseSessionTest, DisconnectEmptiesTheListsItIsAskedTo)
{
    const QString file = fileWithTables(QStringLiteral("lists.db"), {QStringLiteral("t")});
    for (const bool preserveMetadata : {true, false}) {
        DatabaseSession session(sqliteConnection(file));
        await(session.connect());
        await(session.disconnect(preserveMetadata));
        EXPECT_FALSE(session.isConnected());
        EXPECT_EQ(session.tables(), QStringList());
        // The flag decides only about the schemas: with true they stay, with false they are
        // emptied. The tables are emptied in both rounds.
        EXPECT_EQ(session.schemas().isEmpty(), !preserveMetadata);
        EXPECT_EQ(session.currentSchema(), "main");
        // The driver outlives the disconnect, so a non-null driver does not mean the session is
        // connected.
        EXPECT_NE(session.databaseDriver(), nullptr);
    }
}

TEST_F(DatabaseSessionTest, SwitchingTheDatabaseReconnectsToTheOtherFile)
{
    const QString first = fileWithTables(QStringLiteral("first.db"), {QStringLiteral("a")});
    const QString second = fileWithTables(QStringLiteral("second.db"), {QStringLiteral("b")});
    DatabaseSession session(sqliteConnection(first));
    await(session.connect());
    const std::shared_ptr<DatabaseDriver> firstDriver = session.databaseDriver();

    int switches = 0;
    bool connectedAtSwitch = false;
    session.setOnDatabaseSwitch([&] {
        ++switches;
        connectedAtSwitch = session.isConnected();
    });
    QStringList schemasWhileEmpty;
    // Captures the schemas whenever the table list is announced as empty during the switch. If
    // that never happened, the variable would stay empty and the check for "main" would fail.
    QObject::connect(&session, &DatabaseSession::tablesChanged, &session, [&] {
        if (session.tables().isEmpty())
            schemasWhileEmpty = session.schemas();
    });

    // The path equals the current database, so the call must end before the callback is reached.
    await(session.setActiveDatabase(first));
    EXPECT_EQ(switches, 0) << "the same database switches nothing";

    await(session.setActiveDatabase(second));
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(connectedAtSwitch) << "the callback runs before the disconnect";
    EXPECT_EQ(schemasWhileEmpty, QStringList{QStringLiteral("main")}) << "the pickers keep their lists";
    EXPECT_EQ(session.connection().database, second);
    EXPECT_EQ(session.tables(), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(session.isConnected());
    EXPECT_FALSE(session.isLoading());
    EXPECT_NE(session.databaseDriver(), firstDriver);
}

TEST_F(DatabaseSessionTest, ASchemaSwitchToTheCurrentSchemaDoesNothing)
{
    DatabaseSession session(sqliteConnection(fileWithTables(QStringLiteral("s.db"), {QStringLiteral("t")})));
    await(session.connect());
    int switches = 0;
    session.setOnDatabaseSwitch([&switches] { ++switches; });
    // Created after connect, so the loading changes of connect itself are not counted.
    QSignalSpy loading(&session, &DatabaseSession::isLoadingChanged);

    await(session.setActiveSchema(QStringLiteral("main")));
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(loading.count(), 0);
}

TEST_F(DatabaseSessionTest, ServerErrorsOfAConnectedFileAreNeverALostConnection)
{
    DatabaseSession session(sqliteConnection(fileWithTables(QStringLiteral("e.db"), {QStringLiteral("t")})));
    await(session.connect());
    // Capture starts after connect, so the check for no lines concerns the two failing queries.
    test::SessionLogCapture log;

    // "eof" inside a word, and a lost-connection phrase quoted as data.
    const QString missing = failureOf(session.executeQuery(QStringLiteral("SELECT * FROM geofence")));
    EXPECT_TRUE(missing.contains(QStringLiteral("geofence"))) << missing.toStdString();
    // The quotes make the two words one table name. No such table exists, so SQLite repeats the
    // phrase in its error although the connection is healthy.
    const QString quoted = failureOf(session.executeQuery(QStringLiteral("SELECT * FROM \"broken pipe\"")));
    EXPECT_TRUE(quoted.contains(QStringLiteral("broken pipe"))) << quoted.toStdString();

    EXPECT_EQ(log.lines(), QStringList());
    EXPECT_TRUE(session.isConnected());
}

}  // namespace
