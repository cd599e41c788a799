// What Run sends: the statements chosen from the text, the selection and the
// caret, with the row limit, and the trace lines that tell how.
#include "views/query/QueryRun.h"

#include "views/query/QueryHistory.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Range = QueryRun::Range;

// One row of the table that the first test feeds to QueryRun::choose: the inputs and the
// statements expected back. The rows are filled by position, so the limit and the dialect stand
// last with defaults and most rows can leave them out.
struct RunCase {
    const char* name;
    QString text;
    // Start and end offsets, the end not included. Equal ends mean a bare caret, and nullopt means
    // that no range was reported at all.
    std::optional<Range> selection;
    std::optional<qsizetype> caret;
    QStringList sent;
    QueryLimit limit = QueryLimit::oneHundred;
    std::optional<SqlDialect> dialect = std::nullopt;
};

// The range of the first occurrence of part. The part must occur in the text, or the range would
// start at -1.
Range selectionOf(const QString& text, const QString& part)
{
    const qsizetype start = text.indexOf(part);
    return {start, start + part.size()};
}

TEST(QueryRun, SendsTheSelectionTheStatementAtTheCaretOrTheFirst)
{
    // Each line takes 10 characters with its break, so the second statement starts at 10 and the
    // caret at 14 in the cases below lies inside it.
    const QString three = "SELECT 1;\nSELECT 2;\nSELECT 3;";
    // The semicolon between the $$ marks belongs to the function's body and must not split the
    // statement.
    const QString dollar = "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql; SELECT 2";
    // The text itself reads 'it\';s'. Where a backslash escapes the quote, the literal goes on
    // past it and the semicolon after it is no separator, hence the mysql dialect in its case.
    const QString mysqlQuote = "SELECT 'it\\';s'; SELECT 2";
    // A few rows look alike and differ on purpose. In "SELECT 1; ; SELECT 2" the range 9 to 11
    // covers " ;" and sends nothing, while ";;" with a bare caret goes out unchanged. Range 3 to
    // 40 overruns a text of 8 characters, so it is dropped and the caret at 2 decides. After a
    // line comment the limit goes on a new line, where the comment cannot swallow it.
    const QList<RunCase> cases = {
        {"selection of two", three, selectionOf(three, "SELECT 1;\nSELECT 2"), 0, {"SELECT 1 LIMIT 100", "SELECT 2 LIMIT 100"}},
        {"caret in the second of three", three, Range{14, 14}, 14, {"SELECT 2 LIMIT 100"}},
        {"caret, no selected range", three, std::nullopt, 14, {"SELECT 2 LIMIT 100"}},
        {"no caret: the first", three, std::nullopt, std::nullopt, {"SELECT 1 LIMIT 100"}},
        {"caret on a blank line between: the first", "SELECT 1;\n\n\nSELECT 2", Range{11, 11}, 11, {"SELECT 1 LIMIT 100"}},
        {"only semicolons go as they are", ";;", Range{0, 0}, 0, {";;"}},
        {"blanks send nothing", " \n\t ", Range{1, 1}, 1, {}},
        {"a selection of only ; sends nothing", "SELECT 1; ; SELECT 2", Range{9, 11}, 9, {}},
        {"a ; in a literal", "SELECT 'a;b'; SELECT 2", Range{3, 3}, 3, {"SELECT 'a;b' LIMIT 100"}},
        {"a dollar-quoted body", dollar, Range{0, qsizetype(dollar.size())}, 0, {"CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT 2 LIMIT 100"}, QueryLimit::oneHundred, SqlDialect::postgres},
        {"a MySQL backslash quote", mysqlQuote, Range{2, 2}, 2, {"SELECT 'it\\';s' LIMIT 100"}, QueryLimit::oneHundred, SqlDialect::mysql},
        {"picker 25", "select * from t", Range{0, 0}, 0, {"select * from t LIMIT 25"}, QueryLimit::twentyFive},
        {"No limit", "select * from t", Range{0, 0}, 0, {"select * from t"}, QueryLimit::noLimit},
        {"a trailing line comment", "SELECT * FROM t -- c", Range{0, 0}, 0, {"SELECT * FROM t -- c\nLIMIT 100"}},
        {"FOR UPDATE", "SELECT * FROM t FOR UPDATE", Range{0, 0}, 0, {"SELECT * FROM t FOR UPDATE"}},
        {"a selection outside the text counts as none", "SELECT 1", Range{3, 40}, 2, {"SELECT 1 LIMIT 100"}},
    };
    for (const RunCase& test : cases) {
        // Names the case in a failure, as the expectation is the same line for the whole table.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(QueryRun::choose(test.text, test.selection, test.caret, test.limit, test.dialect).statements,
                  test.sent);
    }
}

