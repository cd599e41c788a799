/*
 * Lays out, paints and handles input for a row of tab buttons that mirrors the open tabs of the
 * model. Model signals rebuild m_buttons or lay it out again; painting, hit tests and tooltips all
 * read that geometry through buttonRect(), which applies the scroll offset. Clicks, menu choices
 * and drops do not alter the buttons themselves: they call the model, and its signals bring the
 * result back. Hover, press and drag state is kept as tab values, not as pointers or indexes, so
 * it stays meaningful when the list is rebuilt.
 */
#include "views/tabs/DatabaseTabBar.h"

#include "views/components/SymbolPainter.h"
#include "views/tabs/TabModel.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEasingCurve>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStringDecoder>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>

namespace vorn {

namespace {
// The mark of a tab's kind: a terminal, a grid, a framed plus, a page of text.
Symbol symbolOf(DatabaseTab::Kind kind)
{
    switch (kind) {
    case DatabaseTab::Kind::query:
        return Symbol::queryTab;
    case DatabaseTab::Kind::table:
        return Symbol::tableTab;
    case DatabaseTab::Kind::newTable:
        return Symbol::newTableTab;
    case DatabaseTab::Kind::queryLog:
        return Symbol::queryLogTab;
    }
    return Symbol::queryLogTab;
}

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int partSpacing = 6;
constexpr int closeControlSide = 14;
constexpr int cornerRadius = 6;
constexpr int scrollDuration = 200;

QColor withAlpha(QColor colour, double alpha)
{
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with a
    // factor of 0.2 ends at 0.1.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// The rectangle with its two top corners rounded; closed along the bottom for
// a fill, open there for the outline of the selected tab.
QPainterPath topRoundedShape(const QRectF& rect, bool closed)
{
    const double diameter = 2.0 * cornerRadius;
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + cornerRadius);
    // Angles run counter-clockwise from three o'clock, so starting at 180 with a sweep of -90
    // draws clockwise from the left edge to the top edge. The second arc goes on from the top, at
    // 90, to the right edge.
    path.arcTo(QRectF(rect.left(), rect.top(), diameter, diameter), 180, -90);
    path.lineTo(rect.right() - cornerRadius, rect.top());
    path.arcTo(QRectF(rect.right() - diameter, rect.top(), diameter, diameter), 90, -90);
    path.lineTo(rect.bottomRight());
    if (closed)
        path.closeSubpath();
    return path;
}
}  // namespace

DatabaseTabBar::DatabaseTabBar(TabModel& model, EditBuffer& editBuffer, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_editBuffer(editBuffer)
    , m_settings(settings)
    , m_scrollAnimation(new QVariantAnimation(this))
{
    setFixedHeight(rowHeight + 1);
    // The layout decides the width whatever the tabs need; tabs that do not fit are reached by
    // scrolling.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);

    m_scrollAnimation->setDuration(scrollDuration);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setScrollOffset(value.toInt()); });

    connect(&m_model, &TabModel::openTabsChanged, this, &DatabaseTabBar::syncButtons);
    // Selection changes no widths, so a repaint is enough. The selected tab must have its button
    // by now, as scrollToSelectedTab() does nothing for a tab it cannot find.
    connect(&m_model, &TabModel::selectedTabChanged, this, [this] {
        update();
        scrollToSelectedTab();
    });
    // The temporary tab's title is italic and may differ in width, so every button after it can
    // move; a repaint alone would leave the positions stale.
    connect(&m_model, &TabModel::temporaryTabChanged, this, &DatabaseTabBar::layOutButtons);
    connect(&m_model, &TabModel::tableStateChanged, this, qOverload<>(&QWidget::update));
    connect(&m_editBuffer, &EditBuffer::pendingEditsChanged, this, qOverload<>(&QWidget::update));
    connect(&m_settings, &AppSettings::settingsChanged, this, &DatabaseTabBar::layOutButtons);
    syncButtons();
}

DatabaseTabBar::~DatabaseTabBar() = default;

QString DatabaseTabBar::title(const DatabaseTab& tab)
{
    switch (tab.kind()) {
    case DatabaseTab::Kind::query:
        return QStringLiteral("Query");
    case DatabaseTab::Kind::table:
        return tab.tableName();
    case DatabaseTab::Kind::queryLog:
        return QStringLiteral("Log");
    case DatabaseTab::Kind::newTable:
        return QStringLiteral("New Table");
    }
    return {};
}

