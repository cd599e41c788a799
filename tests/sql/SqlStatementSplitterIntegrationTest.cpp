// The splitter's cuts against the databases' own readers of SQL:
// PostgreSQL's scanner (libpg_query) on every script the postgresql-15
// package installs, SQLite's sqlite3_prepare_v2 on trigger scripts, and
// MariaDB's parser running a script sent as one multi-statement query.
#include "support/TestEnvironment.h"
#include "sql/SqlScanner.h"
#include "sql/SqlStatementSplitter.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mysql.h>
#include <pg_query.h>
#include <set>
#include <sqlite3.h>

using vorn::SqlDialect;
using vorn::SqlScanner;
using vorn::SqlStatement;
using vorn::SqlStatementSplitter;
using vorn::test::TestEnvironment;

namespace {

// A statement that is only comments is a statement to the splitter, but the
// databases skip it.
bool isOnlyComments(const QString& statement, SqlDialect dialect)
{
    SqlScanner scanner(statement, dialect);
    // Stops at the first token that is not a comment. A text without any token also counts as only
    // comments.
    while (const auto token = scanner.next()) {
        if (token->kind != SqlScanner::TokenKind::comment)
            return false;
    }
    return true;
}

// Splits the script and drops the pieces that hold only comments, so that the rest can be matched
// one to one with what a database reports. The order of the script is kept, and the search through
// the ends further down relies on it.
QList<SqlStatement> splitterStatements(const QString& script, SqlDialect dialect)
{
    QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(script, dialect);
    statements.removeIf([dialect](const SqlStatement& statement) { return isOnlyComments(statement.text, dialect); });
    return statements;
}

// The UTF-8 offset of every UTF-16 offset of text (and of its end).
std::vector<qsizetype> utf8Offsets(const QString& text)
{
    // One entry more than there are UTF-16 units, so that an offset at the very end of the text
    // can be looked up too.
    std::vector<qsizetype> offsets(size_t(text.size()) + 1);
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets[size_t(i)] = bytes;
        const char16_t unit = text[i].unicode();
        // Each half of a surrogate pair counts 2, which adds up to the 4 bytes of such a
        // character; é takes 2 bytes and € takes 3. For "aé;" the offsets are 0, 1 and 3, and the
        // end is 4.
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2
            : QChar::isSurrogate(unit)          ? 2
                                                : 3;
    }
    offsets.back() = bytes;
    return offsets;
}

// Where each statement ends, in UTF-8 bytes: at its closing ";", or at the
// end of the script for a last statement without one.
std::vector<qsizetype> splitterEnds(const QString& script, const QList<SqlStatement>& statements)
{
    const std::vector<qsizetype> offsets = utf8Offsets(script);
    std::vector<qsizetype> ends;
    for (const SqlStatement& statement : statements) {
        // The span has to reach past the statement's own text and end in a semicolon. spanEnd is
        // one past it, so for "SELECT 1;" the end recorded is 8, not 9. The statements must come
        // from this very script, since their offsets index into it.
        const bool closed = statement.spanEnd > statement.end && script[statement.spanEnd - 1] == u';';
        ends.push_back(closed ? offsets[size_t(statement.spanEnd - 1)] : offsets.back());
    }
    return ends;
}

QString excerpt(const QByteArray& script, qsizetype at)
{
    // Takes up to 60 bytes before the cut and 40 after it, with the mark in place of the byte at
    // the cut. At the end of the script the second part is simply empty. A character split at
    // either edge only affects the message.
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    return QString::fromUtf8(script.mid(from, at - from)) + QStringLiteral("⟦;⟧") + QString::fromUtf8(script.mid(at + 1, 40));
}

struct PostgresSplit {
    std::vector<qsizetype> ends;
    QString error;
};

