// The SQLite driver against real database files in temporary folders.
#include "database/drivers/SQLite.h"
#include "database/QueryLog.h"
#include "support/AwaitTask.h"
#include "support/FollowedTask.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace vorn;

namespace {

using vorn::test::await;

// Runs the task to its end and hands back the DatabaseError it threw, so a test can compare its
// fields. A task that succeeds raises std::runtime_error instead, which fails the test rather than
// letting it compare an error that never occurred. Exceptions of other types pass through.
template <typename T>
DatabaseError failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const DatabaseError& error) {
        return error;
    }
    throw std::runtime_error("the call was expected to fail but succeeded");
}

// Only the path matters to this driver, and it travels in the third argument. The task is returned
// without being awaited, so the caller can choose between await() for success and failureOf() for
// an expected error.
QCoro::Task<void> connectTo(SQLite& driver, const QString& path)
{
    return driver.connect(QString(), 0, path, QString(), QString(), std::nullopt, SSLMode::disable);
}

using Cells = std::vector<std::optional<QString>>;

// An empty optional in a cell stands for SQL NULL, which keeps it distinct from an empty text when
// whole results are compared.
std::vector<Cells> allRows(const QueryResult& result)
{
    std::vector<Cells> rows;
    for (qint64 row = 0; row < result.rowCount(); ++row)
        rows.push_back(result.rowTexts(row));
    return rows;
}

QStringList columnNames(const QList<ColumnInfo>& columns)
{
    QStringList names;
    for (const ColumnInfo& column : columns)
        names << column.name;
    return names;
}

// The shared log keeps its newest entry first. Prepending while walking it turns the order round,
// so expected lists can be written in the order the statements ran.
QStringList loggedQueries()
{
    QStringList queries;
    for (const QueryLogEntry& entry : QueryLog::shared().entries())
        queries.prepend(entry.query);
    return queries;
}

class SQLiteDriverTest : public ::testing::Test {
protected:
    // Every test gets its own folder and database file, so no table or row carries over from one
    // test to the next.
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        path = directory.filePath(QStringLiteral("test.db"));
        await(connectTo(*driver, path));
        // The log is shared by the whole process. Clearing it here lets a test count entries from
        // zero, whatever earlier tests have logged.
        QueryLog::shared().clear();
    }

    // A failing statement throws out of await() and so fails the test. Expected failures therefore
    // go through failureOf() instead.
    QueryResult run(const QString& sql) { return await(driver->executeQuery(sql)); }

    // Hashes the whole database file, opened read-only so that taking the digest cannot change it.
    // Two equal digests show that nothing was written to the file in between.
    QByteArray fileDigest() const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Members are destroyed in reverse order of declaration, so the fixture lets go of the driver
    // before the folder with its file is removed. Keep the folder declared first.
    QTemporaryDir directory;
    QString path;
    // Shared ownership lets a coroutine hold its own reference to the driver while a statement
    // runs, as the test that reads a million rows does.
    std::shared_ptr<SQLite> driver = std::make_shared<SQLite>();
};

// --- Opening and closing ---

TEST(SQLiteConnection, MissingFileIsCreatedWithEverySettingAppliedAndNothingLogged)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("new.sqlite"));
    SQLite driver;
    QueryLog::shared().clear();
    await(connectTo(driver, path));

    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(driver.isConnected());
    EXPECT_EQ(driver.connectedDatabase(), path);
    EXPECT_TRUE(QueryLog::shared().entries().isEmpty());

    // SQLite reads a negative cache_size as KiB, so -65536 is 64 MiB. The mmap size is 256 MiB and
    // the journal limit 64 MiB, both in bytes. These values are read back through the driver's own
    // connection, since settings such as foreign_keys belong to a connection and not to the file.
    const std::pair<const char*, const char*> settings[] = {
        {"PRAGMA foreign_keys", "1"},
        {"PRAGMA cache_size", "-65536"},
        {"PRAGMA mmap_size", "268435456"},
        {"PRAGMA synchronous", "1"},
        {"PRAGMA temp_store", "2"},
        {"PRAGMA journal_size_limit", "67108864"},
    };
    for (const auto& [pragma, expected] : settings) {
        const QueryResult result = await(driver.executeQuery(QString::fromLatin1(pragma)));
        EXPECT_EQ(allRows(result), (std::vector<Cells>{{QString::fromLatin1(expected)}})) << pragma;
    }
}

TEST(SQLiteConnection, LeadingTildeIsTheHomeFolder)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // HOME is changed for the whole process, so it is put back as soon as the connect has resolved
    // the path. The driver still reports the path as it was typed, with the tilde.
    qputenv("HOME", home.path().toUtf8());
    SQLite driver;
    await(connectTo(driver, QStringLiteral("~/notes.db")));
    qputenv("HOME", savedHome);

    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("notes.db"))));
    EXPECT_EQ(driver.connectedDatabase(), QStringLiteral("~/notes.db"));
}

TEST(SQLiteConnection, PathBeginningWithFileIsAPlainFileNotAUri)
{
    QTemporaryDir directory;
    const QString savedCurrent = QDir::currentPath();
    // The path is relative, so the working folder moves to the temporary one while the file is
    // opened. If the text were taken as a URI, mode=memory would give a database in memory and no
    // file of this name would appear.
    QDir::setCurrent(directory.path());
    SQLite driver;
    await(connectTo(driver, QStringLiteral("file:data.db?mode=memory")));
    await(driver.executeQuery(QStringLiteral("CREATE TABLE kept (id INTEGER)")));
    // The working folder is process-wide too. It has to go back before the temporary folder is
    // removed at the end of the test, or later relative paths would start from a folder that is
    // gone.
    QDir::setCurrent(savedCurrent);

    EXPECT_TRUE(QFile::exists(directory.filePath(QStringLiteral("file:data.db?mode=memory"))));
}

TEST(SQLiteConnection, FileThatCannotBeOpenedFailsAsAConnectionErrorAndKeepsThePath)
{
    QTemporaryDir directory;
    // SQLite creates a missing file but not a missing parent folder, which makes this path a
    // dependable way to provoke SQLITE_CANTOPEN.
    const QString path = directory.filePath(QStringLiteral("missing-folder/test.db"));
    SQLite driver;

    const DatabaseError error = failureOf(connectTo(driver, path));
    EXPECT_EQ(error.description(), QStringLiteral("Connection failed: Failed to open SQLite database: unable to open database file"));
    EXPECT_EQ(error.kind(), ErrorKind::connection);
    EXPECT_EQ(error.code(), QString::number(SQLITE_CANTOPEN));
    EXPECT_FALSE(driver.isConnected());

    // The path stays, so reconnect tries the same file again.
    EXPECT_EQ(failureOf(driver.reconnect()).description(), error.description());
}

