/*
 * Turns typing, arrow keys and clicks into a choice of one table. Text from the search field goes
 * to the model, whose signals come back to switch between list and empty state, scroll to the
 * selection and toggle the clear button. Keys arrive through the field's event filter or the
 * panel's own keyPressEvent, and both use handleKey. Return and row clicks end in
 * selectCurrentItem, which reads the choice from the model. The panel paints its own background
 * and separator, so the layout and paintEvent must agree on where the search bar ends.
 */
#include "CommandPaletteView.h"

#include "CommandPaletteModel.h"
#include "CommandPaletteRow.h"
#include "views/components/SymbolPainter.h"
#include "models/AppSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {
constexpr int searchBarInset = 12;
constexpr int emptySymbolSide = 32;
constexpr int separatorHeight = 1;

// Both the mask and the painted background use this outline, so they stay in step.
QPainterPath panelShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, CommandPaletteView::cornerRadius, CommandPaletteView::cornerRadius);
    return shape;
}
}  // namespace

CommandPaletteView::CommandPaletteView(QStringList tables, std::function<void(const QString&)> onSelectTable,
                                       std::function<void()> onDismiss, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_onSelectTable(std::move(onSelectTable))
    , m_onDismiss(std::move(onDismiss))
    , m_settings(settings)
    , m_model(new CommandPaletteModel(std::move(tables), this))
    , m_rowDelegate(new CommandPaletteRow(this))
{
    setFixedSize(panelWidth, panelHeight);
    // Clicks never take the focus from the search field.
    setFocusPolicy(Qt::NoFocus);

    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_rowDelegate);
    // Rows are all alike: the view lays out only the visible ones.
    m_list->setUniformItemSizes(true);
    // The selection lives in the model and the delegate paints it, so the view keeps none of its
    // own.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's own background has to show through; a filled viewport would cover it with its
    // own colour.
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);

    m_listArea = new QStackedWidget;
    m_listArea->addWidget(m_list);
    m_listArea->addWidget(makeEmptyState());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSearchBar());
    // Leaves one free pixel row below the search bar, where paintEvent draws the separator.
    layout->addSpacing(separatorHeight);
    layout->addWidget(m_listArea, 1);

    connect(m_searchField, &QLineEdit::textChanged, m_model, &CommandPaletteModel::setSearchText);
    connect(m_model, &CommandPaletteModel::searchTextChanged, this, &CommandPaletteView::searchTextChanged);
    connect(m_model, &CommandPaletteModel::modelReset, this, [this] {
        m_listArea->setCurrentWidget(m_model->rowCount() == 0 ? m_emptyState : m_list);
    });
    connect(m_model, &CommandPaletteModel::selectedIndexChanged, this, &CommandPaletteView::scrollToSelection);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(m_clearButton, &QToolButton::clicked, m_searchField, &QLineEdit::clear);
    connect(&m_settings, &AppSettings::settingsChanged, this, &CommandPaletteView::applyLook);

    // The model got its tables before modelReset was connected, so the first page is chosen here.
    m_listArea->setCurrentWidget(m_model->rowCount() == 0 ? m_emptyState : m_list);
    applyLook();
}

QWidget* CommandPaletteView::makeSearchBar()
{
    m_searchBar = new QWidget;
    m_searchSymbol = new QLabel(m_searchBar);
    m_searchField = new QLineEdit(m_searchBar);
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(QStringLiteral("Search tables..."));
    // Lets the panel see the field's keys before the field does.
    m_searchField->installEventFilter(this);
    m_clearButton = new QToolButton(m_searchBar);
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setToolTip(QStringLiteral("Clear"));
    m_clearButton->hide();

    auto* layout = new QHBoxLayout(m_searchBar);
    layout->setContentsMargins(searchBarInset, searchBarInset, searchBarInset, searchBarInset);
    layout->addWidget(m_searchSymbol);
    layout->addWidget(m_searchField, 1);
    layout->addWidget(m_clearButton);
    return m_searchBar;
}

QWidget* CommandPaletteView::makeEmptyState()
{
    m_emptyState = new QWidget;
    m_emptySymbol = new QLabel(m_emptyState);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(QStringLiteral("No tables found"), m_emptyState);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QVBoxLayout(m_emptyState);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(m_emptySymbol);
    layout->addWidget(m_emptyText);
    layout->addStretch();
    return m_emptyState;
}

void CommandPaletteView::setTables(QStringList tables)
{
    m_model->setTables(std::move(tables));
}

