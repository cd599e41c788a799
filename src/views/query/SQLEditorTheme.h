#pragma once

#include "sql/SqlSyntaxScanner.h"

#include <QColor>

namespace vorn {

// The SQL editor's nine colours. The query tab always uses the dark theme;
// the change preview follows the window's appearance.
struct SQLEditorTheme {
    QColor background;
    QColor text;
    QColor keyword;
    QColor string;
    QColor number;
    QColor comment;
    QColor function;
    QColor operatorColor;
    QColor cursor;

    static const SQLEditorTheme& dark();
    static const SQLEditorTheme& light();

    // The colour of a kind of text the scanner marks.
    QColor colour(SqlSyntaxScanner::Kind kind) const;

    bool operator==(const SQLEditorTheme&) const = default;
};

}  // namespace vorn
