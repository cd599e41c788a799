#include "views/filter/FilterBar.h"

#include "views/filter/FilterSuggestions.h"
#include "views/filter/HighlightedFilterTextField.h"
#include "views/filter/SuggestionsDropdownView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace vorn {

namespace {

constexpr int barHeight = 32;
constexpr int dropdownOffset = 30;
constexpr int glyphSize = 13;

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QColor secondaryColour(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}

// Three lines, each shorter than the one above: the filter symbol.
QPixmap filterGlyph(const QColor& colour, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(glyphSize, glyphSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(1.5, 3.5), QPointF(11.5, 3.5));
    painter.drawLine(QPointF(3.5, 6.5), QPointF(9.5, 6.5));
    painter.drawLine(QPointF(5.5, 9.5), QPointF(7.5, 9.5));
    return pixmap;
}

// A filled circle with a cross cut out of it: the clear symbol.
QIcon clearGlyph(const QColor& colour, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(glyphSize, glyphSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, glyphSize - 1, glyphSize - 1));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(8.5, 8.5));
    painter.drawLine(QPointF(8.5, 4.5), QPointF(4.5, 8.5));
    return QIcon(pixmap);
}

QLabel* whereText()
{
    auto* label = new QLabel(QStringLiteral("WHERE"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryColour(palette));
    label->setPalette(palette);
    return label;
}

}  // namespace

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent)
    , m_field(new HighlightedFilterTextField)
    , m_inputBox(new QWidget)
    , m_clearButton(new QToolButton)
{
    setFixedHeight(barHeight);

    auto* whereLabel = new QWidget;
    whereLabel->setObjectName(QStringLiteral("whereLabel"));
    auto* whereLayout = new QHBoxLayout(whereLabel);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->setSpacing(4);
    auto* glyph = new QLabel;
    glyph->setPixmap(filterGlyph(secondaryColour(palette()), devicePixelRatioF()));
    whereLayout->addWidget(glyph);
    whereLayout->addWidget(whereText());

    m_field->setPlaceholderText(QStringLiteral("e.g. id=1 or name='John'"));
    m_field->setTabHandler([this] { return handleTab(); });
    connect(m_field, &HighlightedFilterTextField::textEdited, this, [this](const QString& text) {
        const QString oldText = m_text;
        m_text = text;
        onTextChanged(oldText, text);
    });
    connect(m_field, &HighlightedFilterTextField::submitted, this, &FilterBar::handleSubmit);
    connect(m_field, &HighlightedFilterTextField::escapePressed, this, &FilterBar::handleEscape);
    connect(m_field, &HighlightedFilterTextField::downPressed, this, &FilterBar::handleDown);
    connect(m_field, &HighlightedFilterTextField::upPressed, this, &FilterBar::handleUp);

    m_clearButton->setAutoRaise(true);
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setIcon(clearGlyph(secondaryColour(palette()), devicePixelRatioF()));
    m_clearButton->setIconSize(QSize(glyphSize, glyphSize));
    m_clearButton->hide();
    connect(m_clearButton, &QToolButton::clicked, this, &FilterBar::clearFilter);

    m_inputBox->setObjectName(QStringLiteral("filterInputField"));
    auto* inputLayout = new QHBoxLayout(m_inputBox);
    inputLayout->setContentsMargins(8, 4, 8, 4);
    inputLayout->setSpacing(4);
    inputLayout->addWidget(m_field, 1);
    inputLayout->addWidget(m_clearButton);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(whereLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_inputBox, 1, Qt::AlignVCenter);
    layout->addStretch(0);
}

FilterBar::~FilterBar()
{
    // The list lives in the window, outside the bar.
    delete m_dropdown;
}

QString FilterBar::filterExpression() const
{
    return m_text;
}

void FilterBar::setFilterExpression(const QString& text)
{
    changeText(text);
}

void FilterBar::setColumnNames(const QStringList& names)
{
    if (names == m_columnNames)
        return;
    m_columnNames = names;
    m_field->setColumnNames(names);
    // A new page can shorten the list under the highlighted row.
    m_selectedIndex = 0;
    refresh();
}

void FilterBar::setWhereKeywords(const QStringList& keywords)
{
    if (keywords == m_whereKeywords)
        return;
    m_whereKeywords = keywords;
    m_field->setWhereKeywords(keywords);
    m_selectedIndex = 0;
    refresh();
}

void FilterBar::setEditsPending(bool pending)
{
    m_editsPending = pending;
    refresh();
}

QStringList FilterBar::shownSuggestions() const
{
    if (!m_showSuggestions)
        return {};
    return currentSuggestions().mid(0, maximumShownSuggestions);
}

