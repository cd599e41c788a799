#include "views/filter/FilterHighlighter.h"

#include "views/filter/FilterSuggestions.h"
#include "views/filter/HighlightedFilterTextField.h"

#include <QTextDocument>

namespace vorn {

namespace {

QColor colourOf(FilterSuggestions::Kind kind)
{
    switch (kind) {
    case FilterSuggestions::Kind::string:
        return HighlightedFilterTextField::stringColour();
    case FilterSuggestions::Kind::number:
        return HighlightedFilterTextField::numberColour();
    case FilterSuggestions::Kind::column:
        return HighlightedFilterTextField::columnColour();
    case FilterSuggestions::Kind::keyword:
        return HighlightedFilterTextField::keywordColour();
    }
    Q_UNREACHABLE();
}

}  // namespace

FilterHighlighter::FilterHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

QString FilterHighlighter::textOf(const QTextDocument& document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void FilterHighlighter::setColumnNames(const QStringList& names)
{
    if (names == m_columnNames)
        return;
    m_columnNames = names;
    rehighlight();
}

void FilterHighlighter::setWhereKeywords(const QStringList& keywords)
{
    if (keywords == m_whereKeywords)
        return;
    m_whereKeywords = keywords;
    rehighlight();
}

void FilterHighlighter::highlightBlock(const QString& text)
{
    const QString wholeText = textOf(*document());
    const qsizetype blockStart = currentBlock().position();
    const qsizetype blockEnd = blockStart + text.size();
    for (const FilterSuggestions::ColourRange& range :
         FilterSuggestions::colourRanges(wholeText, m_columnNames, m_whereKeywords)) {
        const qsizetype start = std::max(range.start, blockStart);
        const qsizetype end = std::min(range.start + range.length, blockEnd);
        if (start < end)
            setFormat(int(start - blockStart), int(end - start), colourOf(range.kind));
    }
}

}  // namespace vorn
