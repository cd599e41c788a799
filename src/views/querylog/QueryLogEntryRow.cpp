/*
 * Measures and paints one log entry, wrapping text in one of two ways: by counting columns for a
 * fixed-pitch statement font, and through QTextLayout for other statement fonts and the error
 * text. height() and paint() go down the same sequence of parts with the same helpers and the same
 * inner width, so a change of spacing or wrapping in one has to be made in the other. The fonts
 * come ready made from Fonts::from(), and colors() matches the text colours to the fill that is
 * painted.
 */
#include "views/querylog/QueryLogEntryRow.h"

#include "models/AppSettings.h"
#include "utilities/TimeFormatter.h"
#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <cmath>

namespace vorn {

namespace {

QFont monospaced(double pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt accepts only pixel sizes above zero, hence the lower bound; a size of 12.5 rounds to 13.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// The text broken at word boundaries, and inside a word only where one
// does not fit the width. Line breaks in the text are kept.
class WrappedText {
public:
    // QTextLayout does not break at a newline character, but it does at a line separator, so the
    // text's own breaks are converted first.
    WrappedText(const QFont& font, const QString& text, int width)
        : m_layout(QString(text).replace(u'\n', QChar::LineSeparator), font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        // Lines are spaced by the font's height, not by each line's own, so the total is the
        // number of lines times one fixed step.
        const qreal lineHeight = QFontMetricsF(font).height();
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            // The width can be zero or negative once padding and symbol are taken off a narrow
            // row.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, m_height));
            m_height += lineHeight;
        }
        m_layout.endLayout();
    }

    int height() const { return int(std::ceil(m_height)); }
    void draw(QPainter& painter, QPoint topLeft) const { m_layout.draw(&painter, topLeft); }

private:
    QTextLayout m_layout;
    qreal m_height = 0;
};

int wrappedHeight(const QFont& font, const QString& text, int width)
{
    return WrappedText(font, text, width).height();
}

// The statement in its fixed-pitch font is broken by counting columns, not
// by laying out glyphs: measuring stays cheap enough to redo for every row
// of a full log when the width changes. Lines break after the last blank
// that fits, inside a word only where none does; the line breaks of the
// text are kept. Calls line(segment) for every line shown and returns their
// number.
template <typename Line>
int breakFixedPitch(const QString& text, int columns, Line line)
{
    int count = 0;
    for (QStringView paragraph : QStringView(text).split(u'\n')) {
        // In text with CRLF line ends the carriage return would otherwise count as a column.
        if (paragraph.endsWith(u'\r'))
            paragraph.chop(1);
        // The body runs at least once, so an empty paragraph still takes up a line.
        do {
            QStringView segment = paragraph;
            if (paragraph.size() > columns) {
                // One column more than fits is searched, because a blank just past the edge may
                // end the line. With 6 columns "select from t" has its blank at index 6 and breaks
                // into "select " and "from t".
                const qsizetype blank = paragraph.first(columns + 1).lastIndexOf(u' ');
                // Without a blank the index is -1, and cutting there would give an empty segment
                // and a loop that never ends. A blank at index 0 is passed over too, so that it
                // does not get a line to itself.
                segment = paragraph.first(blank > 0 ? blank + 1 : columns);
            }
            line(segment);
            ++count;
            paragraph = paragraph.sliced(segment.size());
        } while (!paragraph.isEmpty());
    }
    return count;
}

int columnsIn(const QFont& font, int width)
{
    // Partly fitting columns are dropped: 100 pixels at 7.2 each give 13. At least one column is
    // needed for breakFixedPitch to move forward.
    return std::max(1, int(width / QFontMetricsF(font).horizontalAdvance(u'M')));
}

int statementHeight(const QueryLogEntryRow::Fonts& fonts, const QString& text, int width)
{
    const QFont& font = fonts.statement;
    if (!fonts.fixedPitchStatement)
        return wrappedHeight(font, text, width);
    // Only the number of lines matters here, so the callback does nothing. The total is rounded up
    // once, not per line: 3 lines of 16.5 pixels make 50.
    const int lines = breakFixedPitch(text, columnsIn(font, width), [](QStringView) {});
    return int(std::ceil(lines * QFontMetricsF(font).height()));
}

void drawStatement(QPainter& painter, const QueryLogEntryRow::Fonts& fonts, const QString& text, QPoint topLeft,
                   int width)
{
    const QFont& font = fonts.statement;
    if (!fonts.fixedPitchStatement) {
        WrappedText(font, text, width).draw(painter, topLeft);
        return;
    }
    const QFontMetricsF metrics(font);
    // A statement can run to thousands of lines: only those on the device
    // are drawn.
    const qreal deviceBottom = painter.device()->height() - painter.transform().dy();
    // Taking off the painter's vertical translation gives the device's edges in the painter's
    // coordinates: moved by -300 on a device 200 high, the lines from 300 to 500 are drawn.
    const qreal deviceTop = -painter.transform().dy();
    qreal baseline = topLeft.y() + metrics.ascent();
    painter.setFont(font);
    breakFixedPitch(text, columnsIn(font, width), [&](QStringView segment) {
        // A line counts as visible if any part between its ascent and descent touches the device.
        // Tabs are drawn as one blank because the breaking counted them as one column.
        if (baseline + metrics.descent() >= deviceTop && baseline - metrics.ascent() <= deviceBottom)
            painter.drawText(QPointF(topLeft.x(), baseline), segment.toString().replace(u'\t', u' '));
        // Skipped lines move the baseline as well, which keeps the lines below them in place.
        baseline += metrics.height();
    });
}

int errorSymbolSize(const QueryLogEntryRow::Fonts& fonts)
{
    // The symbol is as tall as one line of error text, so it lines up with the first line when the
    // error wraps.
    return QFontMetrics(fonts.error).height();
}
}  // namespace

QueryLogEntryRow::Fonts QueryLogEntryRow::Fonts::from(const AppSettings& settings)
{
    const double size = settings.uiFontSize();
    QFont error = settings.getUIFont();
    error.setPixelSize(std::max(1, int(std::lround(size - 1))));
    const QFont statement = monospaced(size);
    // QFontInfo describes the font that the system really matched, which need not be fixed-pitch
    // even though one was asked for.
    return Fonts{monospaced(size - 1), statement, error, QFontInfo(statement).fixedPitch()};
}

QueryLogEntryRow::QueryLogEntryRow(QDateTime timestamp, QString query, std::optional<double> executionTime,
                                   std::optional<QString> error)
    : m_timestamp(std::move(timestamp))
    , m_query(std::move(query))
    , m_executionTime(executionTime)
    , m_error(std::move(error))
{
}

QString QueryLogEntryRow::timestampText() const
{
    return m_timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<QString> QueryLogEntryRow::durationText() const
{
    if (!m_executionTime)
        return std::nullopt;
    return TimeFormatter::format(*m_executionTime);
}

QString QueryLogEntryRow::plainText() const
{
    QString text = timestampText();
    if (const std::optional<QString> duration = durationText())
        text += u'\t' + *duration;
    text += u'\n' + m_query;
    if (m_error)
        text += QStringLiteral("\nError: ") + *m_error;
    return text;
}

// With a header of 15 pixels and a statement of 16 the row is 12 + 15 + 8 + 16 + 12 + 1 = 64 high;
// an error of one 15 pixel line adds 8 + 2 + 15 and makes it 89.
int QueryLogEntryRow::height(int width, const Fonts& fonts) const
{
    const int inner = width - 2 * padding;
    int total = padding + QFontMetrics(fonts.header).height() + lineSpacing + statementHeight(fonts, m_query, inner);
    if (m_error) {
        const int symbol = errorSymbolSize(fonts);
        total += lineSpacing + errorExtraSpace
            + std::max(symbol, wrappedHeight(fonts.error, *m_error, inner - symbol - errorSymbolSpacing));
    }
    // The divider under the row.
    return total + padding + 1;
}

QColor QueryLogEntryRow::red(const QPalette& palette)
{
    return isDark(palette) ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QueryLogEntryRow::Colors QueryLogEntryRow::colors(const QPalette& palette, bool failed, bool selected)
{
    QColor fill = palette.color(QPalette::Base);
    if (selected) {
        fill = palette.color(QPalette::Highlight);
    } else if (failed) {
        QColor tint = red(palette);
        tint.setAlphaF(0.05f);
        // The tint goes into the fill before any text colour is chosen, since those are matched
        // against the final fill. A selected row gets no tint.
        fill = composited(tint, fill);
    }
    const QColor selectedText = palette.color(QPalette::HighlightedText);
    // On a selected row the highlighted text colour replaces red here, so the error does not clash
    // with the highlight.
    const QColor alarm = readableOn(selected ? selectedText : red(palette), fill);
    return Colors{fill, readableOn(selected ? selectedText : palette.color(QPalette::PlaceholderText), fill),
                  failed ? alarm : readableOn(selected ? selectedText : palette.color(QPalette::Text), fill), alarm};
}

void QueryLogEntryRow::paint(QPainter& painter, const QRect& rect, const Fonts& fonts, const QPalette& palette,
                             bool selected) const
{
    const Colors color = colors(palette, failed(), selected);
    // The last pixel row is left out for the divider, which height() has counted.
    painter.fillRect(rect.adjusted(0, 0, 0, -1), color.background);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), palette.color(QPalette::Mid));

    const QRect inner = rect.adjusted(padding, padding, -padding, -padding - 1);
    int y = inner.top();

    painter.setFont(fonts.header);
    painter.setPen(color.secondary);
    const int headerHeight = QFontMetrics(fonts.header).height();
    const QRect header(inner.left(), y, inner.width(), headerHeight);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, timestampText());
    if (const std::optional<QString> duration = durationText())
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, *duration);
    y += headerHeight + lineSpacing;

    painter.setPen(color.statement);
    drawStatement(painter, fonts, m_query, QPoint(inner.left(), y), inner.width());
    // The advance uses the same measurement as height(), so the error starts where the row's
    // height allowed for it.
    y += statementHeight(fonts, m_query, inner.width());

    if (!m_error)
        return;
    y += lineSpacing + errorExtraSpace;
    const int symbol = errorSymbolSize(fonts);
    const int textLeft = inner.left() + symbol + errorSymbolSpacing;
    // QRect::right() is the last pixel inside, hence the + 1. With an inner left of 12, a width of
    // 300 and a symbol of 15 this gives 312 - 31 = 281, the same width that height() wraps at.
    const int textWidth = inner.right() + 1 - textLeft;
    SymbolPainter::paint(painter, QRectF(inner.left(), y, symbol, symbol), Symbol::warningTriangle, color.error);
    painter.setPen(color.error);
    WrappedText(fonts.error, *m_error, textWidth).draw(painter, QPoint(textLeft, y));
}

}  // namespace vorn