TEST(SQLiteConnection, DisconnectForgetsThePathAndReconnectReopensWithTheSettings)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("test.db"));
    SQLite driver;
    await(connectTo(driver, path));
    await(driver.executeQuery(QStringLiteral("CREATE TABLE t (id INTEGER)")));
    await(driver.executeQuery(QStringLiteral("INSERT INTO t VALUES (7)")));

    await(driver.reconnect());
    EXPECT_TRUE(driver.isConnected());
    EXPECT_EQ(allRows(await(driver.executeQuery(QStringLiteral("SELECT id FROM t")))), (std::vector<Cells>{{"7"}}));
    EXPECT_EQ(allRows(await(driver.executeQuery(QStringLiteral("PRAGMA foreign_keys")))), (std::vector<Cells>{{"1"}}));

    // The second call finds nothing open and must still finish without an error. Unlike a failed
    // open, a disconnect also drops the path, so the reconnect that follows has nothing to open.
    await(driver.disconnect());
    await(driver.disconnect());
    EXPECT_FALSE(driver.isConnected());
    const DatabaseError error = failureOf(driver.reconnect());
    EXPECT_EQ(error.description(), QStringLiteral("Connection failed: No file path available for reconnection"));
    EXPECT_EQ(error.kind(), ErrorKind::connection);
}

TEST(SQLiteConnection, FileThatIsNotADatabaseFailsOnTheFirstSettingThatReadsIt)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("text.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is not empty and lacks the header of a SQLite file. SQLite does not look at the
    // header when it opens a file but at the first read, so the open itself succeeds and a later
    // step reports SQLITE_NOTADB.
    file.write(QByteArray(4096, 'x'));
    file.close();

    // One of the settings already reads the file; the handle stays open.
    SQLite driver;
    const DatabaseError error = failureOf(connectTo(driver, path));
    EXPECT_EQ(error.description(), QStringLiteral("Query failed: file is not a database"));
    EXPECT_EQ(error.kind(), ErrorKind::server);
    EXPECT_EQ(error.code(), QString::number(SQLITE_NOTADB));
    EXPECT_TRUE(driver.isConnected());
    // This message names the prepare step and the one above does not. Preparing a query on the
    // catalogue already has to read the schema from the file, so listTables fails before it runs.
    EXPECT_EQ(failureOf(driver.listTables(std::nullopt)).description(),
              QStringLiteral("Query failed: Failed to prepare statement: file is not a database"));
}

TEST(SQLiteConnection, EveryDatabaseCallWithoutAFileFailsAsNotConnectedAndLogsNothing)
{
    SQLite driver;
    QueryLog::shared().clear();
    const QString table = QStringLiteral("t");
    // Each call has to throw on its own before anything reaches the log. The case is compared as
    // well as the text, so callers can tell a missing connection from a server error without
    // parsing a message.
    const DatabaseError errors[] = {
        failureOf(driver.executeQuery(QStringLiteral("SELECT 1"))),
        failureOf(driver.listTables(std::nullopt)),
        failureOf(driver.fetchTableData(table, std::nullopt, 10, 0, std::nullopt, std::nullopt, std::nullopt)),
        failureOf(driver.getTableSchema(table, std::nullopt, std::nullopt, true)),
        failureOf(driver.getTableIndexes(table, std::nullopt, std::nullopt, true)),
        failureOf(driver.estimatedRowCount(table, std::nullopt)),
    };
    for (const DatabaseError& error : errors) {
        EXPECT_EQ(error.description(), QStringLiteral("Not connected to database"));
        EXPECT_EQ(error.errorCase(), DatabaseError::Case::notConnected);
    }
    EXPECT_TRUE(QueryLog::shared().entries().isEmpty());

    // These answers need no open file: the schema list is fixed to main and the database list is
    // empty. Dialect, features and renderers are likewise available before a connection exists.
    EXPECT_EQ(await(driver.listSchemas()), QStringList{QStringLiteral("main")});
    EXPECT_EQ(await(driver.listDatabases()), QStringList());
    EXPECT_EQ(driver.dialect(), SqlDialect::sqlite);
    // The features are compared as one bit mask, so adding or removing a single feature of this
    // driver means changing this number as well.
    EXPECT_EQ(driver.supportedFeatures().rawValue(), 0x3469FF8);
    EXPECT_EQ(driver.getValueRenderer(QStringLiteral("BLOB")).kind(), ValueRenderer::Kind::binary);
}

// --- Statements ---

TEST_F(SQLiteDriverTest, EveryStorageClassBecomesItsText)
{
    // Whole reals keep a trailing .0, and the exponent form starts below 0.0001 and at 1e16. Text
    // is taken by its length and not up to a zero byte, so 'a', a zero and 'b' give three
    // characters. A leading U+FEFF is kept, and a cut-off UTF-8 sequence becomes U+FFFD. An empty
    // blob still shows <data>, which keeps it apart from NULL and from an empty text.
    const struct {
        const char* expression;
        std::optional<QString> text;
    } cases[] = {
        {"1", QStringLiteral("1")},
        {"-42", QStringLiteral("-42")},
        {"9223372036854775807", QStringLiteral("9223372036854775807")},
        {"2.5", QStringLiteral("2.5")},
        {"3.0", QStringLiteral("3.0")},
        {"-0.5", QStringLiteral("-0.5")},
        {"0.1 + 0.2", QStringLiteral("0.30000000000000004")},
        {"0.0001", QStringLiteral("0.0001")},
        {"0.00001", QStringLiteral("1e-05")},
        {"0.000123", QStringLiteral("0.000123")},
        {"1e15", QStringLiteral("1000000000000000.0")},
        {"9007199254740992.0", QStringLiteral("9007199254740992.0")},
        {"1e16", QStringLiteral("1e+16")},
        {"-1.5e300", QStringLiteral("-1.5e+300")},
        {"1.7976931348623157e308", QStringLiteral("1.7976931348623157e+308")},
        {"5e-324", QStringLiteral("5e-324")},
        {"9e999", QStringLiteral("inf")},
        {"-9e999", QStringLiteral("-inf")},
        {"'x'", QStringLiteral("x")},
        {"''", QStringLiteral("")},
        {"'naïve ☃'", QStringLiteral("naïve ☃")},
        {"'a' || char(0) || 'b'", QString::fromUtf8("a\0b", 3)},
        {"char(65279) || 'x'", QString(QChar(0xFEFF)) + QLatin1Char('x')},
        {"CAST(x'41e2' AS TEXT)", QStringLiteral("A\uFFFD")},
        {"NULL", std::nullopt},
        {"x'00'", QStringLiteral("<data>")},
        {"zeroblob(0)", QStringLiteral("<data>")},
    };
    for (const auto& testCase : cases) {
        const QueryResult result = run(QStringLiteral("SELECT ") + QString::fromUtf8(testCase.expression));
        ASSERT_EQ(result.rowCount(), 1) << testCase.expression;
        EXPECT_EQ(result.cellText(0, 0), testCase.text) << testCase.expression;
    }
}