QStringList FilterBar::currentSuggestions() const
{
    return FilterSuggestions::suggestions(m_text, m_columnNames, m_whereKeywords);
}

void FilterBar::changeText(const QString& text)
{
    if (text == m_text)
        return;
    const QString oldText = m_text;
    m_text = text;
    m_field->setText(text);
    onTextChanged(oldText, text);
}

void FilterBar::onTextChanged(const QString& oldText, const QString& newText)
{
    m_showSuggestions = !currentSuggestions().isEmpty();
    m_selectedIndex = 0;
    emit filterExpressionChanged(newText);
    if (newText.isEmpty() && !oldText.isEmpty())
        requestClear();
    refresh();
}

// The list closes first; the change of the text may open it again for the
// completed word.
void FilterBar::complete(const QString& suggestion, bool addSpace)
{
    QString completed = FilterSuggestions::applyCompletion(m_text, suggestion);
    if (addSpace)
        completed += u' ';
    m_showSuggestions = false;
    changeText(completed);
    refresh();
}

void FilterBar::handleSubmit()
{
    const QStringList rows = shownSuggestions();
    if (!rows.isEmpty()) {
        complete(rows[m_selectedIndex], false);
        return;
    }
    if (!m_editsPending)
        emit applyRequested(m_text);
}

bool FilterBar::handleTab()
{
    const QStringList rows = shownSuggestions();
    if (rows.isEmpty())
        return false;
    complete(rows[m_selectedIndex], true);
    return true;
}

void FilterBar::handleEscape()
{
    if (m_showSuggestions) {
        m_showSuggestions = false;
        refresh();
        return;
    }
    if (m_editsPending)
        return;
    changeText(QString());
    requestClear();
    emit closeRequested();
}

void FilterBar::handleDown()
{
    if (!m_showSuggestions)
        return;
    const int lastRow = int(std::min<qsizetype>(currentSuggestions().size(), maximumShownSuggestions)) - 1;
    if (m_selectedIndex < lastRow) {
        ++m_selectedIndex;
        refresh();
    }
}

void FilterBar::handleUp()
{
    if (m_showSuggestions && m_selectedIndex > 0) {
        --m_selectedIndex;
        refresh();
    }
}

void FilterBar::clearFilter()
{
    if (m_editsPending)
        return;
    changeText(QString());
    requestClear();
}

void FilterBar::requestClear()
{
    if (!m_editsPending)
        emit clearRequested();
}

void FilterBar::refresh()
{
    m_clearButton->setVisible(!m_text.isEmpty());
    m_clearButton->setEnabled(!m_editsPending);
    const QStringList rows = shownSuggestions();
    if (rows.isEmpty() || !isVisible()) {
        if (m_dropdown)
            m_dropdown->hide();
        return;
    }
    if (!m_dropdown) {
        m_dropdown = new SuggestionsDropdownView(window());
        m_dropdown->setObjectName(QStringLiteral("suggestionsDropdown"));
        connect(m_dropdown, &SuggestionsDropdownView::suggestionChosen, this,
                [this](const QString& suggestion) { complete(suggestion, false); });
    } else if (m_dropdown->parentWidget() != window()) {
        m_dropdown->setParent(window());
    }
    m_dropdown->setSuggestions(rows, m_selectedIndex);
    placeDropdown();
    m_dropdown->show();
    m_dropdown->raise();
}

void FilterBar::placeDropdown()
{
    if (m_dropdown && m_dropdown->parentWidget())
        m_dropdown->move(m_inputBox->mapTo(m_dropdown->parentWidget(), QPoint(0, dropdownOffset)));
}

void FilterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(palette().color(QPalette::Base), 0.95));
    painter.fillRect(QRect(0, height() - 1, width(), 1), withOpacity(palette().color(QPalette::Mid), 0.3));

    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(m_inputBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(box, withOpacity(palette().color(QPalette::Base), 0.5));
    painter.strokePath(box, QPen(withOpacity(palette().color(QPalette::Mid), 0.3), 1));
}

// Opening the bar starts with the list closed and the caret at the end of
// the text, ready to type.
void FilterBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_showSuggestions = false;
    m_selectedIndex = 0;
    m_field->moveCursor(QTextCursor::End);
    m_field->setFocus(Qt::OtherFocusReason);
    refresh();
}

void FilterBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_showSuggestions = false;
    if (m_dropdown)
        m_dropdown->hide();
}

void FilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeDropdown();
}

void FilterBar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeDropdown();
}

}  // namespace vorn
