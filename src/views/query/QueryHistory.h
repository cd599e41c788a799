#pragma once

#include <QStringList>

namespace vorn {

// A query tab's history of statements that succeeded, bounded so that a
// tab running scripts for days keeps its memory in check.
class QueryHistory {
public:
    static constexpr qsizetype maximumEntries = 1000;
    static constexpr qsizetype maximumCharacters = 50'000'000;
    static constexpr qsizetype maximumStatementLength = 1'000'000;

    // The history with the statement appended last, the oldest dropped
    // beyond the bounds; a statement beyond maximumStatementLength is kept
    // as its start and " … (N more characters)".
    static void append(QStringList& history, const QString& statement);
};

}  // namespace vorn