TEST_F(SQLiteDriverTest, ResultColumnsAreUntypedAndEachCallIsLoggedWithItsDuration)
{
    const QString sql = QStringLiteral("SELECT 1 AS one, 2.5, 'x', NULL, x'00'");
    const QueryResult result = run(sql);

    EXPECT_EQ(columnNames(result.columns), (QStringList{"one", "2.5", "'x'", "NULL", "x'00'"}));
    // A free statement gets no table description, so each column carries the same neutral values,
    // even where SQLite would know the storage class of the cell. Pages from fetchTableData
    // differ: they carry the declared types.
    for (const ColumnInfo& column : result.columns) {
        EXPECT_EQ(column.type, QStringLiteral("unknown"));
        EXPECT_EQ(column.fieldType, FieldType(FieldType::Kind::unknown));
        EXPECT_TRUE(column.nullable);
        EXPECT_FALSE(column.isPrimaryKey);
    }
    EXPECT_EQ(allRows(result), (std::vector<Cells>{{"1", "2.5", "x", std::nullopt, "<data>"}}));
    EXPECT_FALSE(result.affectedRows.has_value());

    // The fixture has cleared the log, so exactly one entry means that the call logged the
    // statement once and added no statements of its own.
    ASSERT_EQ(QueryLog::shared().entries().size(), 1);
    const QueryLogEntry& entry = QueryLog::shared().entries().first();
    EXPECT_EQ(entry.query, sql);
    EXPECT_FALSE(entry.error.has_value());
    ASSERT_TRUE(entry.executionTime.has_value());
    EXPECT_GE(*entry.executionTime, 0);
    // The result and the log must share one measurement. Two separate readings of a clock would
    // make this exact comparison fail now and then.
    EXPECT_EQ(result.executionTime, *entry.executionTime);
}

TEST_F(SQLiteDriverTest, OnlyTheFirstStatementOfATextRuns)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER)"));
    // SQLite compiles one statement at a time and leaves the remaining text alone. The second
    // INSERT is neither run nor reported as an error, so the table ends up with the single row 1.
    const QueryResult result = run(QStringLiteral("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"));

    EXPECT_TRUE(result.columns.isEmpty());
    EXPECT_EQ(result.rowCount(), 0);
    EXPECT_EQ(allRows(run(QStringLiteral("SELECT id FROM t"))), (std::vector<Cells>{{"1"}}));
}

TEST_F(SQLiteDriverTest, FailingStatementsThrowTheLibraryTextAndLogTheBareMessage)
{
    run(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    run(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT UNIQUE,"
                       " parent_id INTEGER REFERENCES parent(id))"));
    // This row supplies the value c1 that the UNIQUE case collides with. The parent table stays
    // empty, so any parent_id other than NULL breaks the foreign key.
    run(QStringLiteral("INSERT INTO t VALUES (1, 'a', 'c1', NULL)"));

    // Errors found while compiling carry "Failed to prepare statement" in the description, and
    // errors found while running do not. The log holds only the bare message in both cases. Empty
    // text and a lone comment compile to no statement at all, so there is no library message and
    // the driver supplies its own.
    const struct {
        const char* sql;
        const char* description;
        const char* logged;
        ErrorKind kind;
        // A value of -1 means that the case does not check the code. The constraint cases expect
        // SQLite's extended codes, which tell NOT NULL, UNIQUE and FOREIGN KEY apart where the
        // basic code would not.
        int code;
    } cases[] = {
        {"SELEC 1", "Query failed: Failed to prepare statement: near \"SELEC\": syntax error",
         "near \"SELEC\": syntax error", ErrorKind::server, SQLITE_ERROR},
        {"SELECT * FROM nowhere", "Query failed: Failed to prepare statement: no such table: nowhere",
         "no such table: nowhere", ErrorKind::server, SQLITE_ERROR},
        {"", "Query failed: Failed to create statement", "Failed to create statement", ErrorKind::unspecified, -1},
        {"  -- only a comment", "Query failed: Failed to create statement", "Failed to create statement",
         ErrorKind::unspecified, -1},
        {"INSERT INTO t (id) VALUES (2)", "Query failed: NOT NULL constraint failed: t.name",
         "NOT NULL constraint failed: t.name", ErrorKind::server, SQLITE_CONSTRAINT_NOTNULL},
        {"INSERT INTO t VALUES (2, 'b', 'c1', NULL)", "Query failed: UNIQUE constraint failed: t.code",
         "UNIQUE constraint failed: t.code", ErrorKind::server, SQLITE_CONSTRAINT_UNIQUE},
        {"INSERT INTO t VALUES (3, 'c', 'c3', 99)", "Query failed: FOREIGN KEY constraint failed",
         "FOREIGN KEY constraint failed", ErrorKind::server, SQLITE_CONSTRAINT_FOREIGNKEY},
    };
    for (const auto& testCase : cases) {
        // Cleared for every case, so the single entry checked below belongs to this statement and
        // not to the one before it.
        QueryLog::shared().clear();
        const QString sql = QString::fromUtf8(testCase.sql);
        const DatabaseError error = failureOf(driver->executeQuery(sql));
        EXPECT_EQ(error.description(), QString::fromUtf8(testCase.description)) << testCase.sql;
        EXPECT_EQ(error.kind(), testCase.kind) << testCase.sql;
        if (testCase.code >= 0) {
            EXPECT_EQ(error.code(), QString::number(testCase.code)) << testCase.sql;
        }

        ASSERT_EQ(QueryLog::shared().entries().size(), 1) << testCase.sql;
        const QueryLogEntry& entry = QueryLog::shared().entries().first();
        EXPECT_EQ(entry.query, sql);
        EXPECT_EQ(entry.error, QString::fromUtf8(testCase.logged)) << testCase.sql;
        EXPECT_TRUE(entry.executionTime.has_value());
    }
    // Still one row, so none of the rejected INSERT statements left anything behind.
    EXPECT_EQ(allRows(run(QStringLiteral("SELECT count(*) FROM t"))), (std::vector<Cells>{{"1"}}));
}

