/*
 * Holds the two fixed palettes and maps the scanner's kinds of text to their colours. Each palette
 * is built on first use and returned by reference, so callers can keep the reference for the
 * program's lifetime.
 */
#include "SQLEditorTheme.h"

namespace vorn {

namespace {

// Channels run from 0 to 1: 0.6, 0.2, 0.8 is 153, 51, 204 in bytes.
QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

}  // namespace

const SQLEditorTheme& SQLEditorTheme::dark()
{
    static const SQLEditorTheme theme{
        .background = QColor(Qt::transparent),
        .text = rgb(0.9, 0.9, 0.9),
        .keyword = rgb(0.8, 0.4, 0.9),
        .string = rgb(0.5, 0.8, 0.5),
        .number = rgb(0.9, 0.7, 0.4),
        .comment = rgb(0.5, 0.5, 0.5),
        .function = rgb(0.4, 0.7, 0.9),
        .operatorColor = rgb(0.9, 0.6, 0.4),
        .cursor = QColor(Qt::white),
    };
    return theme;
}

const SQLEditorTheme& SQLEditorTheme::light()
{
    static const SQLEditorTheme theme{
        .background = QColor(Qt::transparent),
        .text = QColor(Qt::black),
        .keyword = rgb(0.6, 0.2, 0.8),
        .string = rgb(0.2, 0.6, 0.2),
        .number = rgb(0.8, 0.4, 0.1),
        .comment = rgb(0.4, 0.4, 0.4),
        .function = rgb(0.1, 0.4, 0.8),
        .operatorColor = rgb(0.8, 0.3, 0.1),
        .cursor = QColor(Qt::black),
    };
    return theme;
}

QColor SQLEditorTheme::colour(SqlSyntaxScanner::Kind kind) const
{
    using Kind = SqlSyntaxScanner::Kind;
    switch (kind) {
    case Kind::keyword:
        return keyword;
    case Kind::function:
        return function;
    case Kind::string:
        return string;
    case Kind::number:
        return number;
    case Kind::comment:
        return comment;
    case Kind::operatorCharacter:
        return operatorColor;
    }
    // A kind without a case of its own falls back to the plain text colour.
    return text;
}

}  // namespace vorn
