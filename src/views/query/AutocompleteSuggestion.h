#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// The lists a suggestion comes from, in the order they are searched.
enum class SuggestionType { keyword,
                            function,
                            dataType,
                            table,
                            column };

// One row of the completion popup: what is inserted, where it came from and,
// for functions, what the list shows instead ("COUNT()"). Every suggestion
// has an id of its own; two suggestions are the same only by id.
struct AutocompleteSuggestion {
    QUuid id = QUuid::createUuid();
    QString text;
    SuggestionType type = SuggestionType::keyword;
    std::optional<QString> displayText;

    QString shownText() const { return displayText.value_or(text); }
    bool operator==(const AutocompleteSuggestion& other) const { return id == other.id; }
};

}  // namespace vorn
