/*
 * Checks the row limit that is added to a statement before it is sent, and the choices of limit
 * behind it. The tables of LimitCase rows go through expectSent, which compares whole strings, so
 * that the place of the added LIMIT, the line breaks and the semicolon all count. Separate tests
 * cover the conversions between a limit, its text and its row count, and the scan for a LIMIT that
 * is already there.
 */
#include "support/TestEnvironment.h"
#include "sql/DefaultRowLimit.h"
#include "sql/QueryLimit.h"

#include <gtest/gtest.h>

using vorn::DefaultRowLimit;
using vorn::QueryLimit;
using vorn::SqlDialect;

namespace {

struct LimitCase {
    QString statement;
    QString sent;  // empty: sent unchanged
    // A row can leave out the trailing fields: it then asks for 100 rows and names no dialect.
    QueryLimit limit = QueryLimit::oneHundred;
    std::optional<SqlDialect> dialect = std::nullopt;
};

void expectSent(const QList<LimitCase>& cases)
{
    for (const LimitCase& test : cases) {
        // Names the statement in a failure message, as the loop goes on past a failed EXPECT.
        SCOPED_TRACE(test.statement.toStdString());
        const QString expected = test.sent.isEmpty() ? test.statement : test.sent;
        EXPECT_EQ(DefaultRowLimit::applyDefaultLimit(test.statement, test.limit, test.dialect), expected);
    }
}

}  // namespace

