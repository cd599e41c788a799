#pragma once

#include "sql/QueryLimit.h"
#include "sql/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// What Run sends: the statements chosen from the editor's text, selection
// and caret, each with the tab's default row limit, and the trace lines
// that say how they were chosen (lengths, never statement text).
struct QueryRun {
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    QStringList statements;
    QStringList traceLines;

    // selection: the selected range (possibly empty), none when the editor
    // reports none; caret: likewise. Offsets are UTF-16 code units.
    static QueryRun choose(const QString& queryText, std::optional<Range> selection, std::optional<qsizetype> caret,
                           QueryLimit limit, std::optional<SqlDialect> dialect);
};

}  // namespace vorn