TEST_F(SQLiteDriverTest, FileLockedByAnotherConnectionFailsAtOnce)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER)"));
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. Readers are
    // still let in, so the second connection can open the file and apply its settings, and only
    // its INSERT meets the lock.
    run(QStringLiteral("BEGIN IMMEDIATE"));
    run(QStringLiteral("INSERT INTO t VALUES (1)"));

    SQLite other;
    await(connectTo(other, path));
    const DatabaseError error = failureOf(other.executeQuery(QStringLiteral("INSERT INTO t VALUES (2)")));
    EXPECT_EQ(error.description(), QStringLiteral("Query failed: database is locked"));
    EXPECT_EQ(error.code(), QString::number(SQLITE_BUSY));
    // The lock has to last until the other connection has been refused. Rolling back then releases
    // it and drops the inserted row.
    run(QStringLiteral("ROLLBACK"));
}

TEST_F(SQLiteDriverTest, AffectedRowsCountsOnlyTheRowsAStatementItselfChanged)
{
    run(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    run(QStringLiteral("CREATE TABLE audit (what TEXT)"));
    // The trigger adds two audit rows for each updated row. The UPDATE that matches ids 1 and 2
    // therefore writes four more rows, yet it must report 2 and not 6.
    run(QStringLiteral("CREATE TRIGGER t_audit AFTER UPDATE ON t BEGIN INSERT INTO audit VALUES ('u'); "
                       "INSERT INTO audit VALUES ('v'); END"));

    // In order: a statement that changes no rows must not report the count of
    // the statement before it.
    const struct {
        const char* sql;
        // No value means that a row count does not apply to the statement, while 0 means that a
        // data change matched no rows. The library's own counter keeps its last value across
        // statements such as CREATE TABLE, so reading it blindly would repeat the 3 of the first
        // INSERT.
        std::optional<qint64> affected;
    } cases[] = {
        {"INSERT INTO t (name) VALUES ('a'), ('b'), ('c')", 3},
        {"CREATE TABLE other (x)", std::nullopt},
        {"CREATE INDEX t_name ON t(name)", std::nullopt},
        {"SELECT * FROM t", std::nullopt},
        {"UPDATE t SET name = 'z' WHERE id = 99", 0},
        {"UPDATE t SET name = 'z' WHERE id <= 2", 2},
        {"BEGIN", std::nullopt},
        {"WITH doomed AS (SELECT 3 AS id) DELETE FROM t WHERE id IN (SELECT id FROM doomed)", 1},
        {"COMMIT", std::nullopt},
        {"EXPLAIN DELETE FROM t", std::nullopt},
        {"INSERT INTO t (name) VALUES ('r') RETURNING id", 1},
        {"ALTER TABLE other RENAME TO renamed", std::nullopt},
        {"ALTER TABLE renamed ADD COLUMN y", std::nullopt},
        {"CREATE VIEW names AS SELECT name FROM t", std::nullopt},
        {"CREATE TRIGGER t_gone AFTER DELETE ON t BEGIN DELETE FROM audit; END", std::nullopt},
        {"ANALYZE", std::nullopt},
        {"DROP INDEX t_name", std::nullopt},
        {"DROP TABLE renamed", std::nullopt},
        {"VACUUM", std::nullopt},
        {"DELETE FROM t", 3},
    };
    // The cases build on each other: three rows go in, the WITH statement deletes id 3, and the
    // RETURNING insert adds one, so the last DELETE finds three. Reordering or removing a case
    // changes the counts after it.
    for (const auto& testCase : cases)
        EXPECT_EQ(run(QString::fromUtf8(testCase.sql)).affectedRows, testCase.affected) << testCase.sql;
    // The trigger made by the CREATE TRIGGER case has emptied the audit table. Its four deleted
    // rows are not part of the 3 that the last DELETE reported.
    EXPECT_EQ(allRows(run(QStringLiteral("SELECT count(*) FROM audit"))), (std::vector<Cells>{{"0"}}));
}

TEST_F(SQLiteDriverTest, TransactionStateFollowsTheLibraryAndSurvivesTheClose)
{
    EXPECT_FALSE(driver->isInTransaction());
    run(QStringLiteral("BEGIN"));
    EXPECT_TRUE(driver->isInTransaction());
    // A statement that fails to compile does not end the transaction, so the driver has to ask the
    // library for the state instead of assuming a rollback after any error.
    failureOf(driver->executeQuery(QStringLiteral("SELEC 1")));
    EXPECT_TRUE(driver->isInTransaction());
    run(QStringLiteral("COMMIT"));
    EXPECT_FALSE(driver->isInTransaction());

    run(QStringLiteral("BEGIN"));
    // Closing a SQLite connection rolls back its open transaction. The driver nevertheless goes on
    // reporting the last state it saw, and the next successful connect is what resets it to false.
    await(driver->disconnect());
    EXPECT_TRUE(driver->isInTransaction());

    await(connectTo(*driver, path));
    EXPECT_FALSE(driver->isInTransaction());
}

// --- Catalogue ---

TEST_F(SQLiteDriverTest, TableListHoldsUserTablesOnlyAndKeepsNamesThatMerelyStartWithSqlite)
{
    // AUTOINCREMENT makes SQLite add its own sqlite_sequence table, and the ANALYZE below adds its
    // statistics table. Neither belongs to the user, so both must be missing from the list.
    run(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
    run(QStringLiteral("CREATE TABLE a (id INTEGER)"));
    // An underscore in a LIKE pattern matches any character, and LIKE ignores ASCII case. A plain
    // LIKE 'sqlite_%' filter would therefore hide this table and the next one, although neither
    // has the reserved prefix.
    run(QStringLiteral("CREATE TABLE sqlite3_data (id INTEGER)"));
    run(QStringLiteral("CREATE TABLE SQLiteStudio (id INTEGER)"));
    run(QStringLiteral("CREATE TABLE \"we\"\"ird\" (id INTEGER)"));
    run(QStringLiteral("CREATE VIEW v AS SELECT * FROM a"));
    run(QStringLiteral("CREATE INDEX a_id ON a(id)"));
    run(QStringLiteral("INSERT INTO b DEFAULT VALUES"));
    run(QStringLiteral("ANALYZE"));

    // The schema argument has no effect on the list. Names come in binary order, which puts
    // capitals before lower case, so the name starting with S precedes a.
    EXPECT_EQ(await(driver->listTables(QStringLiteral("ignored"))),
              (QStringList{"SQLiteStudio", "a", "b", "sqlite3_data", "we\"ird"}));
}

TEST_F(SQLiteDriverTest, ColumnDescriptionsCarryDeclaredTypesKeysDefaultsAndForeignKeys)
{
    run(QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY)"));
    // The columns cover the odd cases one by one: a default given as an expression, a column
    // without a type, a reference that names no target column, and a generated column. The quote
    // in the table name has to be doubled wherever it is written into SQL.
    run(QStringLiteral("CREATE TABLE \"we\"\"ird\" ("
                       " id INTEGER PRIMARY KEY,"
                       " name TEXT NOT NULL DEFAULT 'x',"
                       " owner_id INTEGER REFERENCES users(id),"
                       " \"naïve col\" VARCHAR(20) DEFAULT (1 + 2),"
                       " untyped,"
                       " manager REFERENCES users,"
                       " total INTEGER GENERATED ALWAYS AS (id * 2) VIRTUAL)"));
    QueryLog::shared().clear();

    const QList<ColumnInfo> columns = await(driver->getTableSchema(QStringLiteral("we\"ird"), std::nullopt, std::nullopt, true));

    const struct {
        const char* name;
        const char* type;
        bool nullable;
        bool primaryKey;
        std::optional<QString> defaultValue;
        std::optional<QString> foreignKey;
        FieldType::Kind fieldType;
    } expected[] = {
        {"id", "INTEGER", true, true, std::nullopt, std::nullopt, FieldType::Kind::number},
        {"name", "TEXT", false, false, QStringLiteral("'x'"), std::nullopt, FieldType::Kind::text},
        {"owner_id", "INTEGER", true, false, std::nullopt, QStringLiteral("users(id)"), FieldType::Kind::number},
        {"naïve col", "VARCHAR(20)", true, false, QStringLiteral("1 + 2"), std::nullopt, FieldType::Kind::text},
        {"untyped", "", true, false, std::nullopt, std::nullopt, FieldType::Kind::unknown},
        {"manager", "", true, false, std::nullopt, std::nullopt, FieldType::Kind::unknown},
        {"total", "INTEGER", true, false, std::nullopt, std::nullopt, FieldType::Kind::number},
    };
    // The loop below indexes both lists with the same counter, so the test must stop here if their
    // lengths differ.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo& column = columns[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(column.name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(column.type, QString::fromUtf8(expected[i].type));
        // Nullable follows the declared NOT NULL only. The id column is therefore nullable here,
        // although it is the primary key.
        EXPECT_EQ(column.nullable, expected[i].nullable);
        EXPECT_EQ(column.isPrimaryKey, expected[i].primaryKey);
        EXPECT_EQ(column.defaultValue, expected[i].defaultValue);
        EXPECT_EQ(column.foreignKey, expected[i].foreignKey);
        EXPECT_EQ(column.fieldType.kind(), expected[i].fieldType);
        // Positions count from zero in table order, and the generated column counts like any
        // other.
        EXPECT_EQ(column.ordinalPosition, i);
        EXPECT_FALSE(column.checkConstraint || column.comment || column.enumValues);
    }
    // table_xinfo is needed because plain table_info leaves generated columns out. Foreign keys
    // come from a second statement and are matched to the columns afterwards. Both statements are
    // logged like those of the user.
    EXPECT_EQ(loggedQueries(), (QStringList{"PRAGMA table_xinfo(\"we\"\"ird\")", "PRAGMA foreign_key_list(\"we\"\"ird\")"}));
}

TEST_F(SQLiteDriverTest, EveryColumnOfACompositeKeyIsPrimaryAndTheSortKeysApply)
{
    // The key is declared as (d, a), against the order of the columns. SQLite reports the place
    // within the key, so d has 1 and a has 2. Both must count as primary, and the list still keeps
    // the table order a, d.
    run(QStringLiteral("CREATE TABLE pairs (a TEXT, b TEXT NOT NULL, c TEXT NOT NULL, d TEXT, PRIMARY KEY (d, a))"));
    const QString table = QStringLiteral("pairs");

    const QList<ColumnInfo> columns = await(driver->getTableSchema(table, std::nullopt, std::nullopt, true));
    EXPECT_EQ(columnNames(columns), (QStringList{"a", "b", "c", "d"}));
    QStringList keys;
    for (const ColumnInfo& column : columns) {
        if (column.isPrimaryKey)
            keys << column.name;
    }
    EXPECT_EQ(keys, (QStringList{"a", "d"}));

    // False sorts before true, so the NOT NULL columns b and c come first. Columns with equal sort
    // values keep their table order.
    EXPECT_EQ(columnNames(await(driver->getTableSchema(table, std::nullopt, QStringLiteral("nullable"), true))),
              (QStringList{"b", "c", "a", "d"}));
    // No column has a comment, so all of them tie. Descending order still reverses the table order
    // to d, c, b, a, which means that the tie-break is reversed along with the key.
    EXPECT_EQ(columnNames(await(driver->getTableSchema(table, std::nullopt, QStringLiteral("comment"), false))),
              (QStringList{"d", "c", "b", "a"}));
}

TEST_F(SQLiteDriverTest, MissingTableHasNoColumnsAndNoIndexes)
{
    const QString table = QStringLiteral("nowhere");
    EXPECT_TRUE(await(driver->getTableSchema(table, std::nullopt, std::nullopt, true)).isEmpty());
    EXPECT_TRUE(await(driver->getTableIndexes(table, std::nullopt, std::nullopt, true)).isEmpty());
}

TEST_F(SQLiteDriverTest, OnlyTheIndexBehindAPrimaryKeyIsPrimary)
{
    // SQLite builds an automatic index for the text key and another for the UNIQUE column. Their
    // names differ only in the number at the end, so the primary one has to be recognised by its
    // reported origin and not by its name.
    run(QStringLiteral("CREATE TABLE accounts (code TEXT PRIMARY KEY, email TEXT UNIQUE, a INT, b INT, \"naïve col\" TEXT)"));
    // The name looks like that of a primary key index, but this is an ordinary one and must not be
    // marked as primary.
    run(QStringLiteral("CREATE INDEX accounts_pk ON accounts(a)"));
    run(QStringLiteral("CREATE INDEX \"by b\"\"a\" ON accounts(b, a)"));
    // SQLite gives no column name for an expression in an index. The lower(email) part is
    // therefore left out, and only a remains in the column list.
    run(QStringLiteral("CREATE INDEX by_expression ON accounts(lower(email), a)"));
    run(QStringLiteral("CREATE UNIQUE INDEX \"naïve idx\" ON accounts(\"naïve col\")"));

    const QList<IndexInfo> indexes = await(driver->getTableIndexes(QStringLiteral("accounts"), std::nullopt, std::nullopt, true));

    const struct {
        const char* name;
        QStringList columns;
        bool unique;
        bool primary;
    } expected[] = {
        {"sqlite_autoindex_accounts_1", {"code"}, true, true},
        {"sqlite_autoindex_accounts_2", {"email"}, true, false},
        {"accounts_pk", {"a"}, false, false},
        {"by b\"a", {"b", "a"}, false, false},
        {"by_expression", {"a"}, false, false},
        {"naïve idx", {"naïve col"}, true, false},
    };
    ASSERT_EQ(indexes.size(), std::size(expected));
    QList<qint64> positions;
    for (const auto& want : expected) {
        // Indexes are looked up by name, so the test does not depend on the order in which SQLite
        // reports them. Only the positions further down have to run from 0 to 5 without gaps.
        const auto found = std::find_if(indexes.begin(), indexes.end(),
                                        [&](const IndexInfo& index) { return index.name == QString::fromUtf8(want.name); });
        ASSERT_NE(found, indexes.end()) << want.name;
        EXPECT_EQ(found->columns, want.columns) << want.name;
        EXPECT_EQ(found->isUnique, want.unique) << want.name;
        EXPECT_EQ(found->isPrimary, want.primary) << want.name;
        EXPECT_EQ(found->indexType, QStringLiteral("btree"));
        EXPECT_FALSE(found->condition || found->include || found->comment);
    }
    for (const IndexInfo& index : indexes)
        positions << index.ordinalPosition;
    EXPECT_EQ(positions, (QList<qint64>{0, 1, 2, 3, 4, 5}));

    // Descending order by position has to give the same indexes from last to first, so comparing
    // the two ends is enough.
    const QList<IndexInfo> reversed =
        await(driver->getTableIndexes(QStringLiteral("accounts"), std::nullopt, QStringLiteral("ordinal"), false));
    ASSERT_EQ(reversed.size(), indexes.size());
    EXPECT_EQ(reversed.first().name, indexes.last().name);
    EXPECT_EQ(reversed.last().name, indexes.first().name);
}

TEST_F(SQLiteDriverTest, RowEstimateComesFromAnalyzeAndIsNotLogged)
{
    run(QStringLiteral("CREATE TABLE \"big \"\"one\" (id INTEGER PRIMARY KEY, v TEXT)"));
    run(QStringLiteral("CREATE INDEX big_v ON \"big \"\"one\"(v)"));
    // The recursive query counts from 1 to 1000 and inserts one row for each step, which is the
    // exact figure expected after ANALYZE.
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                       " INSERT INTO \"big \"\"one\" (v) SELECT i % 7 FROM n"));
    const QString table = QStringLiteral("big \"one");
    QueryLog::shared().clear();

    // The statistics table does not exist before the first ANALYZE. That has to give no estimate
    // rather than an error, and so does a table name without statistics.
    EXPECT_EQ(await(driver->estimatedRowCount(table, std::nullopt)), std::nullopt);
    run(QStringLiteral("ANALYZE"));
    EXPECT_EQ(await(driver->estimatedRowCount(table, std::nullopt)), 1000);
    EXPECT_EQ(await(driver->estimatedRowCount(QStringLiteral("nowhere"), std::nullopt)), std::nullopt);
    // The three estimates are background reads of the driver, so the only statement in the log is
    // the one the test ran itself.
    EXPECT_EQ(loggedQueries(), QStringList{"ANALYZE"});
}