PostgresSplit postgresScannerEnds(const QByteArray& script)
{
    PostgresSplit split;
    const PgQuerySplitResult result = pg_query_split_with_scanner(script.constData());
    if (result.error) {
        split.error = QString::fromUtf8(result.error->message);
    } else {
        for (int i = 0; i < result.n_stmts; ++i) {
            // Location plus length gives the byte just after the statement. In "SELECT 1; SELECT
            // 2" that is 8 for the first, where the semicolon is, and 18 for the second, the size
            // of the script. The size is tested first so that script[end] is read only inside the
            // text.
            const qsizetype end = result.stmts[i]->stmt_location + result.stmts[i]->stmt_len;
            split.ends.push_back(end < script.size() && script[end] == ';' ? end : script.size());
        }
    }
    // The result owns the message and the statement list, so it is freed only after both have been
    // copied, and on the error path as well.
    pg_query_free_split_result(result);
    return split;
}

// PostgreSQL's grammar (not just its scanner) reads text as one statement.
bool postgresParsesAsOneStatement(const QString& statement)
{
    const QByteArray text = statement.toUtf8();
    const PgQuerySplitResult result = pg_query_split_with_parser(text.constData());
    // Two statements and a syntax error both give false.
    const bool one = !result.error && result.n_stmts == 1;
    pg_query_free_split_result(result);
    return one;
}

QStringList postgresPackageScripts()
{
    QStringList files;
    QDirIterator it(QStringLiteral("/usr/share/postgresql/15"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // A directory is read in no set order; sorting makes failures come in the same order on each
    // run.
    files.sort();
    return files;
}

}  // namespace

// The one kind of disagreement the splitter's rules accept: PostgreSQL's
// bare scanner cuts inside the BEGIN ATOMIC … END body of a SQL-standard
// function, which the server's grammar and psql read as one statement; each
// such statement is checked against the grammar instead. The psql
// meta-commands at the head of the extension scripts (\echo … \quit) are no
// SQL to either reader: both keep them with the statement that follows.
TEST(SqlStatementSplitterOracle, CutsThePostgresPackageScriptsWherePostgresDoes)
{
    const QStringList files = postgresPackageScripts();
    // Without the scripts the loop below would check nothing, so a missing or partial installation
    // must not count as a pass.
    VORN_REQUIRE(files.size() > 100, "The SQL scripts of the postgresql-15 package");
    int statementCount = 0, atomicBodies = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString script = QString::fromUtf8(bytes);
        const PostgresSplit theirs = postgresScannerEnds(bytes);
        ASSERT_TRUE(theirs.error.isEmpty()) << theirs.error.toStdString();
        const QList<SqlStatement> statements = splitterStatements(script, SqlDialect::postgres);
        const std::vector<qsizetype> ours = splitterEnds(script, statements);
        const std::set<qsizetype> theirEnds(theirs.ends.begin(), theirs.ends.end());
        const std::set<qsizetype> ourEnds(ours.begin(), ours.end());
        statementCount += int(statements.size());

        for (qsizetype end : ours)
            EXPECT_TRUE(theirEnds.count(end)) << "cut PostgreSQL does not make: " << excerpt(bytes, end).toStdString();

        const std::vector<qsizetype> offsets = utf8Offsets(script);
        std::set<qsizetype> statementsCutByTheScanner;
        // Assigns each cut that only the scanner makes to the statement around it. With our ends
        // 40 and 90 and theirs 40, 60, 75 and 90, both 60 and 75 belong to statement 1, which
        // enters the set once.
        for (qsizetype end : theirEnds) {
            if (ourEnds.count(end))
                continue;
            qsizetype holder = 0;
            while (holder < statements.size() && ours[size_t(holder)] < end)
                ++holder;
            // The search finds the first statement that ends at or after the cut, so its start has
            // to be checked as well: a cut before that start lies between two statements and
            // cannot be inside a function body.
            ASSERT_TRUE(holder < statements.size() && offsets[size_t(statements[holder].start)] < end)
                << "cut missing: " << excerpt(bytes, end).toStdString();
            statementsCutByTheScanner.insert(holder);
        }
        for (qsizetype holder : statementsCutByTheScanner) {
            const QString& text = statements[holder].text;
            // The words BEGIN ATOMIC could also stand in a comment or a string, so the grammar has
            // to agree that the whole text is one statement.
            EXPECT_TRUE(text.contains(QStringLiteral("BEGIN ATOMIC"), Qt::CaseInsensitive) && postgresParsesAsOneStatement(text))
                << "cut missing inside: " << text.left(300).toStdString();
        }
        atomicBodies += int(statementsCutByTheScanner.size());
    }
    // Lower bounds, not exact counts: they show that the scripts were really split and that the
    // exception for function bodies was met.
    EXPECT_GT(statementCount, 3000);
    EXPECT_GT(atomicBodies, 5);
}