// Buttons and their geometry.

void DatabaseTabBar::syncButtons()
{
    // This invalidates every Button pointer from buttonAt(). The new buttons have no position or
    // width until layOutButtons() runs at the end.
    m_buttons.clear();
    for (const DatabaseTab& tab : m_model.openTabs())
        m_buttons.append(Button{tab, 0, 0, title(tab), QString()});
    // A closed tab leaves no hover or drop mark behind for a later tab of
    // the same id.
    for (std::optional<DatabaseTab>* mark : {&m_hoveredTab, &m_closeHoveredTab, &m_dropTargetTab}) {
        if (*mark && !m_model.isOpen(**mark))
            mark->reset();
    }
    setVisible(!m_buttons.isEmpty());
    layOutButtons();
}

void DatabaseTabBar::layOutButtons()
{
    // The rectangle functions read these cached sizes, so they must be renewed before anything is
    // positioned or hit-tested.
    m_metrics = metrics();
    const QFontMetrics upright(m_metrics.font);
    const QFontMetrics italic(m_metrics.italicFont);
    int left = 0;
    for (Button& button : m_buttons) {
        // An empty optional equals no tab, so without a temporary tab all titles are measured
        // upright. The font must match the one paintButton() uses, or the elided text would not
        // fit its space.
        const QFontMetrics& fontMetrics = m_model.temporaryTab() == button.tab ? italic : upright;
        button.shownTitle = fontMetrics.elidedText(button.title, Qt::ElideMiddle, maximumTitleWidth);
        const int titleWidth = std::min(fontMetrics.horizontalAdvance(button.shownTitle), maximumTitleWidth);
        button.left = left;
        // With an icon of 13 and a title of 40 pixels the width is 12 + 13 + 6 + 40 + 6 + 14 + 12
        // = 103. closeRect() and titleRect() take this sum apart again, so a new part must be
        // added there too.
        button.width = horizontalPadding + m_metrics.iconSide + partSpacing + titleWidth + partSpacing
            + closeControlSide + horizontalPadding;
        left += button.width;
    }
    // Setting the same offset again clamps it to the new content width: at offset 400 in a bar 500
    // wide, content shrinking to 600 brings it to 100. When the offset stays the same this returns
    // early, so the hover and the repaint are still needed below.
    setScrollOffset(m_scrollOffset);
    refreshHover();
    update();
}

DatabaseTabBar::Metrics DatabaseTabBar::metrics() const
{
    Metrics sizes;
    sizes.font = m_settings.getUIFont();
    sizes.italicFont = sizes.font;
    sizes.italicFont.setItalic(true);
    // QFontInfo gives the pixel size really used, also for a font set in points, for which
    // QFont::pixelSize() returns -1.
    sizes.iconSide = std::max(10, QFontInfo(sizes.font).pixelSize());
    const int contentHeight = std::max({sizes.iconSide, QFontMetrics(sizes.font).height(), closeControlSide});
    // Content 17 high gives 17 + 16 = 33; content 24 high would give 40 and is held at the row's
    // 36.
    sizes.height = std::min(rowHeight, contentHeight + 2 * verticalPadding);
    return sizes;
}

int DatabaseTabBar::contentWidth() const
{
    return m_buttons.isEmpty() ? 0 : m_buttons.last().left + m_buttons.last().width;
}

QRect DatabaseTabBar::buttonRect(const Button& button) const
{
    return QRect(button.left - m_scrollOffset, (rowHeight - m_metrics.height) / 2, button.width, m_metrics.height);
}

QRect DatabaseTabBar::closeRect(const Button& button) const
{
    const QRect tab = buttonRect(button);
    // QRect::right() is the last pixel inside, hence the + 1. For a button 103 wide at 0 the
    // control starts at 102 + 1 - 12 - 14 = 77.
    return QRect(tab.right() + 1 - horizontalPadding - closeControlSide, tab.top() + (tab.height() - closeControlSide) / 2,
                 closeControlSide, closeControlSide);
}

QRect DatabaseTabBar::titleRect(const Button& button) const
{
    const QRect tab = buttonRect(button);
    const int left = tab.left() + horizontalPadding + m_metrics.iconSide + partSpacing;
    // The title gets what is left between icon and close control. In a button 103 wide at 0 with
    // an icon of 13 that is 77 - 6 - 31 = 40, the title width it was laid out with.
    return QRect(left, tab.top(), closeRect(button).left() - partSpacing - left, tab.height());
}