void CommandPaletteView::applyLook()
{
    const QFont font = m_settings.getUIFont();
    m_searchField->setFont(font);
    m_emptyText->setFont(font);
    m_rowDelegate->setFont(font);
    // The new font changes the delegate's size hint but the delegate signals nothing, so the view
    // must be reset to measure its rows again.
    m_list->reset();

    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const int symbolSide = QFontMetrics(font).ascent();
    const qreal ratio = devicePixelRatioF();
    m_searchSymbol->setPixmap(SymbolPainter::pixmap(Symbol::magnifyingGlass, secondary, symbolSide, ratio));
    m_clearButton->setIcon(QIcon(SymbolPainter::pixmap(Symbol::clearCircle, secondary, symbolSide, ratio)));
    m_clearButton->setIconSize({symbolSide, symbolSide});
    m_emptySymbol->setPixmap(
        SymbolPainter::pixmap(Symbol::magnifyingGlass, secondary, emptySymbolSide, ratio));
}

void CommandPaletteView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbols are pixmaps with their colour painted in, so a new palette means drawing them
    // again.
    if (event->type() == QEvent::PaletteChange)
        applyLook();
}

void CommandPaletteView::searchTextChanged()
{
    m_clearButton->setVisible(!m_model->searchText().isEmpty());
}

void CommandPaletteView::scrollToSelection()
{
    const QModelIndex selected = m_model->index(m_model->selectedIndex());
    // Skips the scroll when the selected index belongs to no row.
    if (selected.isValid())
        m_list->scrollTo(selected, QAbstractItemView::PositionAtCenter);
}

// Returns true when the key is used up; for other keys, such as a letter, it returns false and the
// caller passes them on.
bool CommandPaletteView::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        m_model->navigateUp();
        return true;
    case Qt::Key_Down:
        m_model->navigateDown();
        return true;
    case Qt::Key_Escape:
        m_onDismiss();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectCurrentItem();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The focus stays in the palette, never in the dimmed window behind.
        return true;
    default:
        return false;
    }
}

bool CommandPaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchField && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Shift and keypad flags are let through, as Backtab comes with Shift and keypad Enter
        // with the keypad flag. Ctrl+Up, for one, goes to the field untouched.
        if (keyEvent->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        // Qt sends ShortcutOverride before the key press; accepting it makes the key arrive as an
        // ordinary KeyPress, which handleKey then deals with.
        if (event->type() == QEvent::ShortcutOverride) {
            // The palette's keys win over window shortcuts on the same keys.
            const int key = keyEvent->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape || key == Qt::Key_Return
                || key == Qt::Key_Enter)
                event->accept();
            return false;
        }
        return handleKey(keyEvent->key());
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPaletteView::keyPressEvent(QKeyEvent* event)
{
    // Serves the keys that reach the panel itself, as between showing and the field taking the
    // focus.
    if (!(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) && handleKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void CommandPaletteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show moves the focus; showing the panel again leaves it where it is.
    if (std::exchange(m_wasShown, true))
        return;
    // Keys go to the palette at once, and to its field a moment later.
    setFocus(Qt::OtherFocusReason);
    // With the field as context, the timer's call is dropped if the field is destroyed within the
    // 100 ms.
    QTimer::singleShot(100, m_searchField, [field = m_searchField] { field->setFocus(Qt::OtherFocusReason); });
}

void CommandPaletteView::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel's own background is no click on the dimmed area.
    event->accept();
    m_searchField->setFocus(Qt::MouseFocusReason);
}

void CommandPaletteView::pickRow(int row)
{
    // selectCurrentItem reads the model's selection, so the row must be set first.
    m_model->setSelectedIndex(row);
    selectCurrentItem();
}

void CommandPaletteView::selectCurrentItem()
{
    const std::optional<QString> table = m_model->selectedTable();
    // With nothing selected, Return neither picks nor dismisses, and the panel stays open.
    if (!table)
        return;
    // The name is held in a local and dismissing comes last, so no member is used here after
    // m_onDismiss returns.
    m_onSelectTable(*table);
    m_onDismiss();
}

void CommandPaletteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Children stay inside the rounded corners.
    setMask(QRegion(panelShape(rect()).toFillPolygon().toPolygon()));
}

void CommandPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = panelShape(rect());
    painter.fillPath(shape, palette().color(QPalette::Window));
    QPainterPath searchBand;
    // QRect's bottom is its last row, hence the + 1: a bar of height 45 at the top has bottom 44,
    // the band covers rows 0 to 44, and the separator lands on row 45.
    searchBand.addRect(QRectF(0, 0, width(), m_searchBar->geometry().bottom() + 1));
    // Intersecting with the panel's shape keeps the top corners round.
    painter.fillPath(shape.intersected(searchBand), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, m_searchBar->geometry().bottom() + 1, width(), separatorHeight),
                     palette().color(QPalette::Mid));
}

}  // namespace vorn
