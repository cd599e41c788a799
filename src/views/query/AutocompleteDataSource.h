#pragma once

#include "views/query/AutocompleteSuggestion.h"
#include "utilities/FuzzySearch.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <array>

namespace vorn {

class DatabaseDriver;

// The words one query tab completes: the dialect's keywords, functions and
// data types, and the connected database's table and column names. The
// window makes it empty; the query tab fills it. Each list is folded for the
// search once, when it is set, so a keystroke only compares.
class AutocompleteDataSource : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maximumSuggestions = 10;

    explicit AutocompleteDataSource(QObject* parent = nullptr);

    const QStringList& keywords() const { return list(SuggestionType::keyword); }
    const QStringList& functions() const { return list(SuggestionType::function); }
    const QStringList& dataTypes() const { return list(SuggestionType::dataType); }
    const QStringList& tables() const { return list(SuggestionType::table); }
    const QStringList& columns() const { return list(SuggestionType::column); }

    // The driver's keyword, function and type lists; all three empty without
    // a driver.
    void updateFromDriver(const DatabaseDriver* driver);
    void updateTables(const QStringList& names);
    void updateColumns(const QStringList& names);

    // The ten best matches of the prefix over all five lists, by fuzzy score;
    // equal scores keep the lists' order (keywords first, columns last) and
    // each list's own ranking. Nothing for an empty prefix.
    QList<AutocompleteSuggestion> getSuggestions(const QString& prefix) const;

private:
    static constexpr size_t typeCount = 5;

    const QStringList& list(SuggestionType type) const { return m_lists[size_t(type)].items(); }
    void setList(SuggestionType type, const QStringList& items);

    std::array<FuzzySearch::PreparedItems, typeCount> m_lists;
};

}  // namespace vorn