// The pointer leads into m_buttons and holds only until syncButtons() rebuilds the list. Copy the
// tab out before calling anything that may change the open tabs.
const DatabaseTabBar::Button* DatabaseTabBar::buttonAt(const QPoint& position) const
{
    for (const Button& button : m_buttons) {
        if (buttonRect(button).contains(position))
            return &button;
    }
    return nullptr;
}

int DatabaseTabBar::indexOf(const DatabaseTab& tab) const
{
    for (int index = 0; index < m_buttons.size(); ++index) {
        if (m_buttons.at(index).tab == tab)
            return index;
    }
    return -1;
}

QRect DatabaseTabBar::tabRect(int index) const
{
    return index >= 0 && index < count() ? buttonRect(m_buttons.at(index)) : QRect();
}

QRect DatabaseTabBar::closeControlRect(int index) const
{
    return index >= 0 && index < count() ? closeRect(m_buttons.at(index)) : QRect();
}

std::optional<int> DatabaseTabBar::indexAt(const QPoint& position) const
{
    const Button* button = buttonAt(position);
    // Subtracting the start of the list's contiguous storage turns the pointer into its index.
    return button ? std::optional(int(button - m_buttons.constData())) : std::nullopt;
}

// What a button shows.

DatabaseTabBar::CloseMark DatabaseTabBar::closeMark(const Button& button) const
{
    const bool unsaved = m_model.tabHasUnsavedChanges(button.tab);
    if (!unsaved && m_model.selectedTab() != button.tab && m_hoveredTab != button.tab)
        return CloseMark::none;
    // Unsaved changes show as a dot even on a tab that is neither selected nor hovered. The dot
    // gives way to the cross only when the pointer is on the control itself, not elsewhere on the
    // button.
    return !unsaved || m_closeHoveredTab == button.tab ? CloseMark::cross : CloseMark::unsavedDot;
}

DatabaseTabBar::CloseMark DatabaseTabBar::closeMark(int index) const
{
    // The index must be below count() and not negative; unlike tabRect(), this and the next two
    // methods have no fallback for one out of range.
    return closeMark(m_buttons.at(index));
}

QString DatabaseTabBar::shownTitle(int index) const
{
    return m_buttons.at(index).shownTitle;
}

QFont DatabaseTabBar::titleFont(int index) const
{
    return m_model.temporaryTab() == m_buttons.at(index).tab ? m_metrics.italicFont : m_metrics.font;
}

QString DatabaseTabBar::toolTipAt(const QPoint& position) const
{
    const Button* button = buttonAt(position);
    if (!button)
        return {};
    if (closeRect(*button).contains(position))
        return m_model.tabHasUnsavedChanges(button->tab) ? QStringLiteral("Unsaved changes") : QStringLiteral("Close tab");
    // The full title, because the shown one may be elided in the middle.
    if (titleRect(*button).contains(position))
        return button->title;
    return {};
}

QColor DatabaseTabBar::secondaryColour() const
{
    return palette().color(QPalette::PlaceholderText);
}

// Painting.

void DatabaseTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(0, 0, width(), rowHeight, palette().color(QPalette::Base));
    for (const Button& button : m_buttons) {
        const QRect tab = buttonRect(button);
        // Buttons scrolled wholly out of view are skipped.
        if (tab.right() >= 0 && tab.left() < width())
            paintButton(painter, button);
    }
    painter.fillRect(0, rowHeight, width(), 1, palette().color(QPalette::Mid));
}

void DatabaseTabBar::paintButton(QPainter& painter, const Button& button) const
{
    const Metrics& sizes = m_metrics;
    const bool selected = m_model.selectedTab() == button.tab;
    painter.save();
    // Set before any part is drawn, so background, icon, title and close control are dimmed alike;
    // the save and restore around it keep it from the next button.
    painter.setOpacity(m_draggingTab == button.tab ? 0.5 : 1.0);
    paintBackground(painter, button);

    const QRect tab = buttonRect(button);
    const QRectF iconSquare(tab.left() + horizontalPadding, tab.top() + (tab.height() - sizes.iconSide) / 2,
                            sizes.iconSide, sizes.iconSide);
    SymbolPainter::paint(painter, iconSquare, symbolOf(button.tab.kind()),
                         selected ? m_settings.getAccentColor() : secondaryColour());

    painter.setFont(m_model.temporaryTab() == button.tab ? sizes.italicFont : sizes.font);
    painter.setPen(selected ? palette().color(QPalette::WindowText) : secondaryColour());
    painter.drawText(titleRect(button), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button.shownTitle);

    paintCloseControl(painter, button);
    painter.restore();
}