namespace {

// Where sqlite3_prepare_v2 ends each statement of the script, running each
// one so that the next can be prepared against the schema it made.
std::vector<qsizetype> sqliteEnds(sqlite3* database, const QByteArray& script, QString* error)
{
    std::vector<qsizetype> ends;
    // Moves through the script's own buffer, so that tail minus the start of the buffer is an
    // offset in bytes; the null that closes a QByteArray ends the loop.
    const char* rest = script.constData();
    while (*rest) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(database, rest, -1, &statement, &tail) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(database));
            return ends;
        }
        // SQLite returns no statement for a rest that holds only blanks or comments, such as "--
        // the end" in the second script. It adds no end, just as splitterStatements drops such
        // pieces.
        if (statement) {
            int step = SQLITE_ROW;
            while (step == SQLITE_ROW)
                step = sqlite3_step(statement);
            // Finalized before the result is looked at, so that the failing path leaves no open
            // statement behind, which would keep sqlite3_close from closing the database.
            sqlite3_finalize(statement);
            if (step != SQLITE_DONE) {
                *error = QString::fromUtf8(sqlite3_errmsg(database));
                return ends;
            }
            // tail points just past the semicolon, hence the 1 taken off to match splitterEnds.
            const qsizetype end = tail - script.constData();
            ends.push_back(end > 0 && script[end - 1] == ';' ? end - 1 : script.size());
        }
        rest = tail;
    }
    return ends;
}

// The scripts put semicolons and the words BEGIN and END where they do not close a statement: in
// quoted names, strings, comments, column names and CASE expressions. The second also has a BEGIN
// that starts a transaction and does end at its semicolon, and an END with its semicolon on the
// next line.
const char* const sqliteScripts[] = {
    R"sql(
CREATE TABLE items (id INTEGER PRIMARY KEY, note TEXT, begin INTEGER, end INTEGER, "semi;colon" TEXT, [odd;name] TEXT);
CREATE TABLE log (message TEXT);
-- a comment; with a semicolon
CREATE TRIGGER items_insert AFTER INSERT ON items
BEGIN
  INSERT INTO log VALUES ('inserted; ' || new.id);
  UPDATE items SET note = CASE WHEN new.note IS NULL THEN 'END;' ELSE new.note END, end = 1 WHERE id = new.id;
  /* END; inside a comment */
  INSERT INTO log SELECT 'end' FROM items WHERE begin IS NULL AND end = 1 LIMIT 1;
END;
CREATE TEMP TRIGGER items_delete BEFORE DELETE ON items WHEN old.id > 0 BEGIN
  INSERT INTO log VALUES (`old`.note); END;
INSERT INTO items (id, note, "semi;colon", [odd;name]) VALUES (1, 'one;', 'a;b', 'c;d'), (2, NULL, ';', ';');
DELETE FROM items WHERE id = 2;
SELECT [odd;name], `semi;colon` FROM items;)sql",
    R"sql(CREATE TABLE t (a);
CREATE VIEW v AS SELECT a FROM t;
CREATE TRIGGER IF NOT EXISTS v_insert INSTEAD OF INSERT ON v
FOR EACH ROW WHEN new.a IS NOT NULL
BEGIN
  INSERT INTO t VALUES (CASE new.a WHEN 1 THEN 'x;' WHEN 2 THEN "y" END);
  SELECT RAISE(IGNORE) WHERE new.a = 3;
