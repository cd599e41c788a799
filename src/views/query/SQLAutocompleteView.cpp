/*
 * Paints the completion list by hand and turns clicks into suggestions. The list, the selected
 * index and the font are held here, and each setter that changes them asks for a repaint. Geometry
 * comes from the row constants alone: fitToRows sizes and masks the panel, rowRect places a row
 * for painting, and the mouse handler divides by the same row height to get back to a row.
 * Changing how rows are laid out therefore means changing all three together.
 */
#include "views/query/SQLAutocompleteView.h"

#include "models/AppSettings.h"
#include "views/components/SymbolPainter.h"
#include "views/query/SecondaryTextColor.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {

constexpr int horizontalPadding = 8;
constexpr int spacing = 8;
constexpr int symbolFrame = 16;
constexpr int symbolSize = 12;
constexpr qreal cornerRadius = 6;

Symbol symbol(SuggestionType type)
{
    switch (type) {
    case SuggestionType::keyword:
        return Symbol::letterKSquare;
    case SuggestionType::function:
        return Symbol::letterF;
    case SuggestionType::dataType:
        return Symbol::letterTSquare;
    case SuggestionType::table:
        return Symbol::tableCells;
    case SuggestionType::column:
        return Symbol::threeLines;
    }
    // Reached only by a value outside the listed cases, which then gets the keyword symbol.
    return Symbol::letterKSquare;
}

QColor symbolColor(SuggestionType type)
{
    switch (type) {
    case SuggestionType::keyword:
        return QColor(0xAF, 0x52, 0xDE);  // purple
    case SuggestionType::function:
        return QColor(0x00, 0x7A, 0xFF);  // blue
    case SuggestionType::dataType:
        return QColor(0xFF, 0x95, 0x00);  // orange
    case SuggestionType::table:
        return QColor(0x34, 0xC7, 0x59);  // green
    case SuggestionType::column:
        return QColor(0x32, 0xAD, 0xE6);  // cyan
    }
    return {};
}

// The symbols are drawn once per colour and pixel ratio, not on every paint.
QPixmap symbolPixmap(SuggestionType type, const QColor& color, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> drawn;
    // The key holds everything that changes the pixels. The same type in its own colour and in the
    // selected row's contrast colour makes two entries, and a move to a screen with another pixel
    // ratio adds more. Entries are never removed.
    const QString key = QStringLiteral("%1 %2 %3").arg(int(type)).arg(color.rgba()).arg(devicePixelRatio);
    auto found = drawn.find(key);
    if (found == drawn.end())
        found = drawn.insert(
            key, SymbolPainter::icon(symbol(type), color, symbolSize).pixmap(QSize(symbolSize, symbolSize), devicePixelRatio));
    return *found;
}

}  // namespace

SQLAutocompleteView::SQLAutocompleteView(QList<AutocompleteSuggestion> suggestions, int selectedIndex,
                                         std::function<void(const AutocompleteSuggestion&)> onSelect,
                                         AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_suggestions(std::move(suggestions)), m_selectedIndex(selectedIndex), m_onSelect(std::move(onSelect)), m_settings(settings), m_textFont(settings.getUIFont())
{
    // A click must not pull the focus out of the editor, since the editor closes the list when it
    // loses the focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tells Qt not to erase the background first, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitToRows();
}

void SQLAutocompleteView::fitToRows()
{
    // Three suggestions give a panel of 250 by 84 pixels. Fourteen are held to ten rows, 280
    // pixels high.
    const QSize size(width, rowHeight * int(std::min<qsizetype>(m_suggestions.size(), maximumRows)));
    // The mask test keeps the first call from returning early, before any outline has been set.
    // Later calls with the same number of rows skip the costly resize and mask.
    if (size == this->size() && !mask().isEmpty())
        return;
    setFixedSize(size);
    // Rounded and opaque within its outline, so a new list repaints the list
    // alone and not the text beneath it.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void SQLAutocompleteView::setSuggestions(QList<AutocompleteSuggestion> suggestions, int selectedIndex)
{
    m_suggestions = std::move(suggestions);
    m_selectedIndex = selectedIndex;
    // The font is read once per list rather than on every paint, so a changed UI font shows with
    // the next list.
    m_textFont = m_settings.getUIFont();
    fitToRows();
    update();
}

QString SQLAutocompleteView::tag(SuggestionType type)
{
    switch (type) {
    case SuggestionType::keyword:
        return QStringLiteral("keyword");
    case SuggestionType::function:
        return QStringLiteral("function");
    case SuggestionType::dataType:
        return QStringLiteral("type");
    case SuggestionType::table:
        return QStringLiteral("table");
    case SuggestionType::column:
        return QStringLiteral("column");
    }
    return {};
}

void SQLAutocompleteView::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    update();
}

QRect SQLAutocompleteView::rowRect(int row) const
{
    return QRect(0, row * rowHeight, width, rowHeight);
}

void SQLAutocompleteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the square corners as well, which the rounded path below leaves out.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // A one-pixel pen is centred on its path. The half-pixel inset puts the line on pixel centres,
    // so it stays sharp and its outer half is not cut off at the widget's edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(outline, palette().color(QPalette::Base));
    painter.save();
    // Keeps the selected row's square fill inside the rounded corners. The clip is lifted again
    // before the outline is drawn, or it would cut away the outer half of that line.
    painter.setClipPath(outline);
    for (int row = 0; row < std::min<int>(int(m_suggestions.size()), maximumRows); ++row)
        paintRow(painter, row);
    painter.restore();
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(outline);
}