void DatabaseTabBar::paintBackground(QPainter& painter, const Button& button) const
{
    const QRectF tab = buttonRect(button);
    const QPainterPath shape = topRoundedShape(tab, true);
    const QColor primary = palette().color(QPalette::WindowText);
    const bool selected = m_model.selectedTab() == button.tab;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        // The same shape one pixel higher, in faint black, leaves a thin shadow along the top once
        // the fills below cover the rest.
        painter.fillPath(shape.translated(0, -1), QColor(0, 0, 0, 26));
        const QColor window = palette().color(QPalette::Window);
        QLinearGradient gradient(tab.topLeft(), tab.bottomLeft());
        gradient.setColorAt(0, window);
        gradient.setColorAt(1, withAlpha(window, 0.95));
        painter.fillPath(shape, gradient);
        painter.fillPath(shape, withAlpha(primary, 0.04));
    } else if (m_hoveredTab == button.tab) {
        painter.fillPath(shape, withAlpha(secondaryColour(), 0.1));
    }
    if (m_dropTargetTab == button.tab)
        painter.fillPath(shape, withAlpha(m_settings.getAccentColor(), 0.2));
    if (selected) {
        painter.setPen(QPen(withAlpha(primary, 0.1), 1));
        // The half-pixel inset puts the one-pixel pen on pixel centres; on whole coordinates
        // antialiasing would spread the line over two pixels.
        painter.drawPath(topRoundedShape(tab.adjusted(0.5, 0.5, -0.5, 0), false));
    }
    painter.restore();
}

void DatabaseTabBar::paintCloseControl(QPainter& painter, const Button& button) const
{
    const CloseMark mark = closeMark(button);
    // Leaving before save() keeps the save and restore calls paired.
    if (mark == CloseMark::none)
        return;
    const QRectF control = closeRect(button);
    const QPointF centre = control.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (mark == CloseMark::unsavedDot) {
        painter.setBrush(secondaryColour());
        painter.drawEllipse(centre, 3.5, 3.5);
    } else {
        if (m_closeHoveredTab == button.tab) {
            painter.setBrush(withAlpha(secondaryColour(), 0.15));
            painter.drawEllipse(control);
        }
        constexpr double arm = 3;
        painter.setPen(QPen(secondaryColour(), 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    }
    painter.restore();
}

// Scrolling.

int DatabaseTabBar::clampedOffset(int offset) const
{
    // The inner maximum keeps the upper bound from dropping below 0, which std::clamp does not
    // allow. Content of 600 in a width of 500 scrolls from 0 to 100; content of 300 stays at 0.
    return std::clamp(offset, 0, std::max(0, contentWidth() - width()));
}

void DatabaseTabBar::setScrollOffset(int offset)
{
    const int clamped = clampedOffset(offset);
    if (clamped == m_scrollOffset)
        return;
    m_scrollOffset = clamped;
    refreshHover();
    update();
}

void DatabaseTabBar::scrollToSelectedTab()
{
    const std::optional<DatabaseTab>& selected = m_model.selectedTab();
    const int index = selected ? indexOf(*selected) : -1;
    if (index < 0)
        return;
    const Button& button = m_buttons.at(index);
    // A button at 400 with width 100 in a bar 300 wide gives 400 + 50 - 150 = 300. Clamping means
    // that tabs near either end may stop short of the centre.
    const int target = clampedOffset(button.left + button.width / 2 - width() / 2);
    // Stopped before the comparison: a scroll still running towards an earlier target would
    // otherwise carry the row away from the right place.
    m_scrollAnimation->stop();
    if (target == m_scrollOffset)
        return;
    m_scrollAnimation->setStartValue(m_scrollOffset);
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void DatabaseTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A wider bar has a smaller largest offset, so the old one is clamped again to leave no gap
    // after the last tab.
    setScrollOffset(m_scrollOffset);
}

void DatabaseTabBar::wheelEvent(QWheelEvent* event)
{
    // A mouse wheel turns vertically; the row scrolls sideways either way.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas, where the device gives them, are used as they are. A usual wheel notch is an
    // angle of 120, which makes 40 pixels here.
    const int step = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                      : (angle.x() != 0 ? angle.x() : angle.y()) / 3;
    // A running animation would overwrite the wheel's offset with its next step.
    m_scrollAnimation->stop();
    setScrollOffset(m_scrollOffset - step);
    event->accept();
}

// Pointer.

bool DatabaseTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            // The buttons are not widgets of their own, so a tooltip left from one must be hidden
            // here when the pointer rests where there is no text.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void DatabaseTabBar::refreshHover()
{
    // The buttons moved under a pointer that stood still.
    if (m_pointer)
        updateHover(*m_pointer);
}

void DatabaseTabBar::updateHover(const QPoint& position)
{
    const Button* button = buttonAt(position);
    std::optional<DatabaseTab> hovered = button ? std::optional(button->tab) : std::nullopt;
    std::optional<DatabaseTab> closeHovered =
        button && closeRect(*button).contains(position) ? std::optional(button->tab) : std::nullopt;
    // Most moves stay within one button; returning here saves a repaint for each of them.
    if (hovered == m_hoveredTab && closeHovered == m_closeHoveredTab)
        return;
    m_hoveredTab = std::move(hovered);
    m_closeHoveredTab = std::move(closeHovered);
    update();
}

void DatabaseTabBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // With no pointer position, refreshHover() does nothing, so later scrolling cannot bring a
    // hover mark back.
    m_pointer.reset();
    m_hoveredTab.reset();
    m_closeHoveredTab.reset();
    update();
}

void DatabaseTabBar::mousePressEvent(QMouseEvent* event)
{
    // Pressing any button drops the earlier press, so a right press during a left click cancels
    // that click.
    m_pressedTab.reset();
    if (event->button() == Qt::LeftButton)
        pressAt(event->position().toPoint());
}

void DatabaseTabBar::pressAt(const QPoint& position)
{
    const Button* button = buttonAt(position);
    if (!button)
        return;
    m_pressedTab = button->tab;
    m_pressPosition = position;
    m_pressOnCloseControl = closeRect(*button).contains(position);
}

void DatabaseTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    m_pointer = position;
    updateHover(position);
    // A press that began on the close control never turns into a drag.
    if (!(event->buttons() & Qt::LeftButton) || !m_pressedTab || m_pressOnCloseControl)
        return;
    // The distance is horizontal plus vertical: with a threshold of 10, moving by 6 and 4 starts
    // the drag.
    if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Taking the press out first keeps later moves from starting a second drag and a later release
    // from counting as a click.
    const DatabaseTab dragged = *std::exchange(m_pressedTab, std::nullopt);
    startDrag(dragged);
}

void DatabaseTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedTab)
        return;
    // A copy, not a reference into m_buttons, because the model may have the list rebuilt while it
    // handles the call.
    const DatabaseTab pressed = *std::exchange(m_pressedTab, std::nullopt);
    const QPoint position = event->position().toPoint();
    const Button* button = buttonAt(position);
    // Releasing over another button, or over none, cancels the click.
    if (!button || button->tab != pressed)
        return;
    // The model may close the tab: nothing of this bar is touched after.
    if (m_pressOnCloseControl) {
        if (closeRect(*button).contains(position))
            m_model.closeTab(pressed);
    } else {
        m_model.handleTabSelection(pressed);
    }
}

void DatabaseTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const Button* button = buttonAt(position);
    // The double click arrives in place of a second press. With the press cleared, the release
    // that follows does not select the tab again.
    m_pressedTab.reset();
    if (event->button() != Qt::LeftButton || !button)
        return;
    if (closeRect(*button).contains(position)) {
        // A second click on a close control closes the tab now under it.
        pressAt(position);
        // The release that follows finds the press just recorded and does the closing.
        return;
    }
    // The first click has selected the tab already.
    m_model.handleTabDoubleClick(button->tab);
}

void DatabaseTabBar::contextMenuEvent(QContextMenuEvent* event)
{
    const Button* button = buttonAt(event->pos());
    if (!button)
        return;
    // popup() returns at once, and the menu deletes itself when it closes, so no pointer to it is
    // kept.
    makeContextMenu(button->tab)->popup(event->globalPos());
}

