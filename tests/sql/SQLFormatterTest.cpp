/*
 * Checks the SQL formatter against two tables of input and exact output: one for the layout, one
 * for text that must still mean the same to the database servers afterwards. Both tables are run
 * twice, first for the exact output and then for two general properties: the output has the same
 * tokens as the input, and formatting it again changes nothing. Blank input and the tokenizer have
 * tests of their own, the latter because the token comparison is only as good as the tokenizer.
 */
#include "support/TestEnvironment.h"
#include "sql/SQLFormatter.h"

using vorn::SQLFormatter;

namespace vorn {
// GoogleTest calls this to print a token when a comparison fails. It finds the function by
// argument-dependent lookup, so it has to stay in namespace vorn, where the token's enclosing
// class lives; in the unnamed namespace below it would not be found that way. The kind is printed
// as its enum number.
void PrintTo(const SQLFormatter::Token& token, std::ostream* out)
{
    *out << int(token.kind) << ':' << token.text.toStdString() << (token.endsLine ? " (ends line)" : "");
}
}  // namespace vorn

namespace {

// One input with the exact text expected from the formatter; the first field is printed when the
// two differ.
struct FormatCase {
    const char* what;
    QString input;
    QString expected;
};

// Joins the parts with a line feed between them and none at the end, so the tables also state that
// the output has no trailing line break: {"SELECT", "\t1"} gives "SELECT\n\t1". An empty part
// makes an empty line, which the literals and comments that span blank lines need.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList all;
    for (const char* part : parts)
        all.append(QString::fromUtf8(part));
    return all.join(u'\n');
}

// The layout rules: keyword case, tabs, line breaks, depth and comments.
const QList<FormatCase> layoutCases = {
    {"clauses, items and logical operators",
     QStringLiteral("select id, name from users where age > 18 and active = true order by name"),
     lines({"SELECT", "\tid,", "\tname", "FROM", "\tusers", "WHERE", "\tage > 18", "\tAND active = true", "ORDER BY", "\tname"})},
    {"only keywords change case", QStringLiteral("select \"Name\", 'Text', true, MyTable.col from t"),
     lines({"SELECT", "\t\"Name\",", "\t'Text',", "\ttrue,", "\tMyTable.col", "FROM", "\tt"})},
    {"star after a clause", QStringLiteral("select * from t"), lines({"SELECT", "\t*", "FROM", "\tt"})},
    // The clause flag survives COUNT and the parenthesis; the parenthesis stays
    // on COUNT, as MySQL needs for its built-in functions.
    {"count star", QStringLiteral("SELECT COUNT(*) FROM t"), lines({"SELECT COUNT(", "\t\t\t*)", "FROM", "\tt"})},
    {"full stops, casts and two-character operators", QStringLiteral("u.name, x::int, a<>b, a>=b"),
     QStringLiteral("u.name, x :: int, a <> b, a >= b")},
    {"a single blank before NULL", QStringLiteral("a = NULL"), QStringLiteral("a = NULL")},
    {"NOT and AND are logical operators", QStringLiteral("WHERE x IS NOT NULL AND y BETWEEN 1 AND 2"),
     lines({"WHERE", "\tx IS", "\tNOT NULL", "\tAND y BETWEEN 1", "\tAND 2"})},
    {"subqueries indent by depth", QStringLiteral("SELECT a FROM (SELECT b, c FROM t) s"),
     lines({"SELECT", "\ta", "FROM (", "\t\tSELECT", "\t\t\tb,", "\t\t\tc", "\t\tFROM", "\t\t\tt) s"})},
    {"commas in calls and column lists stay on the line", QStringLiteral("INSERT INTO t (a, b) SELECT f(a,b), c FROM u"),
     lines({"INSERT INTO", "\tt(a, b)", "SELECT", "\tf(a, b),", "\tc", "FROM", "\tu"})},
    {"a GROUP BY list follows FROM's rule", QStringLiteral("SELECT a, b FROM t GROUP BY a, b"),
     lines({"SELECT", "\ta,", "\tb", "FROM", "\tt", "GROUP BY", "\ta, b"})},
    // A comma answers to the last clause keyword met at its depth, even one
    // inside an earlier group of the same depth.
    {"the comma rule looks back across groups", QStringLiteral("SELECT (SELECT a) x, (y, z)"),
     lines({"SELECT (", "\t\tSELECT", "\t\t\ta) x,", "\t (y,", "\t\t\tz)"})},
    {"joins", QStringLiteral("SELECT a FROM t1 LEFT OUTER JOIN t2 ON t1.id = t2.id INNER JOIN t3 USING (id) UNION ALL SELECT b FROM u"),
     lines({"SELECT", "\ta", "FROM", "\tt1", "\tLEFT OUTER JOIN t2 ON t1.id = t2.id", "\tINNER JOIN t3 USING (id)", "UNION ALL", "SELECT",
            "\tb", "FROM", "\tu"})},
    {"a line comment ends its line", QStringLiteral("SELECT a -- note\nb FROM t"),
     lines({"SELECT", "\ta -- note", "b", "FROM", "\tt"})},
    {"a leading operator keeps its blank", QStringLiteral("-1"), QStringLiteral(" - 1")},
    {"statements after semicolons", QStringLiteral("SELECT 1; SELECT 2; x; UPDATE t SET a = 1"),
     lines({"SELECT", "\t1;", "SELECT", "\t2; x;", "UPDATE", "\tt SET a = 1"})},
    {"/*/ does not close a comment", QStringLiteral("SELECT /*/ a */ b"), lines({"SELECT /*/ a */", "\tb"})},
    {"an unterminated string runs to the end", QStringLiteral("select 'abc  def"), lines({"SELECT", "\t'abc  def"})},
    {"a depth below zero indents like zero", QStringLiteral("SELECT a) , b FROM t"), lines({"SELECT", "\ta), b", "FROM", "\tt"})},
};

