#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>

namespace vorn {

// Colours the filter field's text with the filter bar's rules. The rules
// look at the whole text at once, so each line takes its slice of the whole
// text's colours; Qt keeps these formats out of the undo history.
class FilterHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit FilterHighlighter(QTextDocument* document);

    // The document's text with line breaks as "\n" and every other
    // character as typed (no-break spaces stay).
    static QString textOf(const QTextDocument& document);

    void setColumnNames(const QStringList& names);
    void setWhereKeywords(const QStringList& keywords);

protected:
    void highlightBlock(const QString& text) override;

private:
    QStringList m_columnNames;
    QStringList m_whereKeywords;
};

}  // namespace vorn
