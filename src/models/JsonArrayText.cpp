#include "JsonArrayText.h"

namespace vorn {

namespace {
bool isWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

qsizetype skipWhiteSpace(const QString& text, qsizetype i)
{
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    return i;
}

// The length of text[start, end) without the white space at its end.
qsizetype lengthWithoutTrailingSpace(const QString& text, qsizetype start, qsizetype end)
{
    while (end > start && isWhiteSpace(text[end - 1]))
        --end;
    return end - start;
}

// The index of the quote that closes the string opened at `open`, or -1.
qsizetype stringEnd(const QString& text, qsizetype open)
{
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i;
    }
    return -1;
}

struct ElementScan {
    qsizetype end;  // the "," or "]" after the element, or the end of the text
    bool isOneValue;
    bool isCutOff;
};

// Reads one element from `start` to the comma or bracket that ends it at the
// array's own level. Counts the values begun at that level, so "1 2" or a
// stray "}" is no single value; a closer of the wrong kind still closes.
ElementScan scanElement(const QString& text, qsizetype start)
{
    QString closers;
    int values = 0;
    bool isMalformed = false;
    bool inScalar = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool atTop = closers.isEmpty();
        if (c == u'"') {
            const qsizetype close = stringEnd(text, i);
            if (close < 0)
                return {text.size(), false, true};
            values += atTop ? 1 : 0;
            inScalar = false;
            i = close;
        } else if (c == u'{' || c == u'[') {
            values += atTop ? 1 : 0;
            closers.append(c == u'{' ? u'}' : u']');
            inScalar = false;
        } else if (c == u'}' || c == u']') {
            if (atTop && c == u']')
                return {i, values == 1 && !isMalformed, false};
            if (atTop || closers.back() != c)
                isMalformed = true;
            if (!atTop)
                closers.chop(1);
            inScalar = false;
        } else if (atTop && c == u',') {
            return {i, values == 1 && !isMalformed, false};
        } else if (isWhiteSpace(c)) {
            inScalar = false;
        } else if (atTop && !inScalar) {
            ++values;
            inScalar = true;
        }
    }
    if (!closers.isEmpty())
        return {text.size(), false, true};
    return {text.size(), values == 1 && !isMalformed, false};
}
}  // namespace

JsonArrayText JsonArrayText::split(const QString& text)
{
    JsonArrayText array;
    qsizetype i = skipWhiteSpace(text, 0);
    if (i == text.size() || text[i] != u'[')
        return array;
    array.isArray = true;
    ++i;
    while (true) {
        i = skipWhiteSpace(text, i);
        if (i == text.size())
            return array;
        if (text[i] == u',') {  // an empty element holds nothing to keep
            ++i;
            continue;
        }
        if (text[i] == u']')
            break;
        const ElementScan scan = scanElement(text, i);
        if (scan.isCutOff) {
            array.cutOffTail = text.mid(i);
            return array;
        }
        array.elements.append({text.mid(i, lengthWithoutTrailingSpace(text, i, scan.end)), scan.isOneValue});
        i = scan.end;
        if (i == text.size())
            return array;
        if (text[i] == u']')
            break;
        ++i;
    }
    array.isClosed = true;
    const qsizetype rest = skipWhiteSpace(text, i + 1);
    array.trailingText = text.mid(rest, lengthWithoutTrailingSpace(text, rest, text.size()));
    return array;
}

}  // namespace vorn
