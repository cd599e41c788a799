/*
 * Checks the text logic behind the filter field with tables of inputs and expected results,
 * without any widget. Suggestions and completion both work on the current word, the part after the
 * last separator: the first looks for names that start with it, the second replaces it. Colouring
 * looks at the whole text instead, and its ranges are turned into a mask of letters so that a case
 * can be read at a glance.
 */
#include "database/DialectTables.h"
#include "support/TestEnvironment.h"
#include "views/filter/FilterSuggestions.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

const QStringList sampleColumns = {"id", "name", "name_2"};

TEST(FilterSuggestionsTest, CurrentWordStartsAfterTheRightmostSeparator)
{
    // Blank, "=", "<" and ">" separate. In "id>=4" the rightmost one is "=" at index 3, which
    // leaves "4"; a text that ends in a separator has an empty word. In "a!=b" it is the "=" that
    // separates, not the "!".
    const QList<std::pair<QString, QString>> cases = {
        {"", ""},
        {"name", "name"},
        {"price > 5 AND n", "n"},
        {"id>=4", "4"},
        {"id<>na", "na"},
        {"a<=b", "b"},
        {"id >= ", ""},
        {"name='Jo", "'Jo"},  // quotes do not separate
        {"(a,b\tc", "(a,b\tc"},  // nor do brackets, commas and tabs
        {"x = 1 AND\nna", "AND\nna"},  // nor line breaks
        {"a!=b", "b"},
        {"a=b<c", "c"},
    };
    // All cases share this line, so the streamed text is what tells which one failed.
    for (const auto& [text, word] : cases)
        EXPECT_EQ(FilterSuggestions::currentWord(text), word) << text.toStdString();
}

TEST(FilterSuggestionsTest, OffersColumnsThenKeywordsInTheirOrderAndSpelling)
{
    const QStringList keywords = {"AND", "NOT", "NOT LIKE", "LIKE", "IS NULL", "IS NOT NULL"};
    struct Case {
        QString text;
        QStringList columns;
        QStringList expected;
    };
    // A name is offered if it starts with the current word, whatever the case; an empty word
    // offers nothing. "li" with the column "like" gives just the column, because the keyword LIKE
    // differs from it only in case.
    const QList<Case> cases = {
        {"", sampleColumns, {}},
        {"id >= ", sampleColumns, {}},
        {"price > 5 AND n", sampleColumns, {"name", "name_2", "NOT", "NOT LIKE"}},
        {"NA", sampleColumns, {"name", "name_2"}},
        {"li", {"like"}, {"like"}},  // the column wins over the keyword
        {"li", {"Like", "Like"}, {"Like", "Like"}},  // duplicate columns stay
        {"x = 1 AND is", sampleColumns, {"IS NULL", "IS NOT NULL"}},
        {"zz", sampleColumns, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterSuggestions::suggestions(c.text, c.columns, keywords), c.expected) << c.text.toStdString();
}

TEST(FilterSuggestionsTest, EachDriverOffersItsOwnKeywords)
{
    struct Case {
        SqlDialect dialect;
        QString text;
        QStringList expected;
    };
    // No columns are passed, so each result shows the dialect's own keywords in their order. "!"
    // does not separate, so it is a word that "!=" can match, while "a <" leaves an empty word.
    const QList<Case> cases = {
        {SqlDialect::postgres, "a no", {"NOT", "NOT LIKE", "NOT ILIKE", "NOT IN", "NOT BETWEEN", "NOT EXISTS"}},
        {SqlDialect::mysql, "a no", {"NOT", "NOT LIKE", "NOT IN", "NOT BETWEEN", "NOT REGEXP", "NOT EXISTS"}},
        {SqlDialect::sqlite, "a no", {"NOT", "NOT LIKE", "NOT GLOB", "NOT IN", "NOT BETWEEN", "NOT EXISTS"}},
        {SqlDialect::postgres, "a !", {"!=", "!~", "!~*"}},
        {SqlDialect::mysql, "a !", {"!="}},
        {SqlDialect::postgres, "name ~", {"~", "~*"}},
        {SqlDialect::mysql, "a so", {"SOUNDS LIKE"}},
        {SqlDialect::sqlite, "a ma", {"MATCH"}},
        {SqlDialect::mysql, "a x", {"XOR"}},
        {SqlDialect::postgres, "a x", {}},
        {SqlDialect::sqlite, "a <", {}},  // the text ends with an operator
        {SqlDialect::mysql, "a <=", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterSuggestions::suggestions(c.text, {}, DialectTables::whereClauseKeywords(c.dialect)), c.expected)
            << c.text.toStdString() << " in dialect " << int(c.dialect);
    }
}

// Every keyword that does not begin with a separator can be reached by its
// first character, and completing it inserts the whole keyword.
TEST(FilterSuggestionsTest, EveryDriverKeywordCompletesFromItsFirstCharacter)
{
    // A keyword that starts with one of these cannot be reached by typing, since that character
    // ends the current word and leaves it empty.
    const QString separatorStarts = "=<> ";
    for (SqlDialect dialect : {SqlDialect::postgres, SqlDialect::mysql, SqlDialect::sqlite}) {
        const QStringList keywords = DialectTables::whereClauseKeywords(dialect);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(keywords.isEmpty());
        for (const QString& keyword : keywords) {
            if (separatorStarts.contains(keyword.front()))
                continue;
            // For "NOT LIKE" this types "id = 1 n"; completion has to replace the small n, not
            // append to it, to give "id = 1 NOT LIKE".
            const QString typed = "id = 1 " + keyword.left(1).toLower();
            EXPECT_TRUE(FilterSuggestions::suggestions(typed, sampleColumns, keywords).contains(keyword)) << keyword.toStdString();
            EXPECT_EQ(FilterSuggestions::applyCompletion(typed, keyword), "id = 1 " + keyword);
        }
    }
}

TEST(FilterSuggestionsTest, CompletionReplacesOnlyTheCurrentWord)
{
    // Everything up to the last separator stays, so "id>=na" keeps "id>=". With an empty word the
    // completion is simply added at the end. A quote belongs to the word, so in "name='Jo" it is
    // replaced along with the letters.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"na", "name", "name"},
        {"", "name", "name"},
        {"id = 1 AND na", "name", "id = 1 AND name"},
        {"id>=na", "name", "id>=name"},
        {"id = ", "name", "id = name"},
        {"x is", "IS NOT NULL", "x IS NOT NULL"},
        {"name='Jo", "name", "name=name"},
    };
    for (const auto& [text, completion, expected] : cases)
        EXPECT_EQ(FilterSuggestions::applyCompletion(text, completion), expected) << text.toStdString();
}

