/*
 * Runs the scanner over one line at a time and turns its spans into character formats, carrying
 * open constructs from line to line through Qt's block state.
 */
#include "SQLSyntaxHighlighter.h"

namespace vorn {

namespace {

using Kind = SqlSyntaxScanner::Kind;
using State = SqlSyntaxScanner::State;

}  // namespace

SQLSyntaxHighlighter::SQLSyntaxHighlighter(const SQLEditorTheme& theme, QTextDocument* document)
    : QSyntaxHighlighter(document), editorTheme(theme)
{
    // The list must follow the order of the Kind enumeration, because highlightBlock uses a kind's
    // value as the index.
    for (Kind kind : {Kind::keyword, Kind::function, Kind::string, Kind::number, Kind::comment, Kind::operatorCharacter}) {
        QTextCharFormat format;
        format.setForeground(theme.colour(kind));
        kindFormats.append(format);
    }
}

void SQLSyntaxHighlighter::highlightBlock(const QString& text)
{
    // A block's state is what it leaves open for the next line; -1 (never
    // set) means nothing.
    const int previous = previousBlockState();
    const State carried = previous < 0 ? State::code : State(previous);
    // The list is a member so its storage can be reused; without clearing, the last line's spans
    // would be applied here too.
    spans.clear();
    const State left = SqlSyntaxScanner::scan(text, carried, spans);
    for (const SqlSyntaxScanner::Span& span : spans)
        setFormat(int(span.start), int(span.length), kindFormats[qsizetype(span.kind)]);
    // When this value changes, Qt goes on to highlight the next block, so an edit that opens or
    // closes something recolours the lines below.
    setCurrentBlockState(int(left));
}

}  // namespace vorn
