#include "GraphemeClusters.h"

#include <QTextBoundaryFinder>

namespace vorn {

namespace {

constexpr qsizetype contextUnits = 4;

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

}  // namespace

bool GraphemeClusters::isBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    const QChar before = text[position - 1], after = text[position];
    if (before == u'\r' && after == u'\n')
        return false;
    if (isAscii(before) && isAscii(after))
        return true;

    qsizetype windowStart = std::max<qsizetype>(0, position - contextUnits);
    qsizetype windowEnd = std::min(text.size(), position + contextUnits);
    if (windowStart > 0 && text[windowStart].isLowSurrogate())
        --windowStart;
    if (windowEnd < text.size() && text[windowEnd].isLowSurrogate())
        ++windowEnd;
    const QStringView window = text.sliced(windowStart, windowEnd - windowStart);
    unsigned char buffer[4 * contextUnits + 8];
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window.data(), window.size(), buffer, sizeof buffer);
    finder.setPosition(position - windowStart);
    return finder.isAtBoundary();
}

qsizetype GraphemeClusters::nextBoundary(QStringView text, qsizetype position)
{
    qsizetype next = position + 1;
    while (next < text.size() && !isBoundary(text, next))
        ++next;
    return std::min(next, text.size());
}

qsizetype GraphemeClusters::previousBoundary(QStringView text, qsizetype position)
{
    qsizetype previous = position - 1;
    while (previous > 0 && !isBoundary(text, previous))
        --previous;
    return std::max<qsizetype>(previous, 0);
}

bool GraphemeClusters::isWhiteSpace(QStringView text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i) {
        if (!text[i].isSpace())
            return false;
    }
    return start < end;
}

std::pair<qsizetype, qsizetype> GraphemeClusters::trimmed(QStringView text, qsizetype start, qsizetype end)
{
    while (start < end) {
        const qsizetype next = std::min(nextBoundary(text, start), end);
        if (!isWhiteSpace(text, start, next))
            break;
        start = next;
    }
    while (end > start) {
        const qsizetype previous = std::max(previousBoundary(text, end), start);
        if (!isWhiteSpace(text, previous, end))
            break;
        end = previous;
    }
    return {start, end};
}

}  // namespace vorn