// One letter per UTF-16 unit: '.' plain, 's' string, 'n' number, 'c' column,
// 'k' keyword.
QString colourMask(const QString& text, const QStringList& columns, const QStringList& keywords)
{
    QString mask(text.size(), '.');
    // Ranges are painted in the order they come, so where two overlap the later one shows.
    for (const FilterSuggestions::ColourRange& range : FilterSuggestions::colourRanges(text, columns, keywords)) {
        // The kind's numeric value picks the letter, so the letters have to follow the order of
        // the enum: string 0, number 1, column 2, keyword 3.
        const char letter = "snck"[int(range.kind)];
        for (qsizetype i = range.start; i < range.start + range.length; ++i)
            mask[i] = letter;
    }
    return mask;
}

TEST(FilterSuggestionsTest, ColoursStringsNumbersColumnsAndKeywords)
{
    const QStringList keywords = {"AND", "=", "LIKE"};
    struct Case {
        QString text;
        QStringList columns;
        QString mask;
    };
    // An underscore or a digit next to a column name does not stop it from being coloured, but a
    // letter does: "id" is marked in "user_id" and "id2", not in "idx" or "valid". Digits stay
    // plain after a letter or an underscore. The minus is plain in "a -5" but part of the number
    // in "3-5".
    const QList<Case> cases = {
        {"", {"id"}, ""},
        {"status = 'it''s' AND id = 3", {"id"}, ".......k.sssssss.kkk.cc.k.n"},
        {"\"my col\" = 'a'", {}, "ssssssss.k.sss"},
        {"name = 1", {"Name"}, ".....k.n"},  // columns match case exactly
        {"and And AND", {}, "kkk.kkk.kkk"},  // keywords ignore case
        {"user_id id2 idx valid", {"id"}, ".....cc.cc..........."},
        {"id=1 id = 1", {"id"}, "cc.n.cc.k.n"},  // a letter before = keeps it plain
        {"'a LIKE b'", {}, "ssskkkksss"},  // keywords win inside strings
        {"3.14 42 x1 _1", {}, "nnnn.nn......"},
        {"a -5", {}, "...n"},
        {"3-5", {}, "nnn"},
        {"'open", {"open"}, ".cccc"},  // an unclosed quote is no string
        {"id = 1", {""}, "...k.n"},  // an empty name colours nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colourMask(c.text, c.columns, keywords), c.mask) << c.text.toStdString();
    }
}

TEST(FilterSuggestionsTest, LettersOutsideTheBasicPlaneAreLetters)
{
    // Both characters take two UTF-16 units, hence two mask letters each. The emoji is no letter,
    // so the "id" after it is still a column; the mathematical A is one and makes "id" part of a
    // longer word on either side. Looking at a single unit could not tell them apart.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString mathLetter = QString::fromUcs4(U"\U0001D400");  // MATHEMATICAL BOLD CAPITAL A
    EXPECT_EQ(colourMask(emoji + "id = 2", {"id"}, {"="}), "..cc.k.n");
    EXPECT_EQ(colourMask(mathLetter + "id", {"id"}, {}), "....");
    EXPECT_EQ(colourMask("id" + mathLetter, {"id"}, {}), "....");
}

}  // namespace
}  // namespace vorn