END;
BEGIN; INSERT INTO v VALUES (1); INSERT INTO v VALUES (2); COMMIT;
CREATE TRIGGER t_update AFTER UPDATE OF a ON t BEGIN SELECT 1; SELECT 2; END
;
SELECT CASE WHEN a = 'x;' THEN 'END' END FROM t; -- the end)sql",
};

}  // namespace

TEST(SqlStatementSplitterOracle, CutsSqliteTriggerScriptsWhereSqliteDoes)
{
    for (const char* text : sqliteScripts) {
        const QString script = QString::fromUtf8(text);
        SCOPED_TRACE(script.left(80).toStdString());
        // A new database for each script, so that neither meets the other's tables.
        QTemporaryDir folder;
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(folder.filePath(QStringLiteral("oracle.db")).toUtf8().constData(), &database), SQLITE_OK);
        QString error;
        const std::vector<qsizetype> theirs = sqliteEnds(database, script.toUtf8(), &error);
        // Closed before the assertion, which leaves the test on failure.
        sqlite3_close(database);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const std::vector<qsizetype> ours = splitterEnds(script, splitterStatements(script, SqlDialect::sqlite));
        EXPECT_EQ(ours, theirs);
    }
}

namespace {

// Starts by dropping what it creates, since the test runs it twice on one server. 1--1 is
// arithmetic in MySQL, where -- opens a comment only before a blank, so the semicolon after it is
// a real end. The bodies nest IF, CASE, WHILE and BEGIN blocks, whose closing words must not be
// taken for the end of the body.
const char* const mariadbScript = R"sql(
DROP TRIGGER IF EXISTS sqltext_before;
DROP PROCEDURE IF EXISTS sqltext_fill;
DROP FUNCTION IF EXISTS sqltext_twice;
DROP EVENT IF EXISTS sqltext_cleanup;
DROP TABLE IF EXISTS sqltext_items;
CREATE TABLE sqltext_items (id INT PRIMARY KEY, note VARCHAR(100), `semi;colon` INT DEFAULT 0, end INT);
INSERT INTO sqltext_items (id, note) VALUES (1, 'it\'s; fine'), (2, "double \"; quoted"); # a hash comment; with a semicolon
-- a dash comment; with a semicolon
SELECT 1--1;
SELECT 'a\\', "b\\" # ; still a comment
;
CREATE DEFINER = CURRENT_USER TRIGGER sqltext_before BEFORE INSERT ON sqltext_items FOR EACH ROW
BEGIN
  IF NEW.note IS NULL THEN SET NEW.note = 'none;'; END IF;
  CASE WHEN NEW.id > 100 THEN SET NEW.note = CONCAT(NEW.note, ';big'); ELSE SET NEW.`semi;colon` = 1; END CASE;
END;
CREATE PROCEDURE sqltext_fill(IN n INT)
BEGIN
  DECLARE i INT DEFAULT 0;
  lbl: WHILE i < n DO
    INSERT INTO sqltext_items (id) VALUES (1000 + i);
    UPDATE sqltext_items SET end = i WHERE id = 1000 + i;
    SET i = i + 1;
  END WHILE lbl;
  BEGIN
    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
    UPDATE sqltext_items SET note = CASE WHEN id > 1000 THEN 'filled;' ELSE note END;
  END;
END;
CREATE FUNCTION sqltext_twice(x INT) RETURNS INT DETERMINISTIC
BEGIN
  RETURN x * 2;
END;
CREATE EVENT sqltext_cleanup ON SCHEDULE EVERY 1 DAY DISABLE DO BEGIN DELETE FROM sqltext_items WHERE id > 5000; END;
CALL sqltext_fill(3);
/* a block comment; with a semicolon */ SELECT sqltext_twice(21), COUNT(*) FROM sqltext_items;
)sql";