// What the servers read must come out unchanged, token for token.
const QList<FormatCase> meaningCases = {
    {"number forms", QStringLiteral("SELECT 1e5, 1.5e-3, .5, 0x1F, 2x, 1_000"),
     lines({"SELECT", "\t1e5,", "\t1.5e-3,", "\t.5,", "\t0x1F,", "\t2x,", "\t1_000"})},
    // Written together, (. 5) would read as the number .5.
    {"a full stop before a digit keeps its blank where needed", QStringLiteral("SELECT t. 5, (. 5), (.5)"),
     lines({"SELECT", "\tt.5,", "\t (. 5),", "\t (.5)"})},
    {"operators it does not know", QStringLiteral("a||b, j@>k, j#>>'{a}', c~*d, e ? f, g->>'x', h<=>i, m:=1, p<@q, v <#> w"),
     lines({"a || b, j @> k, j #>>'{a}', c~*d, e ? f, g->>'x', h<=>i, m:=1, p<@q, v <#> w"})},
    {"parameters and variables", QStringLiteral("SELECT $1, ?2, :name, @v, @@session.sql_mode FROM t WHERE a=?"),
     lines({"SELECT", "\t$1,", "\t?2,", "\t:name,", "\t@v,", "\t@@session.sql_mode", "FROM", "\tt", "WHERE", "\ta =?"})},
    {"quoted names stay whole", QStringLiteral("SELECT `my  col`, \"say \"\"hi\"\"\", [a b] FROM t"),
     lines({"SELECT", "\t`my  col`,", "\t\"say \"\"hi\"\"\",", "\t[a b]", "FROM", "\tt"})},
    {"literal prefixes stay on their literal", QStringLiteral("SELECT E'it\\'s', x'0F', N'n', U&'d\\0061t', B'01'"),
     lines({"SELECT", "\tE'it\\'s',", "\tx'0F',", "\tN'n',", "\tU&'d\\0061t',", "\tB'01'"})},
    {"dollar-quoted bodies", QStringLiteral("CREATE FUNCTION f() RETURNS int AS $body$ select  1 ;\n\n  $body$ LANGUAGE sql"),
     lines({"CREATE", "\tFUNCTION f() RETURNS int AS $body$ select  1 ;", "", "  $body$ LANGUAGE sql"})},
    {"literals and comments keep their inner spacing",
     QStringLiteral("select 'a  \n\n  b'  /* x  \n\n   y */ from t -- trailing   \nwhere c = 'd'"),
     lines({"SELECT", "\t'a  ", "", "  b' /* x  ", "", "   y */", "FROM", "\tt -- trailing", "WHERE", "\tc = 'd'"})},
    {"MySQL's backslash escapes", QStringLiteral("INSERT INTO t VALUES ('O\\'Brien','a  b'),('it\\'s','c')"),
     lines({"INSERT INTO", "\tt", "VALUES (", "\t\t\t'O\\'Brien', 'a  b'), ('it\\'s', 'c')"})},
    {"a standard literal ending in a backslash", QStringLiteral("SELECT 'C:\\', 'a  b' FROM t"),
     lines({"SELECT", "\t'C:\\',", "\t'a  b'", "FROM", "\tt"})},
    // In MySQL "#" starts a comment: what it hides must stay hidden.
    {"hash comments", QStringLiteral("SELECT a # DELETE FROM t, b\nFROM t"), lines({"SELECT", "\ta # DELETE FROM t, b", "FROM", "\tt"})},
    {"nested block comments", QStringLiteral("SELECT /* a /* b */ c  */ d"), lines({"SELECT /* a /* b */ c  */", "\td"})},
    {"only ASCII spellings are keywords", QStringLiteral("ſelect a from t"), lines({"ſelect a", "FROM", "\tt"})},
    {"MySQL account names", QStringLiteral("CREATE USER 'bob'@'localhost', alice@'%'"),
     lines({"CREATE", "\tUSER 'bob'@'localhost', alice@'%'"})},
    {"a literal continued on the next line", QStringLiteral("SELECT 'a' 'b', 'c'\n'd' FROM t"),
     lines({"SELECT", "\t'a'", "\t'b',", "\t'c'", "\t'd'", "FROM", "\tt"})},
    // The E of 0E belongs to the number, so what follows is a standard literal.
    {"letters after digits", QStringLiteral("SELECT 0E'\\', 1 FROM t"), lines({"SELECT", "\t0E '\\',", "\t1", "FROM", "\tt"})},
    // PostgreSQL reads @E'\'' as @ and an escape literal, whatever MySQL reads.
    {"a lone E before a quote", QStringLiteral("SELECT @E'\\'' FROM t"), lines({"SELECT", "\t@E'\\''", "FROM", "\tt"})},
    // MySQL runs what /*! ... */ holds, so it is laid out as code.
    {"MySQL's executable comments", QStringLiteral("SELECT 'it\\'s' /*!50001 , b */ FROM t"),
     lines({"SELECT", "\t'it\\'s' /*!50001,", "\tb */", "FROM", "\tt"})},
    // The "/" that ends PostgreSQL's nested comment also opens MySQL's marker,
    // which stays one piece.
    {"a code comment marker sharing its slash", QStringLiteral("SELECT a /*/**/\\*/*M! , b */ FROM t"),
     lines({"SELECT", "\ta /*/**/\\*/*M!,", "\tb */", "FROM", "\tt"})},
    // Every server rejects this as unterminated, but PostgreSQL would read it
    // to its end once laid out: it is left as it is.
    {"a layout that would change who rejects the text", QStringLiteral("SELECT E'\\'' , @E'\\''\\' FROM t"),
     QStringLiteral("SELECT E'\\'' , @E'\\''\\' FROM t")},
    {"psql commands", QStringLiteral("\\echo Use \"CREATE EXTENSION x\"  to load. \\quit\nselect 1"),
     lines({"\\echo Use \"CREATE EXTENSION x\"  to load. \\quit", "SELECT", "\t1"})},
};

}  // namespace

