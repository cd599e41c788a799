/*
 * Draws the rows of the table list from two weights of one font. paint reads the selection, name
 * and matched positions from the model's roles, settles the colours, and passes the name to
 * paintName, which draws it in runs. setFont must come before measuring or painting for the given
 * font to be used, and the view has to be told separately that row heights may have changed.
 */
#include "CommandPaletteRow.h"

#include "CommandPaletteModel.h"
#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace vorn {

void CommandPaletteRow::setFont(const QFont& font)
{
    m_regular = font;
    m_regular.setWeight(QFont::Normal);
    m_semibold = font;
    m_semibold.setWeight(QFont::DemiBold);
}

QSize CommandPaletteRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The taller weight decides, so matches never change a row's height; a line height of 17 gives
    // 17 + 2 * 10 = 37.
    const int lineHeight = std::max(QFontMetrics(m_regular).height(), QFontMetrics(m_semibold).height());
    return {option.rect.width(), lineHeight + 2 * verticalInset};
}

void CommandPaletteRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const bool selected = index.data(CommandPaletteModel::isSelectedRole).toBool();
    if (selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight));

    const QRect content = option.rect.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    const QColor selectedText = palette.color(QPalette::HighlightedText);
    // The symbol about as tall as a capital letter, centred in its frame.
    const qreal symbolSide = std::min<qreal>(symbolWidth, QFontMetricsF(m_regular).ascent());
    // QRect's centre is a whole pixel: content from y 10, 17 high, has its centre at 18, and
    // adding 0.5 gives the true middle, 18.5.
    const QRectF symbolFrame(content.left(), content.center().y() + 0.5 - symbolSide / 2, symbolWidth, symbolSide);
    SymbolPainter::paint(*painter, symbolFrame, Symbol::paletteTable,
                         selected ? selectedText : palette.color(QPalette::PlaceholderText));

    QColor otherColor = selected ? selectedText : palette.color(QPalette::WindowText);
    if (selected)
        otherColor.setAlphaF(0.9f);
    // The rows lie on the panel's window colour.
    const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Window);
    const QRect nameRect = content.adjusted(symbolWidth + spacing, 0, 0, 0);
    paintName(*painter, nameRect, index.data(Qt::DisplayRole).toString(),
              index.data(CommandPaletteModel::matchedIndicesRole).value<QList<qint64>>(),
              readableOn(selected ? selectedText : palette.color(QPalette::Highlight), background),
              readableOn(otherColor, background));
}

// Character by character, in runs of matched and unmatched characters.
void CommandPaletteRow::paintName(QPainter& painter, const QRect& rect, const QString& name,
                                  const QList<qint64>& matchedIndices, const QColor& matchedColor,
                                  const QColor& otherColor) const
{
    painter.save();
    painter.setClipRect(rect);
    // Matched indices count graphemes, while runStart and end are offsets into the string; the two
    // differ as soon as a character takes more than one QChar.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype runStart = 0;
    qint64 character = 0;
    auto matchedAt = [&matchedIndices](qint64 position) { return matchedIndices.contains(position); };
    bool runMatched = matchedAt(0);
    qreal x = rect.left();
    auto drawRun = [&](qsizetype end) {
        const QString run = name.mid(runStart, end - runStart);
        const QFont& font = runMatched ? m_semibold : m_regular;
        painter.setFont(font);
        painter.setPen(runMatched ? matchedColor : otherColor);
        const QFontMetricsF metrics(font);
        painter.drawText(QPointF(x, rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent()), run);
        x += metrics.horizontalAdvance(run);
        runStart = end;
    };
    // x moves only when a run is drawn, so a long run may pass the right edge; the clip cuts it
    // off there.
    while (characters.toNextBoundary() >= 0 && x < rect.right()) {
        const qsizetype end = characters.position();
        ++character;
        const bool nextMatched = matchedAt(character);
        // A run ends where the next character's state differs. For "users" with 0 and 1 matched,
        // "us" is drawn in semibold when character reaches 2, and "ers" in regular at the end of
        // the name.
        if (end == name.size() || nextMatched != runMatched) {
            drawRun(end);
            runMatched = nextMatched;
        }
    }
    painter.restore();
}

}  // namespace vorn
