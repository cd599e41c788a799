#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn {

// Ranks strings against a short typed query: an item equal to the query
// scores 0, one that begins with it 1, and one that holds the query's
// characters in order is scored by how early and how tightly they occur.
// Characters are user-perceived characters compared by canonical
// equivalence (NFC); case-insensitive search folds both sides with the
// Unicode full lowercase mapping, independent of the locale.
class FuzzySearch {
private:
    // A compared text as characters: its NFC form and where each character
    // starts (no table when every code unit is a character of its own).
    struct Characters {
        QString text;
        QList<qsizetype> starts;

        qsizetype size() const;
        bool sameAt(qsizetype index, const Characters& other, qsizetype otherIndex) const;
        QStringView at(qsizetype index) const;
    };

public:
    struct Match {
        QString item;  // as the caller passed it
        qint64 score = 0;  // lower ranks first
        QList<qint64> matchedIndices;  // character offsets in the compared (folded) item

        const QString& id() const { return item; }
        bool operator==(const Match&) const = default;
    };

    // Items searched again and again, as on every keystroke in a search
    // field: each item's compared form and order key are made once, here.
    class PreparedItems {
    public:
        PreparedItems() = default;
        PreparedItems(QStringList items, bool caseSensitive);

        const QStringList& items() const { return m_items; }

    private:
        friend class FuzzySearch;
        QStringList m_items;
        bool m_caseSensitive = false;
        std::vector<Characters> m_compared;
        std::vector<QString> m_keys;  // NFC forms: the order on equal scores
    };

    FuzzySearch() = delete;

    // One match per matching item, by score, then by item (code points of
    // its NFC form, so "Users" before "user"), then in the items' order. An
    // empty query returns every item, in order, with score 0 and no offsets.
    static QList<Match> search(const QString& query, const QStringList& items, bool caseSensitive);
    // The same search over prepared items, with their case sensitivity.
    static QList<Match> search(const QString& query, const PreparedItems& items);
    // The first limit matches of that search, found without ranking the rest:
    // for a list that shows only its best rows.
    static QList<Match> search(const QString& query, const PreparedItems& items, qsizetype limit);

private:
    static Characters characters(const QString& text, bool caseSensitive);
    // The ranked matches of items; compared(index) gives an item's compared
    // form, keptKey(index) its order key where one is kept (else null: the
    // key is made from the item).
    template <class Compared, class KeptKey>
    static QList<Match> rankedMatches(const Characters& query, const QStringList& items, Compared compared,
                                      KeptKey keptKey);
    // The item's score against the query, its matched offsets appended to
    // offsets; none (and offsets as they were) when it does not match.
    static std::optional<qint64> fuzzyMatch(const Characters& query, const Characters& item, std::vector<qint64>& offsets);
};

}  // namespace vorn
