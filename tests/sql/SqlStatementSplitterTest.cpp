/*
 * Checks how a SQL script is cut into statements and which statement a caret position selects.
 * Most tests hand a table of scripts to expectSplits, which runs splitQueries on each row and
 * compares the trimmed texts, then checks that the offsets cut those same texts out of the script.
 * Two tests spell out whole SqlStatement values instead, span end included, and the last two go
 * through findQueryAtCursor. Similar input often appears under several dialects, because a quote,
 * comment or body rule of one must not leak into another.
 */
#include "support/TestEnvironment.h"
#include "sql/SqlStatementSplitter.h"

#include <gtest/gtest.h>

using vorn::SqlDialect;
using vorn::SqlStatement;
using vorn::SqlStatementSplitter;

namespace {

// Drops the offsets so that a table row lists only strings; expectSplits checks the offsets on its
// own.
QStringList textsOf(const QList<SqlStatement>& statements)
{
    QStringList texts;
    for (const SqlStatement& statement : statements)
        texts.append(statement.text);
    return texts;
}

QString dialectName(std::optional<SqlDialect> dialect)
{
    if (!dialect)
        return QStringLiteral("no dialect");
    switch (*dialect) {
    case SqlDialect::postgres: return QStringLiteral("PostgreSQL");
    case SqlDialect::mysql: return QStringLiteral("MySQL");
    case SqlDialect::sqlite: return QStringLiteral("SQLite");
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a dialect is added without a name here.
    return {};
}

struct SplitCase {
    std::optional<SqlDialect> dialect;
    QString script;
    // The expected texts in script order; an empty list means the script holds no statement at
    // all.
    QStringList statements;
};

void expectSplits(const QList<SplitCase>& cases)
{
    for (const SplitCase& test : cases) {
        SCOPED_TRACE((dialectName(test.dialect) + QStringLiteral(": ") + test.script).toStdString());
        const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(test.script, test.dialect);
        EXPECT_EQ(textsOf(statements), test.statements);
        // The start is inclusive and the end exclusive. In " SELECT 1 ;; SELECT 2;" the first
        // statement is 1 to 9, so mid(1, 8) must give "SELECT 1" again. This catches offsets that
        // still count trimmed blanks, which the texts alone would not show.
        for (const SqlStatement& statement : statements)
            EXPECT_EQ(test.script.mid(statement.start, statement.end - statement.start), statement.text);
    }
}

// An empty optional: no dialect is given, which is a rule set of its own and not the union of the
// others. Backticks and dollar tags quote here, but # starts no comment and square brackets quote
// nothing.
const std::optional<SqlDialect> anyDialect;
const std::optional<SqlDialect> postgres = SqlDialect::postgres;
const std::optional<SqlDialect> mysql = SqlDialect::mysql;
const std::optional<SqlDialect> sqlite = SqlDialect::sqlite;

}  // namespace

// A piece of nothing but white space disappears, while a piece holding only a comment is kept as a
// statement of its own.
TEST(SqlStatementSplitter, CutsAtSemicolonsTrimsAndDropsEmptyPieces)
{
    expectSplits({
        {anyDialect, " SELECT 1 ;; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {anyDialect, ";;", {}},
        {anyDialect, "", {}},
        {anyDialect, " \n\t ", {}},
        {anyDialect, "SELECT 1;\r\nSELECT 2\r\n", {"SELECT 1", "SELECT 2"}},
        {anyDialect, "SELECT 1; -- the end", {"SELECT 1", "-- the end"}},
        {anyDialect, "SELECT 1; /* only a comment */", {"SELECT 1", "/* only a comment */"}},
    });
}

TEST(SqlStatementSplitter, ReturnsWhereEachStatementLiesAndWhereItsSpanEnds)
{
    const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries("  SELECT 1 ;\n\nSELECT 2  ");
    // After the text come its start, its end and the end of its span. The first text ends at 10, a
    // blank follows, and the semicolon at 11 puts the span end at 12. The second has no semicolon,
    // so its span takes in the trailing blanks up to the script's end at 24.
    const QList<SqlStatement> expected = {{"SELECT 1", 2, 10, 12}, {"SELECT 2", 14, 22, 24}};
    EXPECT_EQ(statements, expected);
}

// A dollar body closes only at its own tag, so the $$ inside $body$ ends nothing. In the row with
// a$x$, a body wrongly opened there would run to the last $x$ and hide both semicolons, which is
// why the script ends with that tag.
TEST(SqlStatementSplitter, NeverCutsInsideLiteralsQuotedNamesCommentsOrDollarBodies)
{
    expectSplits({
        {anyDialect, "SELECT 'a;b'; SELECT 2", {"SELECT 'a;b'", "SELECT 2"}},
        {anyDialect, "SELECT 'it''s;'; SELECT 2", {"SELECT 'it''s;'", "SELECT 2"}},
        {anyDialect, "SELECT \"a;\"\"b\" FROM t; SELECT 2", {"SELECT \"a;\"\"b\" FROM t", "SELECT 2"}},
        {anyDialect, "SELECT `a;b` FROM t; SELECT 2", {"SELECT `a;b` FROM t", "SELECT 2"}},
        // A cut inside the comment would drop the clause on the next line.
        {anyDialect, "DELETE FROM t -- old rows; all of them\nWHERE id < 10; SELECT 2", {"DELETE FROM t -- old rows; all of them\nWHERE id < 10", "SELECT 2"}},
        {anyDialect, "DELETE FROM t /* ; */ WHERE id < 10; SELECT 2", {"DELETE FROM t /* ; */ WHERE id < 10", "SELECT 2"}},
        {anyDialect, "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql; SELECT 2", {"CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT 2"}},
        {anyDialect, "DO $body$ BEGIN PERFORM '$$;'; END $body$; SELECT 2", {"DO $body$ BEGIN PERFORM '$$;'; END $body$", "SELECT 2"}},
        // $ inside a name or before a digit starts no body.
        {anyDialect, "SELECT a$x$; SELECT $1; SELECT 2 $x$", {"SELECT a$x$", "SELECT $1", "SELECT 2 $x$"}},
        // Whatever is left open runs to the end and is sent whole.
        {anyDialect, "SELECT 'open; SELECT 2", {"SELECT 'open; SELECT 2"}},
        {anyDialect, "SELECT 1 /* open; SELECT 2", {"SELECT 1 /* open; SELECT 2"}},
        {anyDialect, "SELECT $x$ open; SELECT 2", {"SELECT $x$ open; SELECT 2"}},
    });
}

// Each MySQL rule is set against text where it must not apply. A backslash keeps the quote after
// it inside the literal, but without a dialect 'a\' is already closed. In 1--1 the dashes are
// followed by no blank, so no comment starts and the semicolon still cuts. Dollar tags quote
// nothing in MySQL.
TEST(SqlStatementSplitter, MySqlBackslashesHashCommentsAndDashDashNeedingABlank)
{
    expectSplits({
        {mysql, "SELECT 'it\\';s'; SELECT 2", {"SELECT 'it\\';s'", "SELECT 2"}},
        {mysql, "SELECT \"a\\\";b\"; SELECT 2", {"SELECT \"a\\\";b\"", "SELECT 2"}},
        {anyDialect, "SELECT 'a\\'; SELECT 2", {"SELECT 'a\\'", "SELECT 2"}},
        {mysql, "DELETE FROM t # old; all\nWHERE id < 10; SELECT 2", {"DELETE FROM t # old; all\nWHERE id < 10", "SELECT 2"}},
        {anyDialect, "SELECT 1 # 2; SELECT 3", {"SELECT 1 # 2", "SELECT 3"}},
        {mysql, "SELECT 1--1; SELECT 2", {"SELECT 1--1", "SELECT 2"}},
        {mysql, "SELECT 1 -- c; d\n; SELECT 2", {"SELECT 1 -- c; d", "SELECT 2"}},
        {mysql, "SELECT 1 --\tc; d\n; SELECT 2", {"SELECT 1 --\tc; d", "SELECT 2"}},
        {mysql, "SELECT `a;``b`; SELECT 2", {"SELECT `a;``b`", "SELECT 2"}},
        {mysql, "SELECT $a$; SELECT 2 $a$", {"SELECT $a$", "SELECT 2 $a$"}},
    });
}

TEST(SqlStatementSplitter, MySqlRoutineAndTriggerBodiesStayOneStatement)
{
    // Mixes the ways a block can end. END IF, END CASE, END LOOP, END WHILE and END REPEAT close
    // their own constructs, while a CASE inside an expression closes with a bare END. Taking any
    // of these for the END of the outer BEGIN would cut the procedure at a semicolon in its
    // middle.
    const QString procedure = QStringLiteral(
        "CREATE PROCEDURE p(x INT)\nBEGIN\n  DECLARE y INT;\n  IF x > 0 THEN SET y = 1; ELSE SET y = 2; END IF;\n"
        "  CASE y WHEN 1 THEN SELECT 1; ELSE SELECT 2; END CASE;\n  SELECT CASE WHEN y THEN 1 END, (CASE y WHEN 2 THEN 3 END) + 1;\n"
        "  outer_block: BEGIN\n    lbl: LOOP LEAVE lbl; END LOOP lbl;\n    WHILE y < 3 DO SET y = y + 1; END WHILE;\n"
        "    REPEAT SET y = y - 1; UNTIL y = 0 END REPEAT;\n  END outer_block;\nEND");
    // Between CREATE and the routine's kind a DEFINER clause may stand, with parentheses or quoted
    // parts. A trigger without BEGIN ends at its first semicolon. Were the column in "SET end = 1"
    // taken for the closing END, the cut would come right after it. Without a dialect no body is
    // recognised, so the last row falls apart at the inner semicolon.
    expectSplits({
        {mysql, procedure + ";\nSELECT 3", {procedure, "SELECT 3"}},
        {mysql, "CREATE DEFINER=CURRENT_USER() TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 1; END; SELECT 1", {"CREATE DEFINER=CURRENT_USER() TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a = 1; END", "SELECT 1"}},
        {mysql, "CREATE DEFINER = 'u'@'%' FUNCTION f() RETURNS INT BEGIN RETURN 1; END; SELECT f()", {"CREATE DEFINER = 'u'@'%' FUNCTION f() RETURNS INT BEGIN RETURN 1; END", "SELECT f()"}},
        {mysql, "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END; SELECT 1", {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN DELETE FROM t; END", "SELECT 1"}},
        {mysql, "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1; SELECT 1", {"CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET NEW.a = 1", "SELECT 1"}},
        // A column named end, and a quoted label.
        {mysql, "CREATE PROCEDURE p() BEGIN UPDATE t SET end = 1; DELETE FROM u WHERE end > 2; END; SELECT 1", {"CREATE PROCEDURE p() BEGIN UPDATE t SET end = 1; DELETE FROM u WHERE end > 2; END", "SELECT 1"}},
        {mysql, "CREATE PROCEDURE p() `outer`: BEGIN SELECT 1; END `outer`; SELECT 2", {"CREATE PROCEDURE p() `outer`: BEGIN SELECT 1; END `outer`", "SELECT 2"}},
        // Only routines have bodies: these BEGIN and END are column names.
        {mysql, "CREATE TABLE t (begin INT, end INT); SELECT 1", {"CREATE TABLE t (begin INT, end INT)", "SELECT 1"}},
        {mysql, "BEGIN; SELECT 1; COMMIT", {"BEGIN", "SELECT 1", "COMMIT"}},
        {anyDialect, "CREATE PROCEDURE p() BEGIN SELECT 1; END", {"CREATE PROCEDURE p() BEGIN SELECT 1", "END"}},
    });
}

TEST(SqlStatementSplitter, PostgresEscapeStringsNestedCommentsAtomicBodiesAndParentheses)
{
    expectSplits({
        {postgres, "SELECT E'it\\';s'; SELECT 2", {"SELECT E'it\\';s'", "SELECT 2"}},
        {postgres, "SELECT e'\\\\'; SELECT 2", {"SELECT e'\\\\'", "SELECT 2"}},
        {postgres, "SELECT 'a\\'; SELECT 2", {"SELECT 'a\\'", "SELECT 2"}},
        {postgres, "SELECT some'a\\'; SELECT 2", {"SELECT some'a\\'", "SELECT 2"}},
        {postgres, "/* a /* b */ ; */ SELECT 1; SELECT 2", {"/* a /* b */ ; */ SELECT 1", "SELECT 2"}},
        {anyDialect, "/* a /* b */ ; */ SELECT 1", {"/* a /* b */", "*/ SELECT 1"}},
        {postgres, "SELECT 1 ` 2; SELECT '`'", {"SELECT 1 ` 2", "SELECT '`'"}},
        {postgres, "SELECT 1 -- c\r; SELECT 2", {"SELECT 1 -- c", "SELECT 2"}},
        {postgres, "SELECT $1; SELECT $tag$;$tag$", {"SELECT $1", "SELECT $tag$;$tag$"}},
        {postgres,
         "CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN true THEN 1 END; SELECT 2; END; SELECT 3",
         {"CREATE FUNCTION f() RETURNS int LANGUAGE sql BEGIN ATOMIC SELECT CASE WHEN true THEN 1 END; SELECT 2; END",
          "SELECT 3"}},
        {postgres, "CREATE OR REPLACE PROCEDURE p() BEGIN ATOMIC INSERT INTO t VALUES (1); END; CALL p()", {"CREATE OR REPLACE PROCEDURE p() BEGIN ATOMIC INSERT INTO t VALUES (1); END", "CALL p()"}},
        {postgres, "CREATE RULE r AS ON INSERT TO t DO ALSO (SELECT 1; SELECT 2); SELECT 3", {"CREATE RULE r AS ON INSERT TO t DO ALSO (SELECT 1; SELECT 2)", "SELECT 3"}},
        {postgres, "BEGIN; SELECT 1; END;", {"BEGIN", "SELECT 1", "END"}},
    });
}

// The CASE must use up the first END, or the trigger would be cut before its INSERT. Square
// brackets quote a name only in this dialect.
TEST(SqlStatementSplitter, SqliteTriggerBodiesAndBracketedNames)
{
    expectSplits({
        {sqlite,
         "CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = CASE WHEN new.a THEN 1 END; "
         "INSERT INTO log VALUES ('x;y'); END; SELECT 1",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = CASE WHEN new.a THEN 1 END; "
          "INSERT INTO log VALUES ('x;y'); END",
          "SELECT 1"}},
        {sqlite, "CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET end = 1; END; SELECT 1", {"CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET end = 1; END", "SELECT 1"}},
        {sqlite, "SELECT [a;b] FROM t; SELECT 2", {"SELECT [a;b] FROM t", "SELECT 2"}},
        {anyDialect, "SELECT [a;b] FROM t", {"SELECT [a", "b] FROM t"}},
        {sqlite, "CREATE TABLE t (end INT); SELECT 1", {"CREATE TABLE t (end INT)", "SELECT 1"}},
    });
}

// Trimming covers Unicode blanks too, such as the no-break space and the line separator. U+0600
// binds only to what follows, so after a semicolon it opens the next statement instead of
// preventing the cut.
TEST(SqlStatementSplitter, CutsOnlyBetweenWholeCharactersAndCountsUtf16Offsets)
{
    // A ";" carrying a combining mark is another character, and a blank
    // carrying one is not white space.
    expectSplits({
        {anyDialect, QString::fromUtf8("SELECT 1;\u0301 SELECT 2"), {QString::fromUtf8("SELECT 1;\u0301 SELECT 2")}},
        {anyDialect, QString::fromUtf8("SELECT 1; \u0301x"), {"SELECT 1", QString::fromUtf8(" \u0301x")}},
        {anyDialect, QString::fromUtf8("SELECT 1;\u00a0\u3000SELECT 2\u2028"), {"SELECT 1", "SELECT 2"}},
        // A spacing mark joins the ";" before it, a prepended mark the one after it.
        {anyDialect, QString::fromUtf8("SELECT 1;\u0f3f SELECT 2"), {QString::fromUtf8("SELECT 1;\u0f3f SELECT 2")}},
        {anyDialect, QString::fromUtf8("SELECT 1\u0600; SELECT 2"), {QString::fromUtf8("SELECT 1\u0600; SELECT 2")}},
        {anyDialect, QString::fromUtf8("SELECT 1;\u200d SELECT 2"), {QString::fromUtf8("SELECT 1;\u200d SELECT 2")}},
        {anyDialect, QString::fromUtf8("SELECT 1;\u0600 SELECT 2"), {"SELECT 1", QString::fromUtf8("\u0600 SELECT 2")}},
    });

    const QString script = QString::fromUtf8("SELECT '😀';SELECT 'é'");
    const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(script);
    // Offsets count UTF-16 units, as QString does. The emoji takes two, so the first text ends at
    // 11 and not at 10.
    const QList<SqlStatement> expected = {{QString::fromUtf8("SELECT '😀'"), 0, 11, 12},
                                          {QString::fromUtf8("SELECT 'é'"), 12, 22, 22}};
    EXPECT_EQ(statements, expected);
}

TEST(SqlStatementSplitter, FindsTheStatementUnderTheCaret)
{
    struct CaretCase {
        QString text;
        qsizetype firstCaret;
        qsizetype lastCaret;
        std::optional<QString> statement;
        // The default lets rows leave the dialect out.
        std::optional<SqlDialect> dialect = std::nullopt;
    };
    const QString twoStatements = QStringLiteral("SELECT 1;\n\nSELECT 2");
    // A caret belongs to a span up to and including its end, so 9, just after the semicolon, still
    // finds the first statement. Past the last statement the caret falls back to it, even on a
    // later line, but before the first one, or in the gap between two, nothing is found.
    const QList<CaretCase> cases = {
        {twoStatements, 0, 9, "SELECT 1"},
        {twoStatements, 10, 10, std::nullopt},  // between the two line feeds
        {twoStatements, 11, 19, "SELECT 2"},
        {"SELECT 1;;", 0, 10, "SELECT 1"},  // past the last span
        {"\n\nSELECT 1", 0, 1, std::nullopt},
        {"\n\nSELECT 1", 2, 10, "SELECT 1"},
        {"SELECT 1;SELECT 2", 9, 9, "SELECT 1"},  // touching spans: the earlier one
        {"SELECT 1;SELECT 2", 10, 17, "SELECT 2"},
        {"SELECT 1 ;  \n  ", 10, 15, "SELECT 1"},
        {"SELECT ';' ; SELECT 2", 8, 8, "SELECT ';'"},
        {"SELECT 'a';\n\n-- note", 12, 12, std::nullopt},
        {"SELECT 'a';\n\n-- note", 13, 20, "-- note"},
        {"", 0, 0, std::nullopt},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM u; END;\nSELECT 1", 45, 45,
         "CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM u; END", SqlDialect::sqlite},
    };
    for (const CaretCase& test : cases) {
        // Both ends are tried, since the boundaries are where a wrong comparison shows.
        for (qsizetype caret = test.firstCaret; caret <= test.lastCaret; ++caret) {
            SCOPED_TRACE((test.text + QStringLiteral(" @ ") + QString::number(caret)).toStdString());
            const std::optional<SqlStatement> found = SqlStatementSplitter::findQueryAtCursor(test.text, caret, test.dialect);
            // Only the text is compared, so two equal statements could be mixed up unnoticed here;
            // the next test checks the start for that.
            EXPECT_EQ(found ? std::optional<QString>(found->text) : std::nullopt, test.statement);
        }
    }
}

TEST(SqlStatementSplitter, RepeatedStatementsAreFoundInTurn)
{
    const std::optional<SqlStatement> found = SqlStatementSplitter::findQueryAtCursor("SELECT 1; SELECT 1", 14);
    // Must stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 10);
}
