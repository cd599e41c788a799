#include "FuzzySearch.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <numeric>

namespace vorn {

namespace {

// ASCII text without a CR LF pair has one character per code unit, and is
// already in NFC.
bool isOneUnitPerCharacter(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] >= 0x80 || (units[i] == u'\r' && i + 1 < text.size() && units[i + 1] == u'\n'))
            return false;
    }
    return true;
}

// UTF-16 units in code-point order: surrogates (beyond U+FFFF) after U+E000–U+FFFF.
char32_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char32_t(unit) + 0x2000;
    if (unit >= 0xE000)
        return char32_t(unit) - 0x800;
    return unit;
}

bool precedesByCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointRank(a[i].unicode()) < codePointRank(b[i].unicode());
    }
    return a.size() < b.size();
}

QString normalForm(const QString& text)
{
    return isOneUnitPerCharacter(text) ? text : text.normalized(QString::NormalizationForm_C);
}

}  // namespace

qsizetype FuzzySearch::Characters::size() const
{
    return starts.isEmpty() ? text.size() : starts.size() - 1;
}

QStringView FuzzySearch::Characters::at(qsizetype index) const
{
    if (starts.isEmpty())
        return QStringView(text).sliced(index, 1);
    return QStringView(text).sliced(starts[index], starts[index + 1] - starts[index]);
}

bool FuzzySearch::Characters::sameAt(qsizetype index, const Characters& other, qsizetype otherIndex) const
{
    if (starts.isEmpty() && other.starts.isEmpty())
        return text[index] == other.text[otherIndex];
    return at(index) == other.at(otherIndex);
}

FuzzySearch::Characters FuzzySearch::characters(const QString& text, bool caseSensitive)
{
    const QString folded = caseSensitive ? text : text.toLower();
    if (isOneUnitPerCharacter(folded))
        return {folded, {}};
    Characters result{folded.normalized(QString::NormalizationForm_C), {0}};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, result.text);
    while (finder.toNextBoundary() >= 0)
        result.starts.append(finder.position());
    return result;
}

QList<FuzzySearch::Match> FuzzySearch::search(const QString& query, const QStringList& items, bool caseSensitive)
{
    QList<Match> matches;
    if (query.isEmpty()) {
        for (const QString& item : items)
            matches.append({item, 0, {}});
        return matches;
    }

    struct Ranked {
        Match match;
        QString orderKey;
    };
    std::vector<Ranked> ranked;
    const Characters comparedQuery = characters(query, caseSensitive);
    for (const QString& item : items) {
        if (std::optional<Match> match = fuzzyMatch(comparedQuery, characters(item, caseSensitive), item))
            ranked.push_back({std::move(*match), normalForm(item)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.match.score != b.match.score)
            return a.match.score < b.match.score;
        return precedesByCodePoints(a.orderKey, b.orderKey);
    });
    matches.reserve(qsizetype(ranked.size()));
    for (Ranked& entry : ranked)
        matches.append(std::move(entry.match));
    return matches;
}

std::optional<FuzzySearch::Match> FuzzySearch::fuzzyMatch(const Characters& query, const Characters& item,
                                                         const QString& originalItem)
{
    const qsizetype length = query.size();
    if (item.size() < length)
        return std::nullopt;
    QList<qint64> offsets(length);
    std::iota(offsets.begin(), offsets.end(), 0);
    if (item.text == query.text)
        return Match{originalItem, 0, offsets};
    qsizetype prefix = 0;
    while (prefix < length && item.sameAt(prefix, query, prefix))
        ++prefix;
    if (prefix == length)
        return Match{originalItem, 1, offsets};

    // Greedy and leftmost: the search position only moves forward.
    qint64 adjacent = 0;
    qsizetype position = 0;
    for (qsizetype q = 0; q < length; ++q) {
        while (position < item.size() && !item.sameAt(position, query, q))
            ++position;
        if (position == item.size())
            return std::nullopt;
        offsets[q] = position;
        if (q > 0 && offsets[q] == offsets[q - 1] + 1)
            ++adjacent;
        ++position;
    }
    const qint64 first = offsets.first(), last = offsets.last();
    return Match{originalItem, 100 + 10 * first + 2 * (last - first) - 5 * adjacent, offsets};
}

}  // namespace vorn
