/*
 * Draws the bar from one State value and reports clicks as signals, without acting on them.
 * setState stores the state, writes the texts and enabled flags, rebuilds the page-size menu and
 * the switch's styling when their inputs changed, and ends in updateVisibility. That last step
 * also runs on each resize, since some items need a minimum width. Fonts and icons are applied
 * apart from the state, because settings and palette changes affect them too.
 */
#include "views/browser/TableStatusBar.h"

#include "views/components/DividerLine.h"
#include "views/components/SymbolPainter.h"
#include "models/AppSettings.h"
#include "utilities/TimeFormatter.h"

#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {
constexpr int barHeight = 48;
constexpr int dividerHeight = 16;

QColor secondaryColor(const QPalette& palette)
{
    return palette.color(QPalette::PlaceholderText);
}
}  // namespace

// 48 pixels of bar plus one for the divider line above it, so 49.
int TableStatusBar::fullHeight()
{
    return barHeight + 1;
}

// m_dataItems has to be created before the symbol buttons and dividers, because makeSymbolButton
// and makeDivider use it as their parent. Members are initialized in the order of their
// declaration in the class, so that order must be kept there as well.
TableStatusBar::TableStatusBar(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_modeSwitch(new QWidget(this))
    , m_dataButton(new QPushButton(toString(TableBrowserViewMode::data), m_modeSwitch))
    , m_structureButton(new QPushButton(toString(TableBrowserViewMode::structure), m_modeSwitch))
    , m_dataItems(new QWidget(this))
    , m_addRow(makeSymbolButton())
    , m_rowRange(new QLabel(m_dataItems))
    , m_selectionDivider(makeDivider())
    , m_selection(new QLabel(m_dataItems))
    , m_queryTime(new QLabel(m_dataItems))
    , m_queryTimeDivider(makeDivider())
    , m_pageSizeButton(makeSymbolButton())
    , m_pageSizeMenu(new QMenu(this))
    , m_previous(makeSymbolButton())
    , m_next(makeSymbolButton())
    , m_preview(makeSymbolButton())
    , m_structureCounts(new QLabel(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(makeDividerLine(this));

    auto* bar = new QWidget(this);
    bar->setFixedHeight(barHeight);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    outer->addWidget(bar);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);

    auto* modeLayout = new QHBoxLayout(m_modeSwitch);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    for (QPushButton* button : {m_dataButton, m_structureButton}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // Without focus on click, the keyboard focus stays where it was when the mode is switched.
        button->setFocusPolicy(Qt::NoFocus);
        modeLayout->addWidget(button);
    }
    // The style sheet in applyFonts selects the switch by this name, so both must change together.
    m_modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    row->addWidget(m_modeSwitch);

    auto* data = new QHBoxLayout(m_dataItems);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(12);
    m_addRow->setToolTip(QStringLiteral("Add new row (%1)")
                             .arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText)));
    data->addWidget(m_addRow);
    data->addWidget(makeDivider());
    data->addWidget(m_rowRange);
    data->addWidget(m_selectionDivider);
    data->addWidget(m_selection);
    m_preview->setText(QStringLiteral("Preview SQL"));
    m_preview->setToolTip(QStringLiteral("The SQL of this table's unsaved changes"));
    m_preview->setToolButtonStyle(Qt::ToolButtonTextOnly);
    data->addWidget(m_preview);
    data->addStretch(1);
    data->addWidget(m_queryTime);
    data->addWidget(m_queryTimeDivider);
    data->addWidget(m_pageSizeButton);
    data->addWidget(makeDivider());
    auto* paging = new QHBoxLayout;
    paging->setSpacing(6);
    paging->setContentsMargins(0, 0, 8, 0);
    paging->addWidget(m_previous);
    paging->addWidget(m_next);
    data->addLayout(paging);
    // The data items and the structure counts both stretch, but updateVisibility shows one of them
    // at a time, so the visible one gets the whole rest of the row.
    row->addWidget(m_dataItems, 1);

    row->addWidget(m_structureCounts, 1);

    // Plain text keeps Qt from guessing whether a label's content is rich text.
    for (QLabel* label : {m_rowRange, m_selection, m_queryTime, m_structureCounts})
        label->setTextFormat(Qt::PlainText);

    connect(m_dataButton, &QPushButton::clicked, this, [this] { Q_EMIT modeChosen(TableBrowserViewMode::data); });
    connect(m_structureButton, &QPushButton::clicked, this,
            [this] { Q_EMIT modeChosen(TableBrowserViewMode::structure); });
    connect(m_addRow, &QToolButton::clicked, this, &TableStatusBar::addRowClicked);
    connect(m_pageSizeButton, &QToolButton::clicked, this, [this] {
        // The bar sits at the bottom, so the menu opens upwards: with a menu 120 pixels high, its
        // top goes 120 pixels above the top of the button and its lower edge meets the button.
        m_pageSizeMenu->popup(m_pageSizeButton->mapToGlobal(QPoint(0, -m_pageSizeMenu->sizeHint().height())));
    });
    connect(m_previous, &QToolButton::clicked, this, &TableStatusBar::previousPageClicked);
    connect(m_next, &QToolButton::clicked, this, &TableStatusBar::nextPageClicked);
    connect(m_preview, &QToolButton::clicked, this, &TableStatusBar::previewClicked);
    connect(&m_settings, &AppSettings::settingsChanged, this, &TableStatusBar::applyFonts);

    // Called directly because the setState below compares m_state with itself and so finds no mode
    // change. The page-size menu is still built there, as it is empty at that point.
    applyFonts();
    applyIcons();
    setState(m_state);
}

