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
public:
    struct Match {
        QString item;                  // as the caller passed it
        qint64 score = 0;              // lower ranks first
        QList<qint64> matchedIndices;  // character offsets in the compared (folded) item

        const QString& id() const { return item; }
        bool operator==(const Match&) const = default;
    };

    FuzzySearch() = delete;

    // One match per matching item, by score, then by item (code points of
    // its NFC form, so "Users" before "user"), then in the items' order. An
    // empty query returns every item, in order, with score 0 and no offsets.
    static QList<Match> search(const QString& query, const QStringList& items, bool caseSensitive);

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

    static Characters characters(const QString& text, bool caseSensitive);
    // The item's score against the query, its matched offsets appended to
    // offsets; none (and offsets as they were) when it does not match.
    static std::optional<qint64> fuzzyMatch(const Characters& query, const Characters& item, std::vector<qint64>& offsets);
};

}  // namespace vorn
