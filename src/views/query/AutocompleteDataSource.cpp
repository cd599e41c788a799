/*
 * Ranks completions for a prefix over five word lists. The update methods each replace whole
 * lists, prepared for searching, and getSuggestions searches them all, merges the matches by score
 * and cuts the result. A SuggestionType value doubles as the index of its list, so the order of
 * the enum is also the order of equal scores.
 */
#include "views/query/AutocompleteDataSource.h"

#include "database/DatabaseDriver.h"

#include <algorithm>

namespace vorn {

AutocompleteDataSource::AutocompleteDataSource(QObject* parent)
    : QObject(parent)
{
}

void AutocompleteDataSource::setList(SuggestionType type, const QStringList& items)
{
    // The index is not checked: a new SuggestionType needs a larger typeCount, or this writes past
    // the array.
    m_lists[size_t(type)] = FuzzySearch::PreparedItems(items, false);
}

// Without a driver the three dialect lists are emptied; tables and columns stay as they are.
void AutocompleteDataSource::updateFromDriver(const DatabaseDriver* driver)
{
    setList(SuggestionType::keyword, driver ? driver->getSQLKeywords() : QStringList());
    setList(SuggestionType::function, driver ? driver->getSQLFunctions() : QStringList());
    setList(SuggestionType::dataType, driver ? driver->getDataTypes() : QStringList());
}

void AutocompleteDataSource::updateTables(const QStringList& names)
{
    setList(SuggestionType::table, names);
}

void AutocompleteDataSource::updateColumns(const QStringList& names)
{
    setList(SuggestionType::column, names);
}

QList<AutocompleteSuggestion> AutocompleteDataSource::getSuggestions(const QString& prefix) const
{
    if (prefix.isEmpty())
        return {};
    struct Ranked {
        qint64 score;
        SuggestionType type;
        QString item;
    };
    // Each list's matches come ranked, so the overall best ten hold at most
    // ten of any one list; a stable sort of those keeps the lists' order on
    // equal scores.
    std::vector<Ranked> ranked;
    for (size_t index = 0; index < typeCount; ++index) {
        for (const FuzzySearch::Match& match : FuzzySearch::search(prefix, m_lists[index], maximumSuggestions))
            ranked.push_back({match.score, SuggestionType(index), match.item});
    }
    // Lower scores are better. A keyword and a column that both score 3 stay in that order because
    // keywords were added first; std::sort would not guarantee it.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& left, const Ranked& right) { return left.score < right.score; });

    QList<AutocompleteSuggestion> suggestions;
    for (const Ranked& entry : ranked) {
        // Five lists of up to ten matches can leave 50 entries here.
        if (suggestions.size() == maximumSuggestions)
            break;
        AutocompleteSuggestion suggestion;
        suggestion.text = entry.item;
        suggestion.type = entry.type;
        if (entry.type == SuggestionType::function)
            suggestion.displayText = entry.item + QStringLiteral("()");
        suggestions.append(suggestion);
    }
    return suggestions;
}

}  // namespace vorn