// --- Table pages ---

class SQLitePageTest : public SQLiteDriverTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, since run() needs the open connection it makes. The
        // log is cleared again at the end because creating and filling the table has added entries
        // to it.
        SQLiteDriverTest::SetUp();
        run(QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, age INTEGER)"));
        run(QStringLiteral("INSERT INTO people VALUES (1, 'ann', 25), (2, 'bob', 41), (3, 'cy', 35),"
                           " (4, 'dee', NULL), (5, 'eve', 52)"));
        QueryLog::shared().clear();
    }

    // Requests a page of the people table. The default limit of 100 exceeds its five rows, so a
    // test that gives no limit sees them all.
    QueryResult page(std::optional<QString> where, std::optional<QString> sortColumn = std::nullopt,
                     std::optional<SortDirection> direction = std::nullopt, int limit = 100, int offset = 0)
    {
        return await(driver->fetchTableData(QStringLiteral("people"), QStringLiteral("main"), limit, offset, sortColumn,
                                            direction, where));
    }

    // Reads the first cell of each row, which is the id because the page selects every column in
    // table order. A missing value becomes the text NULL, so it would show as a mismatch instead
    // of being skipped.
    QStringList ids(const QueryResult& result)
    {
        QStringList values;
        for (qint64 row = 0; row < result.rowCount(); ++row)
            values << result.cellText(row, 0).value_or(QStringLiteral("NULL"));
        return values;
    }
};