TEST(QueryRun, TraceLinesTellHowButNeverPrintAStatement)
{
    // The first statement has 33 characters and the whole text 43, the counts the lines below
    // expect. A trace gives these lengths in place of the text, which may hold a password.
    const QString secret = "ALTER ROLE app PASSWORD 'hunter2'; SELECT 2";
    // These cover the ways a statement is chosen. A range with equal ends is reported as found and
    // yet handled as no selection. Splitting is reported as true just for selected text. In the
    // last case the caret at 10 is on the empty line between the statements, so the first one is
    // used.
    const QList<std::pair<QueryRun, QStringList>> cases = {
        {QueryRun::choose(secret, Range{3, 3}, 3, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: found", "DEBUG: Cursor position: found",
          "DEBUG: No selection, finding query at cursor", "DEBUG: Found query at cursor: (33 chars)",
          "DEBUG: Should split queries: false", "DEBUG: Number of queries to execute: 1"}},
        {QueryRun::choose(secret, std::nullopt, 3, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: nil", "DEBUG: Cursor position: found",
          "DEBUG: Using cursor from text view", "DEBUG: Found query at text view cursor: (33 chars)",
          "DEBUG: Should split queries: false", "DEBUG: Number of queries to execute: 1"}},
        {QueryRun::choose(secret, selectionOf(secret, secret), 0, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: found", "DEBUG: Cursor position: found",
          "DEBUG: Running selected text (43 chars)", "DEBUG: Should split queries: true",
          "DEBUG: Number of queries to execute: 2"}},
        {QueryRun::choose(secret, Range{0, 0}, std::nullopt, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: found", "DEBUG: Cursor position: nil",
          "DEBUG: No cursor, using first query", "DEBUG: Should split queries: false",
          "DEBUG: Number of queries to execute: 1"}},
        {QueryRun::choose(secret, std::nullopt, std::nullopt, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: nil", "DEBUG: Cursor position: nil",
          "DEBUG: No cursor or selection, using first query", "DEBUG: Should split queries: false",
          "DEBUG: Number of queries to execute: 1"}},
        {QueryRun::choose("SELECT 1;\n\nSELECT 2", Range{10, 10}, 10, QueryLimit::oneHundred, std::nullopt),
         {"DEBUG: Current selection from text view: found", "DEBUG: Cursor position: found",
          "DEBUG: No selection, finding query at cursor", "DEBUG: Could not find query at cursor, using first query",
          "DEBUG: Should split queries: false", "DEBUG: Number of queries to execute: 1"}},
    };
    for (const auto& [run, lines] : cases) {
        EXPECT_EQ(run.traceLines, lines);
        // Guards the rule by itself, should someone change the expected lines above together with
        // the code.
        EXPECT_FALSE(run.traceLines.join('\n').contains("hunter2"));
    }
}

TEST(QueryHistory, KeepsTheNewestThousandUnderTheCharacterCapAndShortensHugeStatements)
{
    QStringList history;
    // Five more than the limit, so the entries "0" to "4" fall off the front and "5" becomes the
    // oldest.
    for (int i = 0; i < QueryHistory::maximumEntries + 5; ++i)
        QueryHistory::append(history, QString::number(i));
    ASSERT_EQ(history.size(), QueryHistory::maximumEntries);
    EXPECT_EQ(history.first(), "5");
    EXPECT_EQ(history.last(), QString::number(QueryHistory::maximumEntries + 4));

    const QString huge(QueryHistory::maximumStatementLength + 7, u'x');
    QStringList big;
    // The 60 appends have to be at least as many as fit under the character cap, or the size check
    // at the end cannot hold; keep that in mind when changing the limits.
    for (int i = 0; i < 60; ++i)
        QueryHistory::append(big, huge);
    // The note comes on top of the kept characters, so a shortened entry is longer than
    // maximumStatementLength.
    const QString shortened = QString(QueryHistory::maximumStatementLength, u'x') + " … (7 more characters)";
    EXPECT_EQ(big.last(), shortened);
    qsizetype characters = 0;
    for (const QString& entry : big)
        characters += entry.size();
    EXPECT_LE(characters, QueryHistory::maximumCharacters);
    // Integer division gives the number of entries that fit whole: with a cap of 100 and entries
    // of 30, three would stay. It shows that no more is dropped than the cap demands.
    EXPECT_EQ(big.size(), QueryHistory::maximumCharacters / shortened.size());
}

}  // namespace
}  // namespace vorn