TEST(QueryLimit, RawTextsRowCountsAndPickerOrder)
{
    const QList<QueryLimit> limits = vorn::allQueryLimits();
    // Stops here if the list differs, because the loop below uses its length to index texts and
    // counts, which hold four entries in this same order.
    ASSERT_EQ(limits, (QList<QueryLimit>{QueryLimit::twentyFive, QueryLimit::oneHundred, QueryLimit::fiveHundred, QueryLimit::noLimit}));
    const QStringList texts = {"25 rows", "100 rows", "500 rows", "No limit"};
    const QList<std::optional<int>> counts = {25, 100, 500, std::nullopt};
    for (qsizetype i = 0; i < limits.size(); ++i) {
        EXPECT_EQ(vorn::toString(limits[i]), texts[i]);
        EXPECT_EQ(vorn::queryLimitFromString(texts[i]), limits[i]);
        EXPECT_EQ(vorn::rowCount(limits[i]), counts[i]);
    }
    // Reading a text back is exact: another letter case, a missing word or a leading blank gives
    // no limit instead of the nearest one.
    for (const char* other : {"100 Rows", "100", "", " 25 rows", "no limit"})
        EXPECT_EQ(vorn::queryLimitFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(DefaultRowLimit, AppendsTheLimitOnlyToRowQueriesWithoutATopLevelLimit)
{
    // The limit goes before the closing semicolon: "  SELECT 1 ;  \n" loses its outer blanks,
    // keeps the one before the semicolon and becomes "SELECT 1  LIMIT 100;" with two. After a
    // trailing line comment the limit starts a new line. Since # opens a comment in MySQL, "SELECT
    // 1 # c" gets that line break there, but only a blank in PostgreSQL.
    expectSent({
        {"select * from t", "select * from t LIMIT 100"},
        {"select * from t", "select * from t LIMIT 25", QueryLimit::twentyFive},
        {"select * from t", "select * from t LIMIT 500", QueryLimit::fiveHundred},
        {"select * from t", "", QueryLimit::noLimit},
        {"SELECT * FROM (SELECT * FROM t LIMIT 5) x", "SELECT * FROM (SELECT * FROM t LIMIT 5) x LIMIT 100"},
        {"SELECT 'LIMIT 5'", "SELECT 'LIMIT 5' LIMIT 100"},
        // The limit never lands inside a trailing line comment.
        {"SELECT 1 -- LIMIT 5", "SELECT 1 -- LIMIT 5\nLIMIT 100"},
        {"SELECT * FROM events -- all;", "SELECT * FROM events -- all;\nLIMIT 100"},
        {"SELECT 1 # c", "SELECT 1 # c\nLIMIT 100", QueryLimit::oneHundred, SqlDialect::mysql},
        {"SELECT 1 # c", "SELECT 1 # c LIMIT 100", QueryLimit::oneHundred, SqlDialect::postgres},
        {"SELECT 1 /* c */;", "SELECT 1 /* c */ LIMIT 100;"},
        {"SELECT * FROM t limit 10", ""},
        {"SELECT * FROM t LIMIT", ""},
        {"SELECT nolimit FROM t", ""},
        {"SELECT * FROM t LIMIT(5)", "SELECT * FROM t LIMIT(5) LIMIT 100"},
        {"-- note\nSELECT 1", "-- note\nSELECT 1 LIMIT 100"},
        {"-- note", ""},
        {"/* SELECT 1", ""},
        {"/*/ SELECT 1", "/*/ SELECT 1 LIMIT 100"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", "WITH x AS (SELECT 1) SELECT * FROM x LIMIT 100"},
        {"TABLE t", "TABLE t LIMIT 100"},
        {"select(1)", "select(1) LIMIT 100"},
        {"SELECT*FROM t", ""},
        {"SELECTED", ""},
        {"WITHIN", ""},
        {"EXPLAIN SELECT 1", ""},
        {"SHOW TABLES", ""},
        {"INSERT INTO t SELECT 1", ""},
        {"UPDATE t SET a = 1", ""},
        {"SELECT 1;", "SELECT 1 LIMIT 100;"},
        {"  SELECT 1 ;  \n", "SELECT 1  LIMIT 100;"},
        {"\n SELECT 1;\n", "SELECT 1 LIMIT 100;"},
        // Windows line ends: the comment ends at the line feed of CR LF.
        {"-- note\r\nSELECT 1", "-- note\r\nSELECT 1 LIMIT 100"},
        {"-- note\r\nSELECT * FROM t LIMIT 5", ""},
    });
}

TEST(DefaultRowLimit, LeavesStatementsThatReturnNoRowsAlone)
{
    // The dialect decides where a string ends. In 'a\' INTO', 1 without a dialect the backslash is
    // plain text, so the string is 'a\', INTO is a bare word and the statement is left alone.
    // MySQL reads \' as an escaped quote, which puts INTO inside the string, and the limit is
    // added. After WITH, the verb that follows the parenthesized queries decides, not one inside
    // them.
    expectSent({
        {"WITH d AS (SELECT 1) DELETE FROM t WHERE id IN (SELECT * FROM d)", ""},
        {"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r), s AS (SELECT 2) UPDATE t SET a = 1", ""},
        {"WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x", ""},
        {"with s as (select 1 as id) merge into t using s on t.id = s.id when matched then delete", ""},
        {"WITH x AS MATERIALIZED (SELECT 1), y AS NOT MATERIALIZED (SELECT 2) DELETE FROM t", ""},
        {"SELECT * INTO new_table FROM t", ""},
        {"WITH x AS (SELECT 1) SELECT * INTO t2 FROM x", ""},
        {"SELECT a INTO @v FROM t", "", QueryLimit::oneHundred, SqlDialect::mysql},
        {"SELECT * FROM t INTO OUTFILE '/tmp/t.csv'", "", QueryLimit::oneHundred, SqlDialect::mysql},
        // Rows come back: the limit applies.
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d LIMIT 100"},
        {"WITH update AS (SELECT 1) SELECT * FROM update", "WITH update AS (SELECT 1) SELECT * FROM update LIMIT 100"},
        {"WITH x AS (SELECT 1) SELECT * FROM x FOR UPDATE", ""},
        {"WITH \"insert\" AS (SELECT 1) SELECT 2", "WITH \"insert\" AS (SELECT 1) SELECT 2 LIMIT 100"},
        {"SELECT 'INTO', \"into\", into_count FROM t", "SELECT 'INTO', \"into\", into_count FROM t LIMIT 100"},
        {"SELECT 1 -- into\n", "SELECT 1 -- into\nLIMIT 100"},
        {"SELECT 'a\\' INTO', 1", "", QueryLimit::oneHundred},
        {"SELECT 'a\\' INTO', 1", "SELECT 'a\\' INTO', 1 LIMIT 100", QueryLimit::oneHundred, SqlDialect::mysql},
    });
}

TEST(DefaultRowLimit, NeverNarrowsALockingClause)
{
    // A limit would leave rows unlocked that the statement means to lock. Only a clause at the
    // statement's own level counts: FOR inside parentheses, quotes or comments does not stop the
    // limit, as substring(a FROM 1 FOR 2) shows.
    expectSent({
        {"SELECT * FROM t WHERE a = 1 FOR UPDATE", ""},
        {"select * from t for no key update;", ""},
        {"SELECT * FROM t FOR SHARE SKIP LOCKED", ""},
        {"SELECT * FROM t FOR KEY SHARE", ""},
        {"SELECT * FROM t LOCK IN SHARE MODE", "", QueryLimit::oneHundred, SqlDialect::mysql},
        {"SELECT * FROM t /* c */ FOR\nUPDATE", ""},
        // Not a locking clause of the statement itself.
        {"SELECT * FROM (SELECT * FROM t FOR UPDATE) x", "SELECT * FROM (SELECT * FROM t FOR UPDATE) x LIMIT 100"},
        {"SELECT substring(a FROM 1 FOR 2) FROM t", "SELECT substring(a FROM 1 FOR 2) FROM t LIMIT 100"},
        {"SELECT 'FOR UPDATE', \"for\" FROM t", "SELECT 'FOR UPDATE', \"for\" FROM t LIMIT 100"},
        {"SELECT * FROM t -- for update", "SELECT * FROM t -- for update\nLIMIT 100"},
    });
}

TEST(DefaultRowLimit, TopLevelLimitScan)
{
    // Each pair says whether a LIMIT is found outside quotes, comments and parentheses. An
    // unclosed quote hides the rest of the text, and after the extra closing parenthesis in
    // "SELECT (1)) LIMIT 1" the text no longer counts as top level.
    const QList<std::pair<QString, bool>> cases = {
        {"SELECT 1 /* x */ LIMIT 1", true},
        {"SELECT 1 /*/ LIMIT 1", true},
        {"SELECT 1 /* LIMIT 1 */", false},
        {"SELECT ') LIMIT 1", false},
        {"SELECT 'it''s' LIMIT 1", true},
        {"SELECT (1)) LIMIT 1", false},
        {"SELECT \"x'\" LIMIT 1", false},
        {"SELECT 1 LIMIT\t1", true},
        {"SELECT 1 LIMIT\n1", true},
        {"SELECT 1 LIMITS 1", false},
        {"SELECT 1 -- x\nLIMIT 1", true},
    };
    for (const auto& [statement, expected] : cases)
        EXPECT_EQ(DefaultRowLimit::queryHasTopLevelLimit(statement), expected) << statement.toStdString();
}