TEST_F(SQLitePageTest, PageStatementHasOneLinePerPartAndReturnsTheRequestedRows)
{
    // In the second case bob, cy and eve pass the filter. By name descending they are eve, cy,
    // bob, and offset 1 with limit 2 leaves ids 3 and 2. An empty WHERE text adds no line, and
    // neither does a sort column without a direction. NULL sorts first in SQLite, so dee leads the
    // ascending ages. The last case ends in a comment, and the line break after it keeps LIMIT
    // from being swallowed.
    const struct {
        std::optional<QString> where;
        std::optional<QString> sortColumn;
        std::optional<SortDirection> direction;
        int limit;
        int offset;
        const char* sql;
        QStringList ids;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 100, 0, "SELECT * FROM \"people\"\nLIMIT 100 OFFSET 0", {"1", "2", "3", "4", "5"}},
        {QStringLiteral("age > 30"), QStringLiteral("name"), SortDirection::descending, 2, 1, "SELECT * FROM \"people\"\nWHERE age > 30\nORDER BY \"name\" DESC\nLIMIT 2 OFFSET 1", {"3", "2"}},
        {QStringLiteral(""), QStringLiteral("age"), SortDirection::ascending, 3, 0, "SELECT * FROM \"people\"\nORDER BY \"age\" ASC\nLIMIT 3 OFFSET 0", {"4", "1", "3"}},
        {std::nullopt, QStringLiteral("age"), std::nullopt, 2, 3, "SELECT * FROM \"people\"\nLIMIT 2 OFFSET 3", {"4", "5"}},
        {QStringLiteral("name = 'it''s' -- note"), std::nullopt, std::nullopt, 10, 0, "SELECT * FROM \"people\"\nWHERE name = 'it''s' -- note\nLIMIT 10 OFFSET 0", {}},
    };
    for (const auto& testCase : cases) {
        QueryLog::shared().clear();
        const QueryResult result = page(testCase.where, testCase.sortColumn, testCase.direction, testCase.limit, testCase.offset);
        EXPECT_EQ(ids(result), testCase.ids) << testCase.sql;
        // Every page reads the table description first, which costs two logged statements before
        // the page itself.
        EXPECT_EQ(loggedQueries(), (QStringList{"PRAGMA table_xinfo(\"people\")", "PRAGMA foreign_key_list(\"people\")", QString::fromUtf8(testCase.sql)}));
        // The newest entry is the page statement, so the time given with the result leaves out the
        // two catalogue reads.
        EXPECT_EQ(result.executionTime, *QueryLog::shared().entries().first().executionTime);
    }
}

