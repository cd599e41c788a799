#include "FuzzySearch.h"

#include "CodePointOrder.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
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

QString normalForm(const QString& text)
{
    return isOneUnitPerCharacter(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// A matching item while the matches are ranked: a small record of its score,
// the start of its order key (the item's NFC form), its index among the items
// and its number among the matches, which places its matched offsets in one
// shared list (a query's length each). Keys that are not kept with the items
// wait apart, by ownKey.
constexpr qsizetype keyStartWords = 6;  // 24 units: the whole key of most names

struct Candidate {
    qint64 score;
    std::array<quint64, keyStartWords> keyStart;  // the key's first units in code-point order, 4 a word
    qsizetype index;
    qint32 match;
    qint32 ownKey;  // into the keys made for the ranking; -1: the key is kept with the items
};

Candidate makeCandidate(qint64 score, qsizetype index, QStringView key, qint32 match = 0, qint32 ownKey = -1)
{
    Candidate candidate{score, {}, index, match, ownKey};
    for (qsizetype unit = 0; unit < 4 * keyStartWords; ++unit) {
        const quint64 rank = unit < key.size() ? codePointRank(key[unit].unicode()) : 0;
        candidate.keyStart[size_t(unit / 4)] = candidate.keyStart[size_t(unit / 4)] << 16 | rank;
    }
    return candidate;
}

// By score, then key, then the items' order; the whole key is compared only
// where score and key start tie. keyOf(candidate) gives a candidate's key.
template <class KeyOf>
auto rankOrder(KeyOf keyOf)
{
    return [keyOf](const Candidate& a, const Candidate& b) {
        if (std::tie(a.score, a.keyStart) != std::tie(b.score, b.keyStart))
            return std::tie(a.score, a.keyStart) < std::tie(b.score, b.keyStart);
        if (const int order = compareByCodePoints(keyOf(a), keyOf(b)))
            return order < 0;
        return a.index < b.index;
    };
}

// The rules of a match over characters compared by same(item offset, query
// offset): equal, prefix, then greedy and leftmost subsequence.
template <class Same>
std::optional<qint64> matchCharacters(qsizetype queryLength, qsizetype itemLength, bool equal,
                                      std::vector<qint64>& offsets, Same same)
{
    qsizetype prefix = 0;
    while (prefix < queryLength && same(prefix, prefix))
        ++prefix;
    if (prefix == queryLength) {
        for (qsizetype i = 0; i < queryLength; ++i)
            offsets.push_back(i);
        return equal ? 0 : 1;
    }

    // The search position only moves forward.
    const size_t start = offsets.size();
    qint64 adjacent = 0;
    qsizetype position = 0;
    for (qsizetype q = 0; q < queryLength; ++q) {
        while (position < itemLength && !same(position, q))
            ++position;
        if (position == itemLength) {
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

FuzzySearch::PreparedItems::PreparedItems(QStringList items, bool caseSensitive)
    : m_items(std::move(items)), m_caseSensitive(caseSensitive)
{
    m_compared.reserve(size_t(m_items.size()));
    m_keys.reserve(size_t(m_items.size()));
    for (const QString& item : std::as_const(m_items)) {
        m_compared.push_back(characters(item, caseSensitive));
        m_keys.push_back(normalForm(item));
    }
}

QList<FuzzySearch::Match> FuzzySearch::search(const QString& query, const QStringList& items, bool caseSensitive)
{
    if (query.isEmpty()) {
        QList<Match> matches;
        for (const QString& item : items)
            matches.append({item, 0, {}});
        return matches;
    }
    // Each item is folded in turn; a key of its own is made only for a
    // matching item that NFC changes.
    return rankedMatches(
        characters(query, caseSensitive), items,
        [&](qsizetype index) { return characters(items[index], caseSensitive); },
        [&](qsizetype index) -> const QString* {
            return isOneUnitPerCharacter(items[index]) ? &items[index] : nullptr;
        });
}

QList<FuzzySearch::Match> FuzzySearch::search(const QString& query, const PreparedItems& items)
{
    if (query.isEmpty())
        return search(query, items.m_items, items.m_caseSensitive);
    return rankedMatches(
        characters(query, items.m_caseSensitive), items.m_items,
        [&](qsizetype index) -> const Characters& { return items.m_compared[size_t(index)]; },
        [&](qsizetype index) -> const QString* { return &items.m_keys[size_t(index)]; });
}

QList<FuzzySearch::Match> FuzzySearch::search(const QString& query, const PreparedItems& items, qsizetype limit)
{
    if (query.isEmpty())
        return search(query, items.m_items.first(std::min(limit, items.m_items.size())), items.m_caseSensitive);
    const Characters folded = characters(query, items.m_caseSensitive);
    // Candidates by item index, only the best limit of them ordered; the
    // matched offsets are found again for those alone.
    std::vector<Candidate> candidates;
    std::vector<qint64> offsets;
    for (qsizetype index = 0; index < items.m_items.size(); ++index) {
        offsets.clear();
        if (const auto score = fuzzyMatch(folded, items.m_compared[size_t(index)], offsets))
            candidates.push_back(makeCandidate(*score, index, items.m_keys[size_t(index)]));
    }
    const auto precedes =
        rankOrder([&items](const Candidate& candidate) -> QStringView { return items.m_keys[size_t(candidate.index)]; });
    const auto kept = candidates.begin() + std::min(qsizetype(candidates.size()), std::max<qsizetype>(limit, 0));
    std::partial_sort(candidates.begin(), kept, candidates.end(), precedes);

    QList<Match> matches;
    for (auto candidate = candidates.begin(); candidate != kept; ++candidate) {
        offsets.clear();
        fuzzyMatch(folded, items.m_compared[size_t(candidate->index)], offsets);
        matches.append({items.m_items[candidate->index], candidate->score, QList<qint64>(offsets.begin(), offsets.end())});
    }
    return matches;
}

template <class Compared, class KeptKey>
QList<FuzzySearch::Match> FuzzySearch::rankedMatches(const Characters& query, const QStringList& items,
                                                     Compared compared, KeptKey keptKey)
{
    std::vector<Candidate> candidates;
    std::vector<QString> ownKeys;
    std::vector<qint64> offsets;  // a query's length for each candidate, in the order they matched
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (const auto score = fuzzyMatch(query, compared(index), offsets)) {
            const auto match = qint32(candidates.size());
            if (const QString* key = keptKey(index)) {
                candidates.push_back(makeCandidate(*score, index, *key, match));
            } else {
                ownKeys.push_back(normalForm(items[index]));
                candidates.push_back(makeCandidate(*score, index, ownKeys.back(), match, qint32(ownKeys.size() - 1)));
            }
        }
    }
    std::sort(candidates.begin(), candidates.end(), rankOrder([&](const Candidate& candidate) -> QStringView {
                  return candidate.ownKey < 0 ? *keptKey(candidate.index) : ownKeys[size_t(candidate.ownKey)];
              }));

    const qsizetype length = query.size();
    QList<Match> matches;
    matches.reserve(qsizetype(candidates.size()));
    for (const Candidate& candidate : candidates) {
        const auto first = offsets.begin() + qsizetype(candidate.match) * length;
        matches.append({items[candidate.index], candidate.score, QList<qint64>(first, first + length)});
    }
    return matches;
}

std::optional<qint64> FuzzySearch::fuzzyMatch(const Characters& query, const Characters& item, std::vector<qint64>& offsets)
{
    if (item.size() < query.size())
        return std::nullopt;
    const bool equal = item.text == query.text;
    if (query.starts.isEmpty() && item.starts.isEmpty()) {
        // One code unit per character on both sides: compare units.
        const char16_t* queryUnits = reinterpret_cast<const char16_t*>(query.text.constData());
        const char16_t* itemUnits = reinterpret_cast<const char16_t*>(item.text.constData());
        return matchCharacters(query.size(), item.size(), equal, offsets,
                               [=](qsizetype i, qsizetype q) { return itemUnits[i] == queryUnits[q]; });
    }
    return matchCharacters(query.size(), item.size(), equal, offsets,
                           [&](qsizetype i, qsizetype q) { return item.sameAt(i, query, q); });
}

}  // namespace vorn