void SQLAutocompleteView::paintRow(QPainter& painter, int row) const
{
    const AutocompleteSuggestion& suggestion = m_suggestions[row];
    const QRect area = rowRect(row);
    const bool selected = row == m_selectedIndex;
    const QColor background = selected ? m_settings.getAccentColor() : palette().color(QPalette::Base);
    QColor text = palette().color(QPalette::Text);
    // Computed against the row's background so that the tag stays readable; a selected row
    // replaces it below with a fainter form of its text colour.
    QColor tagColor = secondaryTextColor(text, background);
    QColor symbolTint = symbolColor(suggestion.type);
    if (selected) {
        // On the accent colour the type's own colour can vanish (blue on blue).
        painter.fillRect(area, background);
        text = m_settings.getAccentContrastColor();
        symbolTint = text;
        tagColor = text;
        tagColor.setAlphaF(0.7f);
    }

    // For row 1 the area starts at y 28, so the content spans x 8 to 241 and y 32 to 51, both ends
    // included.
    const QRect content = area.adjusted(horizontalPadding, 4, -horizontalPadding, -4);
    // QRect::center rounds down, and the added 1 makes up for it. With content from 32 to 51 the
    // centre is 41, so the symbol starts at 36 and ends at 47, with four pixels free above and
    // below.
    const QRect symbolRect(content.left() + (symbolFrame - symbolSize) / 2, content.center().y() - symbolSize / 2 + 1,
                           symbolSize, symbolSize);
    painter.drawPixmap(symbolRect, symbolPixmap(suggestion.type, symbolTint, devicePixelRatioF()));

    QFont tagFont = font();
    tagFont.setPixelSize(10);
    const QString tagText = tag(suggestion.type);
    const int tagWidth = QFontMetrics(tagFont).horizontalAdvance(tagText);
    // QRect::right is the last pixel inside the rectangle, hence the added 1 for a tag that ends
    // exactly there.
    const QRect tagRect(content.right() - tagWidth + 1, content.top(), tagWidth, content.height());
    painter.setFont(tagFont);
    painter.setPen(tagColor);
    painter.drawText(tagRect, Qt::AlignVCenter | Qt::AlignRight, tagText);

    const QFont& textFont = m_textFont;
    const int textLeft = content.left() + symbolFrame + spacing;
    // The tag is measured first because the suggestion gets only what is left between the symbol
    // and the tag. Longer text is elided instead of running into the tag.
    const QRect textRect(textLeft, content.top(), tagRect.left() - spacing - textLeft, content.height());
    painter.setFont(textFont);
    painter.setPen(text);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(textFont).elidedText(suggestion.shownText(), Qt::ElideRight, textRect.width()));
}

void SQLAutocompleteView::mouseReleaseEvent(QMouseEvent* event)
{
    // Integer division gives the row: y 60 is row 2. It rounds towards zero, so y -5 would also
    // give row 0, which is why the rectangle is tested before the row is used.
    const int row = event->position().toPoint().y() / rowHeight;
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || row >= m_suggestions.size())
        return;
    if (m_onSelect)
        m_onSelect(m_suggestions[row]);
}

}  // namespace vorn
