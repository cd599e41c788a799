#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <optional>

class QPainter;
class QPalette;
class QRect;

namespace vorn {

class AppSettings;

// One entry of the query log as a row: its texts, its height at a width and
// its painting. Header (time stamp, duration), the whole statement wrapped,
// and for a failed entry the error line; 12 pixels of padding, 8 between
// lines and a divider along the bottom edge.
class QueryLogEntryRow {
public:
    struct Fonts {
        QFont header;
        QFont statement;
        QFont error;
        // The statement's font has one width for every character, so its
        // lines are broken by counting (not laying out) characters.
        bool fixedPitchStatement = false;

        static Fonts from(const AppSettings& settings);
    };

    static constexpr int padding = 12;
    static constexpr int lineSpacing = 8;
    static constexpr int errorExtraSpace = 2;
    static constexpr int errorSymbolSpacing = 4;

    QueryLogEntryRow(QDateTime timestamp, QString query, std::optional<double> executionTime,
                     std::optional<QString> error);

    QString timestampText() const;
    std::optional<QString> durationText() const;
    const QString& query() const { return m_query; }
    const std::optional<QString>& error() const { return m_error; }
    bool failed() const { return m_error.has_value(); }

    int height(int width, const Fonts& fonts) const;
    void paint(QPainter& painter, const QRect& rect, const Fonts& fonts, const QPalette& palette,
               bool selected) const;

    // What the clipboard gets for the row: the header line, the statement and
    // the error.
    QString plainText() const;

    // The red of failed entries, before it is made readable on a background.
    static QColor red(const QPalette& palette);

    // What a row paints in: its fill, the header's secondary text, the
    // statement, and the error line's red, each readable on the fill.
    struct Colors {
        QColor background;
        QColor secondary;
        QColor statement;
        QColor error;
    };
    static Colors colors(const QPalette& palette, bool failed, bool selected);

private:
    QDateTime m_timestamp;
    QString m_query;
    std::optional<double> m_executionTime;
    std::optional<QString> m_error;
};

}  // namespace vorn
