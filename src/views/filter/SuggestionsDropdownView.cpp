/*
 * Draws and hit-tests a list of text rows by hand, without child widgets or an item view.
 * setSuggestions() stores the rows and fixes the widget's size from them; painting and clicking
 * then both work from rowHeight(), so a click chooses the row drawn under it. A click only emits
 * suggestionChosen(): the list and the selected index change solely through setSuggestions().
 */
#include "views/filter/SuggestionsDropdownView.h"

#include "models/AppSettings.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 5;
constexpr int maximumRowWidth = 250;
constexpr qreal cornerRadius = 4;

QFont rowFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

// Scales the alpha the colour already has: 0.5 at opacity 0.2 becomes 0.1.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

}  // namespace

SuggestionsDropdownView::SuggestionsDropdownView(QWidget* parent)
    : QWidget(parent)
{
    setFont(rowFont());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

void SuggestionsDropdownView::setSuggestions(const QStringList& suggestions, int selectedIndex)
{
    m_suggestions = suggestions;
    m_selectedIndex = selectedIndex;
    int widest = 0;
    for (const QString& suggestion : suggestions)
        widest = std::max(widest, fontMetrics().horizontalAdvance(suggestion));
    // Text 100 pixels wide gives a width of 120; text 300 wide stops at 250 and is elided when
    // painted. An empty list gives height 0.
    setFixedSize(std::min(widest + 2 * horizontalPadding, maximumRowWidth), rowHeight() * int(suggestions.size()));
    update();
}

QRect SuggestionsDropdownView::rowRect(int row) const
{
    return QRect(0, row * rowHeight(), width(), rowHeight());
}

int SuggestionsDropdownView::rowHeight() const
{
    return fontMetrics().height() + 2 * verticalPadding;
}

void SuggestionsDropdownView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward centres the one-pixel border on whole pixels, so it stays sharp and
    // inside the widget.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, cornerRadius, cornerRadius);
    // Keeps the square row fills out of the rounded corners. The clip must go before the border is
    // drawn, or the outer half of its line would be cut off.
    painter.setClipPath(shape);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QColor selection = withOpacity(AppSettings::shared().getAccentColor(), 0.2);
    for (int row = 0; row < m_suggestions.size(); ++row) {
        const QRect area = rowRect(row);
        if (row == m_selectedIndex)
            painter.fillRect(area, selection);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textArea = area.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_suggestions[row], Qt::ElideRight, textArea.width()));
    }
    painter.setClipping(false);
    painter.setPen(QPen(withOpacity(palette().color(QPalette::Mid), 0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void SuggestionsDropdownView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The inverse of rowRect(): with rows 26 pixels high, y = 60 falls in row 2.
    const int row = event->position().toPoint().y() / rowHeight();
    if (row >= 0 && row < m_suggestions.size())
        emit suggestionChosen(m_suggestions[row]);
}

}  // namespace vorn