TEST_F(SQLitePageTest, PageCarriesTheTableColumnDescriptions)
{
    // Even with a single row requested, the columns carry the declared type, nullability and key
    // flag from the catalogue, where the same SELECT sent through executeQuery would report them
    // as unknown.
    const QueryResult result = page(std::nullopt, std::nullopt, std::nullopt, 1, 0);
    ASSERT_EQ(result.columns.size(), 3);
    EXPECT_EQ(columnNames(result.columns), (QStringList{"id", "name", "age"}));
    EXPECT_TRUE(result.columns[0].isPrimaryKey);
    EXPECT_EQ(result.columns[1].type, QStringLiteral("TEXT"));
    EXPECT_FALSE(result.columns[1].nullable);
    EXPECT_EQ(allRows(result), (std::vector<Cells>{{"1", "ann", "25"}}));
    EXPECT_EQ(result.rowCount(), 1);
}

TEST_F(SQLitePageTest, BadWhereTextFailsAndLeavesTheFileUntouched)
{
    // Taken before any of the bad texts is sent, so the comparison at the end covers all of them
    // together.
    const QByteArray before = fileDigest();
    // This text comes from the driver and not from SQLite. After the first semicolon the SELECT
    // would compile without complaint and lose its LIMIT, so the driver has to notice the leftover
    // text itself. That is why even "age > 30;" is refused, although nothing harmful follows it.
    const QString endsEarly = QStringLiteral("the WHERE text ends the statement early; remove the \";\"");
    const struct {
        const char* where;
        // Three spaces do not count as an empty WHERE text. The clause is written with nothing in
        // it, and SQLite then stumbles over LIMIT.
        QString logged;
    } cases[] = {
        {"   ", QStringLiteral("near \"LIMIT\": syntax error")},
        {"age >> AND 1", QStringLiteral("near \"AND\": syntax error")},
        {"1=1; DROP TABLE people", endsEarly},
        {"id > 1; DELETE FROM people", endsEarly},
        {"age > 30;", endsEarly},
    };
    for (const auto& testCase : cases) {
        QueryLog::shared().clear();
        const DatabaseError error = failureOf(driver->fetchTableData(QStringLiteral("people"), std::nullopt, 100, 0,
                                                                     std::nullopt, std::nullopt, QString::fromUtf8(testCase.where)));
        EXPECT_EQ(error.description(), QStringLiteral("Query failed: Failed to prepare statement: ") + testCase.logged)
            << testCase.where;
        EXPECT_EQ(QueryLog::shared().entries().first().error, testCase.logged) << testCase.where;
    }
    EXPECT_EQ(allRows(run(QStringLiteral("SELECT count(*) FROM people"))), (std::vector<Cells>{{"5"}}));
    EXPECT_EQ(fileDigest(), before);
}

