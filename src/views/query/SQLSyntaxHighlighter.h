#pragma once

#include "SQLEditorTheme.h"
#include "sql/SqlSyntaxScanner.h"

#include <QList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace vorn {

// Colours the SQL editor's comments, strings, numbers, keywords, function
// names and operator characters with the scanner's rules, block by block.
// The rest of the text is drawn in the editor's own text colour and font,
// which the editor takes from the same theme. Qt keeps these formats out of
// the document's undo history. The theme is fixed: the editor makes a new
// highlighter when it changes.
class SQLSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit SQLSyntaxHighlighter(const SQLEditorTheme& theme, QTextDocument* document = nullptr);

    const SQLEditorTheme& theme() const { return editorTheme; }

protected:
    void highlightBlock(const QString& text) override;

private:
    SQLEditorTheme editorTheme;
    QList<QTextCharFormat> kindFormats;  // by SqlSyntaxScanner::Kind
    QList<SqlSyntaxScanner::Span> spans;
};

}  // namespace vorn
