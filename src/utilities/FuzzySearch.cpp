#include "FuzzySearch.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <tuple>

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
// The order fits in 16 bits.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}

// Negative, zero or positive as a comes before, with or after b by code
// points; a proper prefix comes first.
int compareByCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointRank(a[i].unicode()) < codePointRank(b[i].unicode()) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QString normalForm(const QString& text)
{
    return isOneUnitPerCharacter(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// A matching item while the matches are ranked. Its order key (the item's
// NFC form) and its offsets live in pools shared by all candidates, so that
// sorting moves small records and reads little memory.
struct Candidate {
    qint64 score;
    quint64 keyStart[2];  // the key's first eight units in code-point order
    qsizetype item;
    qsizetype keyOffset, keyLength;
    qsizetype offsetsStart;
};

Candidate makeCandidate(qint64 score, qsizetype item, qsizetype offsetsStart, const QString& key, std::vector<char16_t>& keys)
{
    Candidate result{score, {}, item, qsizetype(keys.size()), key.size(), offsetsStart};
    for (qsizetype unit = 0; unit < 8; ++unit) {
        const quint64 rank = unit < key.size() ? codePointRank(key[unit].unicode()) : 0;
        result.keyStart[unit / 4] = result.keyStart[unit / 4] << 16 | rank;
    }
    keys.insert(keys.end(), key.utf16(), key.utf16() + key.size());
    return result;
}

// By score, then key, then the items' order. First by score and the start of
// the key, comparing records only; then each run that ties on both by the
// whole key, read while the run is small enough to stay in the cache.
void rank(std::vector<Candidate>& candidates, const std::vector<char16_t>& keys)
{
    const auto precedesByStart = [](const Candidate& a, const Candidate& b) {
        return std::tie(a.score, a.keyStart[0], a.keyStart[1]) < std::tie(b.score, b.keyStart[0], b.keyStart[1]);
    };
    const auto precedesByKey = [&keys](const Candidate& a, const Candidate& b) {
        const QStringView keyA(keys.data() + a.keyOffset, a.keyLength), keyB(keys.data() + b.keyOffset, b.keyLength);
        if (const int order = compareByCodePoints(keyA, keyB))
            return order < 0;
        return a.item < b.item;
    };
    std::sort(candidates.begin(), candidates.end(), precedesByStart);
    for (auto run = candidates.begin(); run != candidates.end();) {
        const auto runEnd = std::upper_bound(run, candidates.end(), *run, precedesByStart);
        std::sort(run, runEnd, precedesByKey);
        run = runEnd;
    }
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

    std::vector<Candidate> candidates;
    std::vector<char16_t> keys;
    std::vector<qint64> offsets;
    const Characters comparedQuery = characters(query, caseSensitive);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype offsetsStart = qsizetype(offsets.size());
        if (const auto score = fuzzyMatch(comparedQuery, characters(items[i], caseSensitive), offsets))
            candidates.push_back(makeCandidate(*score, i, offsetsStart, normalForm(items[i]), keys));
    }
    rank(candidates, keys);

    const qsizetype length = comparedQuery.size();
    matches.reserve(qsizetype(candidates.size()));
    for (const Candidate& candidate : candidates) {
        const auto first = offsets.begin() + candidate.offsetsStart;
        matches.append({items[candidate.item], candidate.score, QList<qint64>(first, first + length)});
    }
    return matches;
}

std::optional<qint64> FuzzySearch::fuzzyMatch(const Characters& query, const Characters& item, std::vector<qint64>& offsets)
{
    const qsizetype length = query.size();
    if (item.size() < length)
        return std::nullopt;
    qsizetype prefix = 0;
    while (prefix < length && item.sameAt(prefix, query, prefix))
        ++prefix;
    if (prefix == length) {
        for (qsizetype i = 0; i < length; ++i)
            offsets.push_back(i);
        return item.text == query.text ? 0 : 1;
    }

    // Greedy and leftmost: the search position only moves forward.
    const size_t start = offsets.size();
    qint64 adjacent = 0;
    qsizetype position = 0;
    for (qsizetype q = 0; q < length; ++q) {
        while (position < item.size() && !item.sameAt(position, query, q))
            ++position;
        if (position == item.size()) {
            offsets.resize(start);
            return std::nullopt;
        }
        if (offsets.size() > start && position == offsets.back() + 1)
            ++adjacent;
        offsets.push_back(position);
        ++position;
    }
    const qint64 first = offsets[start], last = offsets.back();
    return 100 + 10 * first + 2 * (last - first) - 5 * adjacent;
}

}  // namespace vorn