TEST_F(SQLiteDriverTest, GeneratedAndHiddenColumnsStayAlignedWithTheirCells)
{
    // SELECT * returns stored and virtual generated columns alike. If the description left out
    // doubled, every later cell would appear under the wrong heading, with the note shown in the
    // wrong column.
    run(QStringLiteral("CREATE TABLE measures (a INTEGER, doubled INTEGER GENERATED ALWAYS AS (a * 2) STORED,"
                       " note TEXT, tripled INTEGER AS (a * 3) VIRTUAL)"));
    run(QStringLiteral("INSERT INTO measures (a, note) VALUES (1, 'one'), (2, 'two')"));
    // A full-text table has hidden columns, which table_xinfo lists but SELECT * leaves out. Here
    // the description has to drop them, the opposite of the generated columns above.
    run(QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(title, body)"));
    run(QStringLiteral("INSERT INTO docs VALUES ('t1', 'b1')"));

    const QueryResult measures =
        await(driver->fetchTableData(QStringLiteral("measures"), std::nullopt, 10, 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(columnNames(measures.columns), (QStringList{"a", "doubled", "note", "tripled"}));
    EXPECT_EQ(measures.columns[2].type, QStringLiteral("TEXT"));
    EXPECT_EQ(measures.columns[3].type, QStringLiteral("INTEGER"));
    EXPECT_EQ(allRows(measures), (std::vector<Cells>{{"1", "2", "one", "3"}, {"2", "4", "two", "6"}}));

    const QueryResult docs =
        await(driver->fetchTableData(QStringLiteral("docs"), std::nullopt, 10, 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(columnNames(docs.columns), (QStringList{"title", "body"}));
    EXPECT_EQ(allRows(docs), (std::vector<Cells>{{"t1", "b1"}}));
}

TEST_F(SQLiteDriverTest, QuotedAndNonAsciiIdentifiersWorkInPagesAndCatalogue)
{
    run(QStringLiteral("CREATE TABLE \"we\"\"ird\" (id INTEGER PRIMARY KEY, \"naïve col\" TEXT)"));
    // The index name itself ends in a quote, so the doubled quote is followed directly by the
    // closing one. The catalogue must return it undoubled, as idx "ç".
    run(QStringLiteral("CREATE INDEX \"idx \"\"ç\"\"\" ON \"we\"\"ird\" (\"naïve col\")"));
    run(QStringLiteral("INSERT INTO \"we\"\"ird\" VALUES (1, 'é'), (2, 'a'), (3, 'z')"));
    const QString table = QStringLiteral("we\"ird");

    // Text is compared by its UTF-8 bytes, so é, which starts with 0xC3, sorts above z and comes
    // first in descending order. The WHERE text is passed on as SQL, so its author has to quote
    // the column name.
    const QueryResult result = await(driver->fetchTableData(table, std::nullopt, 10, 0, QStringLiteral("naïve col"),
                                                            SortDirection::descending,
                                                            QStringLiteral("\"naïve col\" <> 'a'")));
    EXPECT_EQ(columnNames(result.columns), (QStringList{"id", "naïve col"}));
    EXPECT_EQ(allRows(result), (std::vector<Cells>{{"1", "é"}, {"3", "z"}}));

    const QList<IndexInfo> indexes = await(driver->getTableIndexes(table, std::nullopt, std::nullopt, true));
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes.first().name, QStringLiteral("idx \"ç\""));
    EXPECT_EQ(indexes.first().columns, QStringList{QStringLiteral("naïve col")});
    EXPECT_EQ(await(driver->listTables(std::nullopt)), QStringList{table});
}

}  // namespace

// --- Off the GUI thread ---

namespace {

// The recursion has no stop condition, and count(*) gives no row before its input ends. The
// statement can therefore finish only by being interrupted.
const QString endlessCount = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");

// Ticks every 20 ms on the GUI thread and keeps the longest gap between ticks.
class GuiTicks {
public:
    GuiTicks()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestGap = std::max(m_longestGap, m_clock.restart());
            ++m_ticks;
        });
        // The clock starts before the timer, so a block that delays the very first tick is
        // measured as well.
        m_clock.start();
        m_timer.start();
    }
    int ticks() const { return m_ticks; }
    // Includes the time since the last tick. If the thread was blocked until just now, no tick has
    // recorded that gap yet: with a longest gap of 25 ms and 300 ms since the last tick, the
    // answer is 300.
    qint64 longestGap() const { return std::max(m_longestGap, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestGap = 0;
    int m_ticks = 0;
};

}  // namespace

TEST_F(SQLiteDriverTest, TheGuiThreadGoesOnDuringALongStatementAndADisconnectInterruptsIt)
{
    // The statement is started and followed without waiting for its end, so the test can go on
    // while it runs.
    const auto counting = test::follow(driver->executeQuery(endlessCount));
    {
        GuiTicks ticks;
        // Half a second at one tick every 20 ms allows about 25 ticks. Asking for only 10, with
        // gaps below 200 ms, leaves room for a busy machine but still catches a GUI thread that
        // waits for the statement. The block ends before the disconnect, so that wait is not
        // measured.
        EXPECT_FALSE(counting->endsWithin(500));
        EXPECT_GE(ticks.ticks(), 10);
        EXPECT_LT(ticks.longestGap(), 200);
    }

    QElapsedTimer timer;
    timer.start();
    // The disconnect has to interrupt the statement first. Waiting for it to finish would never
    // end, since the count has no end.
    await(driver->disconnect());
    ASSERT_TRUE(counting->endsWithin(1000));
    EXPECT_LT(timer.elapsed(), 1000);
    try {
        std::rethrow_exception(counting->failure);
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Query failed: interrupted"));
        EXPECT_EQ(error.code(), QString::number(SQLITE_INTERRUPT));
    }
    ASSERT_EQ(QueryLog::shared().entries().size(), 1);
    EXPECT_EQ(QueryLog::shared().entries().first().query, endlessCount);
    EXPECT_EQ(QueryLog::shared().entries().first().error, QStringLiteral("interrupted"));
    EXPECT_FALSE(driver->isConnected());

    // Statements queued behind the interrupted one are not run.
    await(connectTo(*driver, path));
    // Both statements are handed over without waiting. The second has to wait its turn behind the
    // endless one, so at the disconnect it is still in the queue.
    const auto first = test::follow(driver->executeQuery(endlessCount));
    const auto queued = test::follow(driver->executeQuery(QStringLiteral("CREATE TABLE never (id INTEGER)")));
    // Gives the first statement time to start, so that the disconnect meets one running statement
    // and one waiting.
    QTest::qWait(50);
    await(driver->disconnect());
    ASSERT_TRUE(queued->endsWithin(1000));
    EXPECT_TRUE(first->endsWithin(1000));
    // A fresh connection looks at the file itself. No table named never exists there, so the
    // queued statement was dropped and not run during the close.
    SQLite reader;
    await(connectTo(reader, path));
    EXPECT_TRUE(await(reader.listTables(std::nullopt)).isEmpty());
}

TEST_F(SQLiteDriverTest, TheGuiThreadGoesOnWhileAMillionRowsAreRead)
{
    run(QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, payload TEXT)"));
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                       "INSERT INTO big SELECT i, hex(randomblob(20)) FROM n"));
    // Created only after the table has been filled, so the gaps measured belong to the reading and
    // to handing over the rows.
    GuiTicks ticks;
    QueryResult rows;
    // The driver and the result pointer are parameters and not captures. The lambda object is a
    // temporary that is gone once this line ends, and a coroutine would lose its captures with it,
    // while parameters are copied into the coroutine's own frame. The rows variable has to outlive
    // the task, because the result is written through the pointer.
    const auto reading = test::follow([](std::shared_ptr<SQLite> driver, QueryResult* rows) -> QCoro::Task<void> {
        *rows = co_await driver->executeQuery(QStringLiteral("SELECT * FROM big"));
    }(driver, &rows));
    // The minute is only an upper bound for slow machines. What the test is about is the longest
    // gap below, not the total time.
    ASSERT_TRUE(reading->endsWithin(60000));
    EXPECT_FALSE(reading->failure);
    EXPECT_EQ(rows.rowCount(), 1000000);
    EXPECT_LT(ticks.longestGap(), 200);
}

TEST(SQLiteConnection, LettingGoOfTheDriverInterruptsItsStatement)
{
    QTemporaryDir directory;
    auto driver = std::make_shared<SQLite>();
    await(connectTo(*driver, directory.filePath(QStringLiteral("let-go.db"))));
    const auto counting = test::follow(driver->executeQuery(endlessCount));
    // Lets the statement start before the driver is released, so the release has something to
    // interrupt.
    QTest::qWait(100);

    QElapsedTimer timer;
    timer.start();
    // This is the test's only reference to the driver. Releasing it has to stop the endless
    // statement without an explicit disconnect, and the call itself must return within a second.
    driver.reset();
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_TRUE(counting->endsWithin(1000));
    // Only the presence of a failure is required here. The statement must not appear to have
    // succeeded, and its task must still come to an end after the driver has been let go.
    EXPECT_NE(counting->failure, nullptr);
}
