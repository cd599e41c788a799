/*
 * Builds one row of labels and a button, then only updates it: refresh() sets texts and
 * visibility, applyStyle() sets fonts and colours. refresh() follows the log and the footer's
 * width, as both decide which parts show. applyStyle() follows the settings and the palette,
 * because its colours end up as fixed values in style sheets and pixmaps. The Clear button only
 * empties the log; the display catches up through the log's entriesChanged signal.
 */
#include "views/querylog/QueryLogFooter.h"

#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "utilities/TimeFormatter.h"
#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"
#include "views/querylog/QueryLogEntryRow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vorn {

namespace {
constexpr int dividerHeight = 16;
constexpr int symbolSize = 14;

// Puts the items into one widget, so that hiding it hides a divider together with its label and
// leaves no gap. The group becomes the parent of the items and so owns them, which is why they can
// be created without a parent.
QWidget* makeGroup(QWidget* parent, std::initializer_list<QWidget*> items, int spacing)
{
    auto* group = new QWidget(parent);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) {
        item->setParent(group);
        layout->addWidget(item);
    }
    return group;
}

// QString::number writes a decimal point in every locale, as style sheets need; 0.3 becomes
// "0.30".
QString rgba(QColor color, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(opacity, 'f', 2));
}
}  // namespace

QueryLogFooter::QueryLogFooter(QueryLog& log, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_settings(settings)
    , m_count(new QLabel(this))
    , m_failedSymbol(new QLabel)
    , m_failed(new QLabel)
    , m_total(new QLabel)
    , m_clear(new QToolButton(this))
{
    setFixedHeight(barHeight);
    // The footer follows the tab's width; its groups give way as it narrows.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(m_count);
    m_failedGroup = makeGroup(this, {makeDivider(nullptr), makeGroup(nullptr, {m_failedSymbol, m_failed}, 4)}, 12);
    row->addWidget(m_failedGroup);
    m_totalGroup = makeGroup(this, {makeDivider(nullptr), m_total}, 12);
    row->addWidget(m_totalGroup);
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(m_clear);

    for (QLabel* label : {m_count, m_failed, m_total})
        label->setTextFormat(Qt::PlainText);
    m_clear->setObjectName(QStringLiteral("clearLog"));
    m_clear->setToolTip(QStringLiteral("Clear all logged queries"));
    m_clear->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it was.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(symbolSize, symbolSize));

    connect(m_clear, &QToolButton::clicked, this, [this] { m_log.clear(); });
    connect(&log, &QueryLog::entriesChanged, this, &QueryLogFooter::refresh);
    connect(&settings, &AppSettings::settingsChanged, this, &QueryLogFooter::applyStyle);
    // The first calls come after the layout is built, because refresh() uses the group pointers
    // that are set there.
    applyStyle();
    refresh();
}

QString QueryLogFooter::countText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" query") : QStringLiteral(" queries"));
}

QFrame* QueryLogFooter::makeDivider(QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(dividerHeight);
    return divider;
}

void QueryLogFooter::refresh()
{
    // Width and content both count: at 550 pixels with 2 failed entries and a total above zero,
    // the total and the caption show but the failed group stays hidden.
    const int barWidth = width();
    m_count->setText(countText(m_log.entries().size()));
    m_failed->setText(QString::number(m_log.failedCount()) + QStringLiteral(" failed"));
    m_failedGroup->setVisible(barWidth >= failedMinimumWidth && m_log.failedCount() >= 1);
    const double total = m_log.totalExecutionTime();
    m_total->setText(QStringLiteral("Total: ") + TimeFormatter::format(total));
    // A total of zero, as in an empty log, shows no time at all.
    m_totalGroup->setVisible(barWidth >= totalMinimumWidth && total > 0);
    const bool caption = barWidth >= clearCaptionMinimumWidth;
    m_clear->setText(caption ? QStringLiteral("Clear") : QString());
    m_clear->setToolButtonStyle(caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void QueryLogFooter::applyStyle()
{
    const QFont font = m_settings.getUIFont();
    const QColor base = palette().color(QPalette::Base);
    const QColor secondary = readableOn(palette().color(QPalette::PlaceholderText), base);
    // The rows' own red is the starting point, adjusted here for the footer's background.
    const QColor red = readableOn(QueryLogEntryRow::red(palette()), base);
    for (QLabel* label : {m_count, m_failed, m_total})
        label->setFont(font);
    m_clear->setFont(font);
    for (QLabel* label : {m_count, m_total})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(secondary.name()));
    m_failed->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
    // The symbol is a finished image with the colour drawn in, so it has to be made again for each
    // new red.
    m_failedSymbol->setPixmap(SymbolPainter::icon(Symbol::warningTriangle, red, symbolSize).pixmap(symbolSize, symbolSize));

    QColor separator = palette().color(QPalette::Mid);
    // An alpha of 77 out of 255 is about the 0.3 that the style sheet below uses. Mixing it with
    // the base gives the fill as it appears on screen, and the button's text is matched to that.
    const QColor buttonFill = composited(QColor(separator.red(), separator.green(), separator.blue(), 77), base);
    const QColor buttonText = readableOn(palette().color(QPalette::PlaceholderText), buttonFill);
    m_clear->setIcon(SymbolPainter::icon(Symbol::trash, buttonText, symbolSize));
    m_clear->setStyleSheet(QStringLiteral("QToolButton#clearLog { color: %1; background: %2; border: none; "
                                          "border-radius: 4px; padding: 4px 12px; spacing: 4px; }")
                               .arg(buttonText.name(), rgba(separator, 0.3)));
}

void QueryLogFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limits depend on the width, so the parts are chosen again after each resize.
    refresh();
}

void QueryLogFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours in a style sheet do not follow the palette by themselves, so a switch between light
    // and dark needs them written again.
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
}

}  // namespace vorn
