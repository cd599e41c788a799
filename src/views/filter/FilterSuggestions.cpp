#include "views/filter/FilterSuggestions.h"

#include <QRegularExpression>

#include <optional>

namespace vorn {

namespace {

const QStringList& wordSeparators()
{
    static const QStringList separators = {">=", "<=", "!=", "<>", "=", ">", "<", " "};
    return separators;
}

const QRegularExpression& singleQuotedString()
{
    static const QRegularExpression pattern(QStringLiteral("'(?:[^']|'')*'"));
    return pattern;
}

const QRegularExpression& doubleQuotedName()
{
    static const QRegularExpression pattern(QStringLiteral("\"[^\"]*\""));
    return pattern;
}

const QRegularExpression& number()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?<![a-zA-Z_])\b-?\d+\.?\d*\b(?![a-zA-Z_]))"));
    return pattern;
}

// The code point that ends just before position, or the one that starts at
// it, so that letters outside the basic plane count as letters too.
char32_t codePointBefore(const QString& text, qsizetype position)
{
    const QChar last = text.at(position - 1);
    if (last.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(position - 2), last);
    return last.unicode();
}

char32_t codePointAt(const QString& text, qsizetype position)
{
    const QChar first = text.at(position);
    if (first.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(position + 1));
    return first.unicode();
}

bool standsAlone(const QString& text, qsizetype start, qsizetype end)
{
    const bool before = start == 0 || !QChar::isLetter(codePointBefore(text, start));
    const bool after = end == text.size() || !QChar::isLetter(codePointAt(text, end));
    return before && after;
}

// One kind per UTF-16 unit; later paints overwrite earlier ones.
using KindMap = QList<std::optional<FilterSuggestions::Kind>>;

void paint(KindMap& kinds, qsizetype start, qsizetype length, FilterSuggestions::Kind kind)
{
    for (qsizetype i = start; i < start + length; ++i)
        kinds[i] = kind;
}

void paintMatches(KindMap& kinds, const QString& text, const QRegularExpression& pattern, FilterSuggestions::Kind kind)
{
    if (!pattern.isValid())
        return;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        paint(kinds, match.capturedStart(), match.capturedLength(), kind);
    }
}

void paintWords(KindMap& kinds, const QString& text, const QStringList& words, Qt::CaseSensitivity sensitivity,
                FilterSuggestions::Kind kind)
{
    for (const QString& word : words) {
        // An empty word would be found at the same place for ever.
        if (word.isEmpty())
            continue;
        qsizetype from = 0;
        for (qsizetype found = text.indexOf(word, from, sensitivity); found >= 0;
             found = text.indexOf(word, from, sensitivity)) {
            from = found + word.size();
            if (standsAlone(text, found, from))
                paint(kinds, found, word.size(), kind);
        }
    }
}

QList<FilterSuggestions::ColourRange> rangesOf(const KindMap& kinds)
{
    QList<FilterSuggestions::ColourRange> ranges;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (!kinds[i])
            continue;
        if (!ranges.isEmpty() && ranges.last().kind == *kinds[i] && ranges.last().start + ranges.last().length == i)
            ++ranges.last().length;
        else
            ranges.append({i, 1, *kinds[i]});
    }
    return ranges;
}

}  // namespace

qsizetype FilterSuggestions::currentWordStart(const QString& text)
{
    qsizetype start = 0;
    for (const QString& separator : wordSeparators()) {
        const qsizetype found = text.lastIndexOf(separator);
        if (found >= 0)
            start = std::max(start, found + separator.size());
    }
    return start;
}

QString FilterSuggestions::currentWord(const QString& text)
{
    return text.mid(currentWordStart(text));
}

QStringList FilterSuggestions::suggestions(const QString& text, const QStringList& columnNames,
                                           const QStringList& keywords)
{
    const QString word = currentWord(text).toLower();
    if (word.isEmpty())
        return {};
    QStringList columnMatches;
    QStringList lowercasedColumnMatches;
    for (const QString& name : columnNames) {
        const QString lowercased = name.toLower();
        if (lowercased.startsWith(word)) {
            columnMatches.append(name);
            lowercasedColumnMatches.append(lowercased);
        }
    }
    QStringList keywordMatches;
    for (const QString& keyword : keywords) {
        const QString lowercased = keyword.toLower();
        if (lowercased.startsWith(word) && !lowercasedColumnMatches.contains(lowercased))
            keywordMatches.append(keyword);
    }
    return columnMatches + keywordMatches;
}

QString FilterSuggestions::applyCompletion(const QString& text, const QString& completion)
{
    return text.left(currentWordStart(text)) + completion;
}

QList<FilterSuggestions::ColourRange> FilterSuggestions::colourRanges(const QString& text,
                                                                      const QStringList& columnNames,
                                                                      const QStringList& keywords)
{
    KindMap kinds(text.size());
    paintMatches(kinds, text, singleQuotedString(), Kind::string);
    paintMatches(kinds, text, doubleQuotedName(), Kind::string);
    paintMatches(kinds, text, number(), Kind::number);
    paintWords(kinds, text, columnNames, Qt::CaseSensitive, Kind::column);
    paintWords(kinds, text, keywords, Qt::CaseInsensitive, Kind::keyword);
    return rangesOf(kinds);
}

}  // namespace vorn
