/*
 * Checks which stretches of SQL text the scanner marks and with which kind, and that a scan can be
 * resumed at a line break. A table of short texts is scanned from State::code and compared in a
 * readable "text:letter" form. The last test scans one text whole and again line by line, passing
 * each returned state into the next call, and expects the same colours.
 */
#include "support/TestEnvironment.h"
#include "sql/SqlSyntaxScanner.h"

using vorn::SqlSyntaxScanner;
using Kind = SqlSyntaxScanner::Kind;
using State = SqlSyntaxScanner::State;

namespace {

// A span written as the text it covers and its kind, e.g. "count:k".
QString describe(QStringView text, const QList<SqlSyntaxScanner::Span>& spans)
{
    // Indexed by the numeric value of the kind, so the letters must stay in the order of the
    // enumerators, with one for each.
    static const char* const kindLetters[] = {"k", "f", "s", "n", "c", "o"};
    QStringList parts;
    for (const SqlSyntaxScanner::Span& span : spans)
        parts.append(text.sliced(span.start, span.length).toString() + u':' + QLatin1String(kindLetters[int(span.kind)]));
    return parts.join(u' ');
}

QString scanned(const QString& text)
{
    QList<SqlSyntaxScanner::Span> spans;
    SqlSyntaxScanner::scan(text, State::code, spans);
    return describe(text, spans);
}

struct ScanCase {
    QString text;
    QString spans;  // k keyword, f function, s string, n number, c comment, o operator character
};

const QList<ScanCase> scanCases = {
    {QStringLiteral("select count(*) from t -- note"), QStringLiteral("select:k count:k (:o *:o ):o from:k -- note:c")},
    {QStringLiteral("'it''s' x"), QStringLiteral("'it''s':s")},
    {QStringLiteral("a 'abc -- not a comment"), QStringLiteral("'abc -- not a comment:s")},
    {QStringLiteral("/*/ x"), QStringLiteral("/*/:c")},
    {QStringLiteral("1 /* open select"), QStringLiteral("1:n /* open select:c")},
    {QStringLiteral("SeLeCt Coalesce(a) Now LENGTH"), QStringLiteral("SeLeCt:k Coalesce:f (:o ):o Now:f LENGTH:f")},
    // Double quotes and backticks start nothing.
    {QStringLiteral("\"select\" `from` 'where' /* and */"), QStringLiteral("select:k from:k 'where':s /* and */:c")},
    {QStringLiteral("café_nö select2 _x ſelect"), QStringLiteral("ſelect:k")},
    {QStringLiteral("2x 1.2.3 1e5 .5"), QStringLiteral("2:n 1.2.3:n 1:n .:o 5:n")},
    {QStringLiteral("= < > ! + - * / % ( ) , ; . [ ] # | & @ ~ ^ ?"),
     QStringLiteral("=:o <:o >:o !:o +:o -:o *:o /:o %:o (:o ):o ,:o ;:o .:o [:o ]:o")},
};

}  // namespace

TEST(SqlSyntaxScannerTest, FindsTheTokensOfEachRule)
{
    for (const ScanCase& c : scanCases)
        EXPECT_EQ(scanned(c.text), c.spans) << c.text.toStdString();
}

// Line by line, with the state each line leaves carried into the next, every
// character gets the colour of the whole-text scan (line feeds aside, which
// belong to no line).
TEST(SqlSyntaxScannerTest, LineByLineMatchesTheWholeText)
{
    const QString text = QStringLiteral(
        "select 'first\n"
        "second '' still\n"
        "end' from /* a\n"
        "\n"
        "select */ x -- c /* not opened\n"
        "where y = '' and z = '\n"
        "'");
    QList<SqlSyntaxScanner::Span> whole;
    EXPECT_EQ(SqlSyntaxScanner::scan(text, State::code, whole), State::code);

    QList<SqlSyntaxScanner::Span> byLine;
    QList<State> states;
    State state = State::code;
    qsizetype offset = 0;
    for (const QString& line : text.split(u'\n')) {
        QList<SqlSyntaxScanner::Span> spans;
        state = SqlSyntaxScanner::scan(line, state, spans);
        states.append(state);
        for (SqlSyntaxScanner::Span span : spans)
            byLine.append({span.start + offset, span.length, span.kind});
        // Spans start at 0 in each line; the extra 1 stands for the line feed that split removed.
        offset += line.size() + 1;
    }
    EXPECT_EQ(states, (QList<State>{State::string, State::string, State::blockComment, State::blockComment, State::code, State::string, State::code}));

    // Spans cannot be compared directly: a string over three lines is one span in the whole scan
    // but three by line. Uncoloured characters stay -1.
    const auto colours = [&text](const QList<SqlSyntaxScanner::Span>& spans) {
        QList<int> perCharacter(text.size(), -1);
        for (const SqlSyntaxScanner::Span& span : spans) {
            for (qsizetype i = span.start; i < span.start + span.length; ++i)
                perCharacter[i] = text[i] == u'\n' ? -1 : int(span.kind);
        }
        return perCharacter;
    };
    EXPECT_EQ(colours(byLine), colours(whole));
    EXPECT_EQ(describe(text, whole), QStringLiteral("select:k 'first\nsecond '' still\nend':s from:k /* a\n\nselect */:c "
                                                    "-- c /* not opened:c where:k =:o '':s and:k =:o '\n':s"));
}