QMenu* DatabaseTabBar::makeContextMenu(const DatabaseTab& tab)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("New Tab"), this, [this] { m_model.createNewQueryTab(); });
    menu->addSeparator();
    // The tab is captured by value, since its button may be gone by the time an action is chosen.
    menu->addAction(QStringLiteral("Close Tab"), this, [this, tab] { m_model.closeTab(tab); });
    menu->addAction(QStringLiteral("Close Other Tabs"), this, [this, tab] { m_model.closeOtherTabs(tab); });
    menu->addAction(QStringLiteral("Close Tabs to the Right"), this, [this, tab] { m_model.closeTabsToRight(tab); });
    return menu;
}

// Dragging.

std::unique_ptr<QMimeData> DatabaseTabBar::dragData(const DatabaseTab& tab)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(tab.id());
    return data;
}

void DatabaseTabBar::startDrag(const DatabaseTab& tab)
{
    const int index = indexOf(tab);
    // The tab may have been closed between the press and the drag.
    if (index < 0)
        return;
    const QRect source = tabRect(index);
    // Grabbed before the tab is marked as dragged, so the picture under the pointer is not dimmed.
    const QPixmap image = grab(source);
    setDraggingTab(tab);
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence the release().
    drag->setMimeData(dragData(tab).release());
    drag->setPixmap(image);
    // The press position relative to the button keeps the picture under the pointer at the spot
    // where it was gripped.
    drag->setHotSpot(m_pressPosition - source.topLeft());
    // exec() runs events until the drag ends, and the bar may be destroyed meanwhile; the guarded
    // pointer is then null.
    const QPointer<DatabaseTabBar> self(this);
    drag->exec(Qt::MoveAction);
    // However the drag ended (on a tab, elsewhere, cancelled), the source
    // tab is no longer dimmed.
    if (self)
        self->setDraggingTab(std::nullopt);
}

void DatabaseTabBar::setDraggingTab(const std::optional<DatabaseTab>& tab)
{
    // After a drop on this bar both performDrop() and startDrag() clear the tab; this check makes
    // the second call silent, so the signal is emitted once.
    if (m_draggingTab == tab)
        return;
    m_draggingTab = tab;
    update();
    Q_EMIT draggingTabChanged();
}

void DatabaseTabBar::setDropTarget(const std::optional<DatabaseTab>& tab)
{
    if (m_dropTargetTab == tab)
        return;
    m_dropTargetTab = tab;
    update();
}

void DatabaseTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const Button* button = buttonAt(event->position().toPoint());
    setDropTarget(button ? std::optional(button->tab) : std::nullopt);
    event->setDropAction(Qt::MoveAction);
    // Accepted even between buttons: a widget that refuses the enter event gets no move events,
    // and the drag could not reach a tab later. dragMoveEvent() decides for each position.
    event->accept();
}

void DatabaseTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    const Button* button = buttonAt(event->position().toPoint());
    // Updated before the refusal below, so the mark also disappears when the drag leaves a button
    // for empty space.
    setDropTarget(button ? std::optional(button->tab) : std::nullopt);
    if (!button || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void DatabaseTabBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDropTarget(std::nullopt);
}

void DatabaseTabBar::dropEvent(QDropEvent* event)
{
    setDropTarget(std::nullopt);
    const Button* button = buttonAt(event->position().toPoint());
    if (!button || !event->mimeData()->hasText()) {
        // Nothing to read: the drag only ends.
        setDraggingTab(std::nullopt);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Copied because reordering may rebuild m_buttons while the model still reads the target.
    const DatabaseTab target = button->tab;
    performDrop(target, *event->mimeData());
}

void DatabaseTabBar::performDrop(const DatabaseTab& target, const QMimeData& data)
{
    const std::optional<QString> text = droppedText(data);
    // Text that is no tab id, such as "hello", gives no tab; the drop then only ends the drag.
    const std::optional<DatabaseTab> dragged = text ? DatabaseTab::fromId(*text) : std::nullopt;
    // A tab that is not open here (a query tab of another window) changes
    // nothing; the model checks.
    if (dragged)
        m_model.reorderTabs(*dragged, target);
    setDraggingTab(std::nullopt);
}

std::optional<QString> DatabaseTabBar::droppedText(const QMimeData& data)
{
    for (const QString& format : {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")}) {
        if (!data.hasFormat(format))
            continue;
        // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of being
        // held back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder works only when its result is converted to QString, so the explicit type
        // matters: with auto, hasError() below would be asked before any decoding.
        const QString text = decoder(data.data(format));
        // Malformed bytes end the search; the other format is not tried in their place.
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    // Links offered as text.
    return data.hasText() ? std::optional(data.text()) : std::nullopt;
}

}  // namespace vorn
