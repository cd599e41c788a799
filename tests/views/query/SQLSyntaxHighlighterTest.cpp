#include "support/TestEnvironment.h"
#include "sql/SqlSyntaxScanner.h"
#include "views/query/SQLEditorTheme.h"
#include "views/query/SQLSyntaxHighlighter.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using vorn::SQLEditorTheme;
using vorn::SQLSyntaxHighlighter;
using vorn::SqlSyntaxScanner;

namespace {

// The foreground colour the highlighter gave each character of the document
// (line feeds excluded: they belong to no block).
QList<QColor> shownColours(const QTextDocument& document)
{
    QList<QColor> colours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QList<QColor> line(block.length() - 1);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            for (int i = range.start; i < range.start + range.length; ++i)
                line[i] = range.format.foreground().color();
        }
        colours += line;
        if (block.next().isValid())
            colours.append(QColor());
    }
    return colours;
}

// The colours of a scan of the whole text at once; the rest of the text has
// no colour of its own (the editor draws it in its text colour).
QList<QColor> expectedColours(const QString& text, const SQLEditorTheme& theme)
{
    QList<QColor> colours(text.size());
    QList<SqlSyntaxScanner::Span> spans;
    SqlSyntaxScanner::scan(text, SqlSyntaxScanner::State::code, spans);
    for (const SqlSyntaxScanner::Span& span : spans) {
        for (qsizetype i = span.start; i < span.start + span.length; ++i)
            colours[i] = theme.colour(span.kind);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            colours[i] = QColor();
    }
    return colours;
}

const QString script = QStringLiteral(
    "select count(*), 'it''s\n"
    "still a string' from t /* a comment\n"
    "over lines */ where x = 1.5 -- end\n"
    "and now() > '2024'");

}  // namespace

TEST(SQLSyntaxHighlighterTest, ColoursEachBlockAsTheWholeText)
{
    for (const SQLEditorTheme* theme : {&SQLEditorTheme::dark(), &SQLEditorTheme::light()}) {
        QPlainTextEdit editor;
        new SQLSyntaxHighlighter(*theme, editor.document());
        editor.setPlainText(script);
        EXPECT_EQ(shownColours(*editor.document()), expectedColours(script, *theme));
    }
}

TEST(SQLSyntaxHighlighterTest, UsesTheThemeColours)
{
    QPlainTextEdit editor;
    new SQLSyntaxHighlighter(SQLEditorTheme::light(), editor.document());
    editor.setPlainText(QStringLiteral("SELECT"));
    const QList<QTextLayout::FormatRange> formats = editor.document()->begin().layout()->formats();
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.front().format.foreground().color(), QColor::fromRgbF(0.6f, 0.2f, 0.8f));
}

// Typing recolours as it goes, and none of that enters the undo history: the
// editor counts as many undo steps as one without colouring, and one Undo
// takes the typed word away, leaving the earlier text coloured as before.
TEST(SQLSyntaxHighlighterTest, TypingLeavesColoursOutOfTheUndoHistory)
{
    const QString typed = QStringLiteral(" where 'x");
    QPlainTextEdit plain;
    QPlainTextEdit coloured;
    new SQLSyntaxHighlighter(SQLEditorTheme::dark(), coloured.document());
    for (QPlainTextEdit* editor : {&plain, &coloured}) {
        editor->setPlainText(QStringLiteral("select a /* b */ from t"));
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, typed);
        ASSERT_EQ(editor->toPlainText(), QStringLiteral("select a /* b */ from t") + typed);
    }
    EXPECT_GT(coloured.document()->availableUndoSteps(), 0);
    EXPECT_EQ(coloured.document()->availableUndoSteps(), plain.document()->availableUndoSteps());

    const QString afterTyping = coloured.toPlainText();
    EXPECT_EQ(shownColours(*coloured.document()), expectedColours(afterTyping, SQLEditorTheme::dark()));
    coloured.undo();
    EXPECT_EQ(coloured.toPlainText(), QStringLiteral("select a /* b */ from t"));
    EXPECT_EQ(shownColours(*coloured.document()), expectedColours(coloured.toPlainText(), SQLEditorTheme::dark()));
}

// An edit that opens a comment or a string recolours the lines after it.
TEST(SQLSyntaxHighlighterTest, RecoloursTheFollowingLinesAfterAnEdit)
{
    QPlainTextEdit editor;
    new SQLSyntaxHighlighter(SQLEditorTheme::dark(), editor.document());
    editor.setPlainText(script);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    for (const QString& opening : {QStringLiteral("/*"), QStringLiteral("'")}) {
        editor.moveCursor(QTextCursor::Start);
        QTest::keyClicks(&editor, opening);
        EXPECT_EQ(shownColours(*editor.document()), expectedColours(editor.toPlainText(), SQLEditorTheme::dark()))
            << opening.toStdString();
        editor.undo();
        EXPECT_EQ(shownColours(*editor.document()), expectedColours(script, SQLEditorTheme::dark())) << opening.toStdString();
    }
}