TEST(SQLFormatterTest, LaysOutClausesItemsAndComments)
{
    // The comparison is exact, tabs included. In "SELECT 1; SELECT 2; x; UPDATE t SET a = 1" a
    // clause keyword after a semicolon starts a new line, while x stays on the line of the
    // semicolon before it, which gives "2; x;".
    for (const FormatCase& c : layoutCases)
        EXPECT_EQ(SQLFormatter::format(c.input), c.expected) << c.what;
}

TEST(SQLFormatterTest, KeepsWhatTheServersRead)
{
    // Spacing may change between tokens but not inside them: in ('O\'Brien','a  b') the comma
    // gains a blank after it, while the two blanks within 'a  b' stay, which needs the escaped
    // quote not to end the first string. In the case of the unknown operators nothing after the #
    // changes, which fits MySQL reading it as the start of a comment.
    for (const FormatCase& c : meaningCases)
        EXPECT_EQ(SQLFormatter::format(c.input), c.expected) << c.what;
}

TEST(SQLFormatterTest, KeepsTheTokensAndFormatsOnceForAll)
{
    // Going over both tables again means that a case added to either one is checked for these two
    // properties without further work.
    for (const QList<FormatCase>* cases : {&layoutCases, &meaningCases}) {
        for (const FormatCase& c : *cases) {
            const QString formatted = SQLFormatter::format(c.input);
            // Keywords are upper-cased in the token itself, so select and SELECT compare equal
            // here and a change of case is no difference; a lost, merged or split token is. For
            // example, x::int has the tokens x, :: and int both before and after it becomes x ::
            // int.
            EXPECT_EQ(SQLFormatter::tokenize(formatted), SQLFormatter::tokenize(c.input)) << c.what;
            // Catches output that drifts, such as indentation or blanks that grow with each run,
            // which a check of the tokens alone would miss.
            EXPECT_EQ(SQLFormatter::format(formatted), formatted) << c.what;
        }
    }
}

TEST(SQLFormatterTest, LeavesBlankInputAsItIs)
{
    // There is nothing to lay out, so the text comes back with its blanks and line breaks. QString
    // compares null and empty as equal, so the first case does not tell the two apart.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t\n ")})
        EXPECT_EQ(SQLFormatter::format(blank), blank);
}

TEST(SQLFormatterTest, TokenizesKeywordsInUpperCaseAndTheRestAsWritten)
{
    using Kind = SQLFormatter::TokenKind;
    // Shows points that the comparisons above rest on: the doubled quote keeps 'it''s' one string,
    // True and Text count as identifiers and keep their letters, and blanks and line breaks yield
    // no token. The comment loses its trailing blanks and has endsLine set, since a semicolon put
    // on the same line would become part of it.
    const QList<SQLFormatter::Token> expected = {
        {Kind::keyword, QStringLiteral("SELECT")},
        {Kind::identifier, QStringLiteral("True")},
        {Kind::comma, QStringLiteral(",")},
        {Kind::string, QStringLiteral("'it''s'")},
        {Kind::operator_, QStringLiteral("::")},
        {Kind::identifier, QStringLiteral("Text")},
        {Kind::comment, QStringLiteral("-- done"), true},
        {Kind::semicolon, QStringLiteral(";")},
    };
    EXPECT_EQ(SQLFormatter::tokenize(QStringLiteral("select True, 'it''s'::Text -- done  \n;")), expected);
}