// Owns one client handle. A failure is stored in error and not cleared by a later success, so the
// test checks it after each step.
struct MariadbConnection {
    MYSQL* handle = nullptr;
    QString error;

    explicit MariadbConnection(unsigned long flags)
    {
        const auto server = TestEnvironment::mariadb(true);
        handle = mysql_init(nullptr);
        // Without this the client library takes the Unix socket for the host localhost and ignores
        // the port.
        const unsigned int protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(handle, MYSQL_OPT_PROTOCOL, &protocol);
        if (!mysql_real_connect(handle, server->host.toUtf8(), server->user.toUtf8(), server->password.toUtf8(),
                                server->database.toUtf8(), unsigned(server->port), nullptr, flags))
            error = QString::fromUtf8(mysql_error(handle));
    }
    ~MariadbConnection() { mysql_close(handle); }

    // Runs text and returns how many statements ran, reading every result.
    int run(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        if (mysql_real_query(handle, bytes.constData(), bytes.size()) != 0) {
            error = QString::fromUtf8(mysql_error(handle));
            return 0;
        }
        int statements = 0;
        for (;;) {
            // Each result must be taken before the next can be asked for. A statement without rows
            // gives null, which mysql_free_result accepts. The CALL counts once, as sqltext_fill
            // selects nothing and sends just its final status.
            mysql_free_result(mysql_store_result(handle));
            ++statements;
            const int next = mysql_next_result(handle);
            // Negative means no more results, zero that another one waits, positive that the next
            // statement failed; the count then holds those that ran before it.
            if (next < 0)
                return statements;
            if (next > 0) {
                error = QString::fromUtf8(mysql_error(handle));
                return statements;
            }
        }
    }

    QString items()
    {
        // Folds the table into one line for comparison. CONCAT_WS leaves out nulls, so id 1 reads
        // "1|it's; fine|0" with no field for its null end, while id 1000 reads
        // "1000|none;;big|0|0" once the trigger and the procedure have filled it.
        const QByteArray query = "SELECT GROUP_CONCAT(CONCAT_WS('|', id, note, `semi;colon`, end) ORDER BY id SEPARATOR ' / ') "
                                 "FROM sqltext_items";
        if (mysql_real_query(handle, query.constData(), query.size()) != 0)
            return QString::fromUtf8(mysql_error(handle));
        MYSQL_RES* result = mysql_store_result(handle);
        MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
        const QString text = row && row[0] ? QString::fromUtf8(row[0]) : QString();
        mysql_free_result(result);
        return text;
    }
};

}  // namespace

TEST(SqlStatementSplitterOracle, MariadbRunsAsManyStatementsAsTheSplitterCuts)
{
    VORN_REQUIRE(TestEnvironment::mariadb(true), "The MariaDB test server");
    const QString script = QString::fromUtf8(mariadbScript);
    const QList<SqlStatement> statements = splitterStatements(script, SqlDialect::mysql);

    MariadbConnection whole(CLIENT_MULTI_STATEMENTS);
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    EXPECT_EQ(whole.run(script), statements.size());
    ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
    const QString itemsAfterWholeScript = whole.items();
    // items() returns an error message in place of the rows, and two equal errors would pass the
    // final comparison; finding a known note rules that out and shows that the backslash was read
    // as an escape.
    EXPECT_TRUE(itemsAfterWholeScript.contains(QStringLiteral("it's; fine"))) << itemsAfterWholeScript.toStdString();

    // Each piece runs on its own on a connection that refuses several
    // statements in one query, and together they leave the same rows.
    MariadbConnection single(0);
    ASSERT_TRUE(single.error.isEmpty()) << single.error.toStdString();
    for (const SqlStatement& statement : statements) {
        single.run(statement.text);
        ASSERT_TRUE(single.error.isEmpty()) << single.error.toStdString() << "\nin: " << statement.text.toStdString();
    }
    EXPECT_EQ(single.items(), itemsAfterWholeScript);
}
