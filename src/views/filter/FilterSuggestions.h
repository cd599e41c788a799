#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

// The text rules of the WHERE filter bar: the word being typed, the
// completions offered for it, and the colours of the condition text. All of
// them are pure and work on UTF-16 positions of the text.
class FilterSuggestions {
public:
    // What a stretch of the filter text is coloured as.
    enum class Kind { string,
                      number,
                      column,
                      keyword };

    struct ColourRange {
        qsizetype start = 0;
        qsizetype length = 0;
        Kind kind = Kind::string;

        bool operator==(const ColourRange&) const = default;
    };

    // The current word always runs to the end of the text, wherever the caret
    // is: it starts after the separator occurrence that ends furthest right.
    static qsizetype currentWordStart(const QString& text);
    static QString currentWord(const QString& text);

    // Column names, then keywords, whose lowercased text begins with the
    // lowercased current word; a keyword already offered as a column is left
    // out. Empty when the text is empty or ends with a separator.
    static QStringList suggestions(const QString& text, const QStringList& columnNames, const QStringList& keywords);

    // The text with its current word replaced by the completion.
    static QString applyCompletion(const QString& text, const QString& completion);

    // Non-overlapping ranges in text order; the rest is plain text. Later
    // rules win over earlier ones on the same characters: strings, numbers,
    // column names (exact case), keywords (any case). Names and keywords only
    // count where no letter touches them on either side.
    static QList<ColourRange> colourRanges(const QString& text, const QStringList& columnNames,
                                           const QStringList& keywords);
};

}  // namespace vorn