QToolButton* TableStatusBar::makeSymbolButton()
{
    auto* button = new QToolButton(m_dataItems);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* TableStatusBar::makeDivider()
{
    auto* divider = new QFrame(m_dataItems);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(dividerHeight);
    return divider;
}

// The range starts at the offset itself, so a first page reads "0-50". Offset 100 with 37 rows and
// an unknown total gives "100-137 rows".
QString TableStatusBar::rowRangeText(qint64 offset, qint64 rowsOnPage, std::optional<qint64> totalRowCount)
{
    // A known total decides alone, and the rows on the page count only when it is unknown. An
    // empty page past the end of 200 rows therefore reads "200-200 of 200 rows", not "0 rows".
    if (totalRowCount ? *totalRowCount == 0 : rowsOnPage == 0)
        return QStringLiteral("0 rows");
    QString text = QString::number(offset) + u'-' + QString::number(offset + rowsOnPage);
    if (totalRowCount)
        text += QStringLiteral(" of ") + QString::number(*totalRowCount);
    return text + QStringLiteral(" rows");
}

// A count below one drops its text, and the dot appears only between two texts. With both counts
// at zero the list is empty and the label ends up blank.
QStringList TableStatusBar::structureCountTexts(int columnCount, int indexCount)
{
    QStringList texts;
    if (columnCount >= 1)
        texts << QString::number(columnCount) + (columnCount == 1 ? QStringLiteral(" column") : QStringLiteral(" columns"));
    if (columnCount >= 1 && indexCount >= 1)
        texts << QStringLiteral("\u00B7");
    if (indexCount >= 1)
        texts << QString::number(indexCount) + (indexCount == 1 ? QStringLiteral(" index") : QStringLiteral(" indexes"));
    return texts;
}

QPushButton* TableStatusBar::modeButton(TableBrowserViewMode mode) const
{
    return mode == TableBrowserViewMode::data ? m_dataButton : m_structureButton;
}

void TableStatusBar::setState(const State& state)
{
    // Both comparisons need the old state, so they come before the assignment.
    const bool menuChanged = state.pageSizes != m_state.pageSizes || state.pageSize != m_state.pageSize;
    const bool modeChanged = state.mode != m_state.mode || state.showsModeSwitch != m_state.showsModeSwitch;
    m_state = state;

    m_addRow->setEnabled(state.canAddRow);
    m_rowRange->setText(rowRangeText(state.offset, state.rowsOnPage, state.totalRowCount));
    m_selection->setText(QString::number(state.selectedRowCount) + QStringLiteral(" selected"));
    m_queryTime->setText(TimeFormatter::format(state.executionTime));
    m_pageSizeButton->setEnabled(state.canChangePageSize);
    m_previous->setEnabled(state.canGoPrevious);
    m_next->setEnabled(state.canGoNext);
    // Three columns and one index are joined to "3 columns   ·   1 index".
    m_structureCounts->setText(structureCountTexts(state.schemaColumnCount, state.schemaIndexCount)
                                   .join(QStringLiteral("   ")));
    // The menu is empty only before its first build, since each build adds at least the separator
    // and "Set limit...".
    if (menuChanged || m_pageSizeMenu->isEmpty())
        rebuildPageSizeMenu();
    // applyFonts reads the mode and the switch flag from m_state, so it must run after the
    // assignment above.
    if (modeChanged)
        applyFonts();
    updateVisibility();
}

// Clearing the menu deletes the actions it owns and their connections with them, so repeated
// rebuilds don't send a choice twice. Each lambda holds its own copy of the size.
void TableStatusBar::rebuildPageSizeMenu()
{
    m_pageSizeMenu->clear();
    for (const int size : m_state.pageSizes) {
        QAction* action = m_pageSizeMenu->addAction(QString::number(size));
        action->setCheckable(true);
        // When the current page size is not among the offered ones, no entry is ticked.
        action->setChecked(size == m_state.pageSize);
        connect(action, &QAction::triggered, this, [this, size] { Q_EMIT pageSizeChosen(size); });
    }
    m_pageSizeMenu->addSeparator();
    connect(m_pageSizeMenu->addAction(QStringLiteral("Set limit...")), &QAction::triggered, this,
            &TableStatusBar::customPageSizeRequested);
}

// Settles which items show, from m_state and the current width. Items inside m_dataItems keep
// their own flags while structure mode hides their parent, and these take effect when it is shown
// again.
void TableStatusBar::updateVisibility()
{
    const bool dataMode = m_state.mode == TableBrowserViewMode::data;
    m_modeSwitch->setVisible(m_state.showsModeSwitch);
    m_dataItems->setVisible(dataMode);
    m_structureCounts->setVisible(!dataMode);

    const int barWidth = width();
    m_rowRange->setVisible(m_state.hasResult);
    m_preview->setVisible(m_state.hasResult && m_state.hasLocalChanges);
    // The summary appears from two selected rows on. At a width of 650 with three rows selected it
    // shows, while the query time, which needs 700, stays hidden.
    const bool showsSelection = barWidth >= selectionSummaryMinimumWidth && m_state.selectedRowCount >= 2;
    m_selectionDivider->setVisible(showsSelection);
    m_selection->setVisible(showsSelection);
    // The time needs a result and a value above zero, so the default of 0 shows nothing. Its
    // divider follows it, or a stray line would remain.
    const bool showsTime = barWidth >= queryTimeMinimumWidth && m_state.hasResult && m_state.executionTime > 0;
    m_queryTime->setVisible(showsTime);
    m_queryTimeDivider->setVisible(showsTime);
}

// Sets the label fonts and, while the switch is shown, the style sheets of the switch. The sheets
// hold colors as fixed text, so they have to be written again after a palette or mode change,
// whereas the labels follow the palette through their role.
void TableStatusBar::applyFonts()
{
    const QFont font = m_settings.getUIFont();
    const QString secondary = secondaryColor(palette()).name();
    for (QLabel* label : {m_rowRange, m_selection, m_queryTime, m_structureCounts}) {
        label->setFont(font);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    m_preview->setFont(font);
    // A hidden switch is left unstyled. setState calls this again once showsModeSwitch changes, so
    // it gets its styling when it appears.
    if (!m_state.showsModeSwitch)
        return;
    const QColor separator = palette().color(QPalette::Mid);
    // Writes a color in style sheet form, with the opacity to two decimals: gray 160 at 0.5
    // becomes "rgba(160, 160, 160, 0.50)". The color is passed by value, so separator keeps its
    // own alpha.
    const auto rgba = [](QColor color, double opacity) {
        color.setAlphaF(float(opacity));
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(QString::number(color.alphaF(), 'f', 2));
    };
    m_modeSwitch->setStyleSheet(QStringLiteral("#modeSwitch { background: %1; border: 1px solid %2; border-radius: 6px; }")
                                    .arg(rgba(separator, 0.1), rgba(separator, 0.5)));
    for (QPushButton* button : {m_dataButton, m_structureButton}) {
        // True when both sides agree: in structure mode the structure button gives false == false
        // and is the current one, while the data button gives true == false.
        const bool current = (button == m_dataButton) == (m_state.mode == TableBrowserViewMode::data);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; border: none; border-radius: 4px; "
                                             "color: %1; background: %2; }")
                                  .arg(current ? palette().color(QPalette::WindowText).name() : secondary,
                                       current ? rgba(separator, 0.5) : QStringLiteral("transparent")));
    }
}

// The icons are painted in a fixed color, so a palette change needs new ones. The preview button
// shows text only and gets none.
void TableStatusBar::applyIcons()
{
    const QColor color = secondaryColor(palette());
    const int size = 16;
    m_addRow->setIcon(SymbolPainter::icon(Symbol::plus, color, size));
    m_pageSizeButton->setIcon(SymbolPainter::icon(Symbol::pageSizeLines, color, size));
    m_previous->setIcon(SymbolPainter::icon(Symbol::chevronLeft, color, size));
    m_next->setIcon(SymbolPainter::icon(Symbol::chevronRight, color, size));
}

void TableStatusBar::resizeEvent(QResizeEvent* event)
{
    // The width limits for the selection summary and the query time may have been crossed.
    QWidget::resizeEvent(event);
    updateVisibility();
}

void TableStatusBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyFonts();
        applyIcons();
    }
}

}  // namespace vorn
