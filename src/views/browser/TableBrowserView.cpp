/*
 * Runs one table tab: it loads pages, shows them in the grid, collects edits and commits them.
 * Sort, filter and paging actions update this view or its binding and start loadData(), which puts
 * the page into the binding; the binding's change signals then redraw grid, content and status bar
 * through onStateChanged(). Edits are made in m_editState and copied, slightly delayed, to the
 * window's shared m_editBuffer, from which runCommit() takes those of this table. Local edits
 * refer to rows by index, so actions that would load other rows are refused while any are unsaved.
 */
#include "views/browser/TableBrowserView.h"

#include "views/browser/ChangePreviewSheet.h"
#include "views/browser/CommitErrorSheet.h"
#include "views/browser/CustomPageSizeSheet.h"
#include "views/grid/DataGridEditState.h"
#include "views/grid/DataGridView.h"
#include "views/filter/FilterBar.h"
#include "views/components/LoadErrorPanel.h"
#include "views/components/LoadingPlaceholderView.h"
#include "views/browser/TablePageLoader.h"
#include "views/browser/TablePropertiesPanel.h"
#include "views/browser/TableStatusBar.h"
#include "views/browser/TableStructureView.h"
#include "views/tabs/BottomBarRoom.h"
#include "views/tabs/TableTabBinding.h"
#include "views/AppNotifications.h"
#include "database/DatabaseError.h"
#include "database/DatabaseErrorMessage.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "services/TableEditCommit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {
constexpr double placeholderHeaderHeight = 28;

QColor placeholderStripeColor()
{
    QColor color(Qt::gray);
    color.setAlphaF(0.06f);
    return color;
}

// Inserts and deletes change the table's total, updates don't. After a commit this decides whether
// the rows must be counted again.
bool changesRowCount(const QList<DatabaseEditPtr>& edits)
{
    return std::any_of(edits.cbegin(), edits.cend(), [](const DatabaseEditPtr& edit) {
        return edit->kind() != DatabaseEdit::Kind::updateRow;
    });
}
}  // namespace

// Keep this ascending: availablePageSizes() returns it unsorted when the current size is already
// in it.
const QList<int> TableBrowserView::presetPageSizes{50, 100, 500, 1000};

// The edit buffer and settings in the context are dereferenced here and must not be null; barRoom
// may be. Signals are connected only after the widgets are in their layouts, and the first load
// starts last, when everything it reports to is in place.
TableBrowserView::TableBrowserView(TableTabBinding* binding, const TabViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_binding(binding)
    , m_session(context.session)
    , m_editBuffer(*context.editBuffer)
    , m_settings(*context.settings)
    , m_editState(new DataGridEditState(this))
    , m_loader(new TablePageLoader(m_session, *binding, m_settings, this))
    , m_mirror(m_editBuffer, *m_editState)
    , m_content(new QStackedWidget(this))
    , m_placeholder(new LoadingPlaceholderView(m_settings.dataRowLineHeight(), m_settings, placeholderStripeColor(),
                                               placeholderHeaderHeight, m_content))
    , m_errorPanel(new LoadErrorPanel(m_content))
    , m_dataPage(new QWidget(m_content))
    , m_filterBar(new FilterBar(m_dataPage))
    , m_grid(new DataGridView(m_dataPage))
    , m_statusBar(new TableStatusBar(m_settings, this))
{
    // The view takes ownership, so the binding is destroyed along with it.
    m_binding->setParent(this);
    buildContent();
    if (BottomBarRoom* room = context.barRoom) {
        keepBarRoom(room->height());
        connect(room, &BottomBarRoom::heightChanged, this, &TableBrowserView::keepBarRoom);
    }
    connectSignals();
    installShortcuts();
    onStateChanged();

    // A binding already marked as loaded shows what it holds instead of reading the table again.
    if (!m_binding->hasLoaded()) {
        m_binding->setHasLoaded(true);
        startLoad();
    }
}

TableBrowserView::~TableBrowserView() = default;

void TableBrowserView::buildContent()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_statusBar);

    auto* dataLayout = new QVBoxLayout(m_dataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->setSpacing(0);
    dataLayout->addWidget(m_filterBar);
    dataLayout->addWidget(m_grid, 1);
    m_grid->setEditState(m_editState);

    m_content->addWidget(m_placeholder);
    m_content->addWidget(m_errorPanel);
    m_content->addWidget(m_dataPage);
}

// The window's pending-changes bar lies over the bottom of the content, just
// above the status bar: the content ends where the bar begins.
void TableBrowserView::keepBarRoom(int roomHeight)
{
    // Part of the room is already covered by the status bar. With a room of 60 and a status bar of
    // 24 the content gives up 36; a smaller room gives 0, never a negative margin.
    m_content->setContentsMargins(0, 0, 0, std::max(0, roomHeight - TableStatusBar::fullHeight()));
}

void TableBrowserView::connectSignals()
{
    connect(m_binding, &TableTabBinding::changed, this, &TableBrowserView::onStateChanged);
    connect(m_binding, &TableTabBinding::pageSizeChanged, this, &TableBrowserView::onStateChanged);
    connect(m_binding, &TableTabBinding::refreshRequested, this, &TableBrowserView::refresh);
    connect(m_binding, &TableTabBinding::commitRequested, this, &TableBrowserView::commitChanges);
    connect(m_binding, &TableTabBinding::discardRequested, this, &TableBrowserView::discardChanges);
    connect(m_editState, &DataGridEditState::changed, this, &TableBrowserView::onEditStateChanged);
    connect(&m_editBuffer, &EditBuffer::pendingEditsRequested, this, &TableBrowserView::onPendingEditsRequested);
    connect(&m_editBuffer, &EditBuffer::editsCommitted, this, &TableBrowserView::onEditsCommitted);
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &TableBrowserView::updateStatusBar);
    connect(m_session.get(), &DatabaseSession::isCommittingChanged, this,
            &TableBrowserView::onSessionCommittingChanged);
    // Called once by hand because a commit may already be running when the tab is built, and no
    // signal would announce it.
    onSessionCommittingChanged();

    connect(m_errorPanel, &LoadErrorPanel::retryClicked, this, &TableBrowserView::startLoad);
    connect(m_filterBar, &FilterBar::applyRequested, this, [this](const QString& text) {
        setWhereClause(text);
        applyFilterExpression();
    });
    connect(m_filterBar, &FilterBar::clearRequested, this, &TableBrowserView::clearFilter);
    connect(m_grid, &DataGridView::sortRequested, this, &TableBrowserView::handleSort);
    // The selection is kept here as well, since the status bar counts the rows, and copy and paste
    // act on the cell.
    connect(m_grid, &DataGridView::rowSelectionChanged, this,
            [this](const RowRanges& rows, std::optional<CellEdit> cell) {
                m_selectedRows = rows;
                m_selectedCell = cell;
                updateStatusBar();
            });
    m_grid->setOnSelectAll([this] { selectAll(); });
    m_grid->setOnUndo([this] { undoLastChange(); });
    // A pick in the table palette: only the shown table of the active window.
    connect(&AppNotifications::shared(), &AppNotifications::focusTableView, this, [this] {
        if (isVisible() && isActiveWindow())
            m_grid->focusTableViewRequested();
    });
    connect(&m_settings, &AppSettings::dataRowLineHeightChanged, this,
            [this] { m_placeholder->setRowHeight(m_settings.dataRowLineHeight()); });

    connect(m_statusBar, &TableStatusBar::modeChosen, this, &TableBrowserView::selectViewMode);
    connect(m_statusBar, &TableStatusBar::addRowClicked, this, &TableBrowserView::createNewRow);
    connect(m_statusBar, &TableStatusBar::pageSizeChosen, this, &TableBrowserView::choosePageSize);
    connect(m_statusBar, &TableStatusBar::customPageSizeRequested, this, &TableBrowserView::openCustomPageSize);
    connect(m_statusBar, &TableStatusBar::previousPageClicked, this, &TableBrowserView::previousPage);
    connect(m_statusBar, &TableStatusBar::nextPageClicked, this, &TableBrowserView::nextPage);
    connect(m_statusBar, &TableStatusBar::previewClicked, this, &TableBrowserView::showChangePreview);
}

void TableBrowserView::installShortcuts()
{
    // The shortcuts work wherever the focus is in the window, but Qt ignores them while their
    // parent widget is hidden, so a tab that isn't shown doesn't react.
    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* item = new QShortcut(keys, this);
        item->setContext(Qt::WindowShortcut);
        connect(item, &QShortcut::activated, this, action);
    };
    // The check is needed here because nextPage() itself only looks at unsaved edits, not at a
    // running load or a short last page.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] {
        if (canGoNext())
            nextPage();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] {
        if (canGoPrevious())
            previousPage();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { selectViewMode(TableBrowserViewMode::data); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
             [this] { selectViewMode(TableBrowserViewMode::structure); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { toggleFilterRow(); });

    // The grid's own keys, only while the grid is shown.
    const auto gridShortcut = [this](QKeySequence keys, auto action) {
        auto* item = new QShortcut(keys, m_dataPage);
        item->setContext(Qt::WindowShortcut);
        connect(item, &QShortcut::activated, this, action);
    };
    gridShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { createNewRow(); });
    gridShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { createNewRow(); });
    // A focused text field claims the copy and paste keys for itself before a shortcut sees them,
    // so these two act on the cell only when no such field has the focus.
    gridShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copySelectedCell(); });
    gridShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { pasteIntoSelectedCell(); });
}

QString TableBrowserView::tableName() const
{
    return m_binding->tableName();
}

// Sets the clause used for queries and the text in the filter bar together, so the two can't drift
// apart.
void TableBrowserView::setWhereClause(const QString& text)
{
    m_whereClause = text;
    m_filterBar->setFilterExpression(text);
}

// A size that isn't a preset is sorted in: 250 gives 50, 100, 250, 500, 1000.
QList<int> TableBrowserView::availablePageSizes(int pageSize)
{
    QList<int> sizes = presetPageSizes;
    if (!sizes.contains(pageSize)) {
        sizes.append(pageSize);
        std::sort(sizes.begin(), sizes.end());
    }
    return sizes;
}

QList<int> TableBrowserView::availablePageSizes() const
{
    return availablePageSizes(m_binding->pageSize());
}

bool TableBrowserView::hasUnsavedChanges() const
{
    return m_editState->hasUnsavedChanges();
}

int TableBrowserView::changeCount() const
{
    return int(m_editState->editBuffer().size() + m_editState->deletedRows().size() + m_editState->newRows().size());
}

bool TableBrowserView::tableHasPrimaryKey() const
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    // Before a page has arrived the columns are unknown, and the table isn't reported as lacking a
    // key.
    if (!result)
        return true;
    return std::any_of(result->columns.begin(), result->columns.end(),
                       [](const ColumnInfo& column) { return column.isPrimaryKey; });
}

// A full page is taken as the sign that more rows may follow; the total isn't consulted. With a
// page size of 100, 100 rows allow the next page and 99 don't.
bool TableBrowserView::canGoNext() const
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    const qint64 rows = result ? result->rowCount() : 0;
    return rows >= m_binding->pageSize() && !m_binding->isLoading() && !hasUnsavedChanges();
}

// Pages are numbered from 0, so page 1 is the first with one before it.
bool TableBrowserView::canGoPrevious() const
{
    return m_binding->currentPage() >= 1 && !m_binding->isLoading() && !hasUnsavedChanges();
}

std::optional<QString> TableBrowserView::whereArgument() const
{
    return m_whereClause.isEmpty() ? std::nullopt : std::optional(m_whereClause);
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void TableBrowserView::startLoad()
{
    loadData();
}

// Another page, order, filter or page size is read from its first row.
void TableBrowserView::startLoadAtTop()
{
    // Used up by storePage() when a page arrives. A failed load leaves it set, so a successful
    // retry still scrolls to the top.
    m_nextPageStartsAtTop = true;
    startLoad();
}

// Reads one page with the current sort and filter, then hands it to storePage() or failLoad().
// Callers check for unsaved edits themselves, as nothing here does.
QCoro::Task<void> TableBrowserView::loadData()
{
    m_binding->setIsLoading(true);
    m_binding->setErrorMessage(std::nullopt);
    // The selection holds row indexes of the old page, which may mean other rows once the new one
    // is in.
    m_selectedRows = {};
    m_grid->setSelection({}, std::nullopt);

    // The view can be destroyed while the load is suspended; after each co_await this pointer has
    // to be checked before any member is touched.
    const QPointer<TableBrowserView> self(this);
    QCoro::Task<std::optional<TablePageLoad>> load =
        m_loader->loadPage({m_sortColumn, m_sortDirection, whereArgument()});
    std::optional<TablePageLoad> loaded = co_await std::move(load);
    // An empty result is neither stored nor reported: the loading flag stays as it is and
    // loadFinished() isn't emitted.
    if (!self || !loaded)
        co_return;
    if (!loaded->page) {
        failLoad(loaded->errorMessage);
    } else {
        // Stored along with the rows, because syncLegacyToEditBuffer() passes both to the mirror.
        m_pageSchema = loaded->schema;
        storePage(std::move(*loaded->page));
    }
}

// Takes over a loaded page. The columns are registered and the row identifiers built first, since
// both read the page, which is moved into the binding afterwards.
void TableBrowserView::storePage(QueryResult page)
{
    m_editBuffer.registerTableSchema(tableName(), page.columns);
    m_rowIndexToIdentifier.clear();
    const qint64 rows = page.rowCount();
    for (qint64 row = 0; row < rows; ++row) {
        // A row for which no identifier can be made gets no entry, so the map may hold fewer rows
        // than the page.
        if (std::optional<RowIdentifier> identifier = makeRowIdentifier(page.rowTexts(row), page.columns))
            m_rowIndexToIdentifier.insert(int(row), std::move(*identifier));
    }
    m_binding->setQueryResult(std::move(page));
    m_binding->setIsLoading(false);
    // Scrolls only after the binding has received the new rows, and clears the flag so that a
    // later refresh keeps its position.
    if (std::exchange(m_nextPageStartsAtTop, false))
        m_grid->scrollToTop();
    // The request is cleared even when a missing total would cause a count anyway; otherwise the
    // next load would count once more.
    const bool countAgain = std::exchange(m_countAgain, false);
    if (countAgain || !m_binding->totalRowCount())
        startRowCount();
    Q_EMIT loadFinished();
}

// The previous result stays in the binding, but updateContent() tests for an error first and shows
// the panel. A pending request for a recount also survives until a load succeeds.
void TableBrowserView::failLoad(const QString& message)
{
    m_binding->setErrorMessage(message);
    m_binding->setIsLoading(false);
    Q_EMIT loadFinished();
}

void TableBrowserView::startRowCount()
{
    m_loader->countRows(whereArgument());
}

void TableBrowserView::resetRowCount()
{
    m_loader->resetRowCount();
}

// A newly picked column starts descending and further clicks on it alternate: descending,
// ascending, descending. The total is left alone, as order doesn't change the number of rows.
void TableBrowserView::handleSort(const QString& column)
{
    if (hasUnsavedChanges())
        return;
    if (m_sortColumn == column) {
        m_sortDirection =
            m_sortDirection == SortDirection::ascending ? SortDirection::descending : SortDirection::ascending;
    } else {
        m_sortColumn = column;
        m_sortDirection = SortDirection::descending;
    }
    m_grid->setSortState(m_sortColumn, m_sortDirection);
    m_binding->setCurrentPage(0);
    startLoadAtTop();
}

void TableBrowserView::applyFilterExpression()
{
    if (hasUnsavedChanges())
        return;
    m_binding->setCurrentPage(0);
    // The known total belongs to the old filter and must go before the load, so that storePage()
    // sees it missing and counts again.
    resetRowCount();
    startLoadAtTop();
}

void TableBrowserView::clearFilter()
{
    if (hasUnsavedChanges())
        return;
    setWhereClause(QString());
    m_binding->setCurrentPage(0);
    resetRowCount();
    startLoadAtTop();
}

void TableBrowserView::refresh()
{
    // The structure is read again even with unsaved edits, because only a reload of the rows could
    // put other data under them.
    if (m_binding->selectedView() == TableBrowserViewMode::structure) {
        loadSchemaColumns();
        if (m_structure)
            m_structure->reloadPanes();
    }
    if (hasUnsavedChanges())
        return;
    // Rows may have come or gone since the count was taken.
    m_countAgain = true;
    // Stays on the current page and keeps the scroll position, unlike the actions that use
    // startLoadAtTop().
    startLoad();
}

void TableBrowserView::nextPage()
{
    if (hasUnsavedChanges())
        return;
    m_binding->setCurrentPage(m_binding->currentPage() + 1);
    startLoadAtTop();
}

void TableBrowserView::previousPage()
{
    if (hasUnsavedChanges() || m_binding->currentPage() < 1)
        return;
    m_binding->setCurrentPage(m_binding->currentPage() - 1);
    startLoadAtTop();
}

// Goes back to page 0 because the same page number means other rows at another size: page 3 starts
// at row 300 with 100 per page, but at row 1500 with 500.
void TableBrowserView::choosePageSize(int pageSize)
{
    if (hasUnsavedChanges() || pageSize == m_binding->pageSize())
        return;
    m_binding->setPageSize(pageSize);
    m_binding->setCurrentPage(0);
    startLoadAtTop();
}

void TableBrowserView::openCustomPageSize()
{
    if (hasUnsavedChanges())
        return;
    m_customPageSizeInput = QString::number(m_binding->pageSize());
    // Closes a form that is still open, so there is at most one.
    closeCustomPageSize();
    auto* sheet = new CustomPageSizeSheet(m_customPageSizeInput, m_settings, this);
    sheet->setWindowFlags(Qt::Popup);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &CustomPageSizeSheet::inputChanged, this, [this](const QString& text) { m_customPageSizeInput = text; });
    connect(sheet, &CustomPageSizeSheet::applied, this, &TableBrowserView::applyCustomPageSize);
    connect(sheet, &CustomPageSizeSheet::cancelled, this, &TableBrowserView::closeCustomPageSize);
    m_customPageSize = sheet;
    // The position below is computed from the form's width and height, so its size has to be
    // settled first.
    sheet->adjustSize();
    QWidget* anchor = m_statusBar->pageSizeButton();
    const QPoint anchorTop = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centres the form over the button, 4 pixels above it. The form is 200 wide, so a button
    // centred at x = 900 puts its left edge at 800.
    sheet->move(anchorTop.x() - sheet->width() / 2, anchorTop.y() - sheet->height() - 4);
    sheet->show();
}

void TableBrowserView::applyCustomPageSize(qint64 pageSize)
{
    // The limits are checked on the 64-bit value, before it is narrowed to int. A refused number
    // leaves the form open with the text as typed.
    if (pageSize < 1 || pageSize > maximumPageSize || hasUnsavedChanges())
        return;
    m_binding->setPageSize(int(pageSize));
    m_binding->setCurrentPage(0);
    closeCustomPageSize();
    startLoadAtTop();
}

void TableBrowserView::closeCustomPageSize()
{
    if (m_customPageSize)
        m_customPageSize->close();
}

// Only records the choice in the binding; updateContent() builds or removes the structure view.
// The feature check matters for the keyboard shortcut, which works without the switch in the
// status bar.
void TableBrowserView::selectViewMode(TableBrowserViewMode mode)
{
    if (mode == TableBrowserViewMode::structure && !m_session->supportedFeatures().contains(DatabaseFeatures::structureView))
        return;
    m_binding->setSelectedView(mode);
}

void TableBrowserView::selectAll()
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    if (!result)
        return;
    // New rows count as following the loaded ones: 100 loaded and 2 new rows select 0 to 101.
    const qint64 rows = result->rowCount() + m_editState->newRows().size();
    if (rows == 0)
        return;
    // Without columns there is no cell to make current, though the rows are still selected.
    if (!result->columns.isEmpty())
        m_selectedCell = CellEdit{0, 0};
    m_selectedRows = RowRanges::span(0, int(rows - 1));
    m_grid->setSelection(m_selectedRows, m_selectedCell);
    updateStatusBar();
}

void TableBrowserView::createNewRow()
{
    // The same condition as canAddRow in updateStatusBar(), repeated because the shortcuts arrive
    // here without passing the button.
    if (!m_binding->queryResult() || m_showFilterRow)
        return;
    m_grid->createNewRow();
}

void TableBrowserView::undoLastChange()
{
    m_editState->undoLastChange();
}

void TableBrowserView::discardChanges()
{
    m_editState->clear();
}

// Opening only shows the row. Closing it also drops the filter, and reloads only if one was set.
void TableBrowserView::toggleFilterRow()
{
    if (m_binding->selectedView() != TableBrowserViewMode::data || !m_binding->queryResult())
        return;
    if (!m_showFilterRow) {
        m_showFilterRow = true;
        updateContent();
        updateStatusBar();
        return;
    }
    // Must be read before setWhereClause() empties the clause, as the reload below depends on it.
    const bool filtered = !m_whereClause.isEmpty();
    // Another page under unsaved edits would move them to other rows.
    if (filtered && hasUnsavedChanges())
        return;
    m_showFilterRow = false;
    setWhereClause(QString());
    updateContent();
    updateStatusBar();
    if (filtered) {
        m_binding->setCurrentPage(0);
        resetRowCount();
        startLoadAtTop();
    }
}

// An unsaved value wins over the loaded one. A stored null is copied as the word NULL, and a cell
// with neither value, such as an untouched one in a new row, copies an empty text.
void TableBrowserView::copySelectedCell() const
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    if (!m_selectedCell || !result)
        return;
    const CellEdit cell = *m_selectedCell;
    QString text;
    if (const std::optional<QString> pending = m_editState->pendingText(cell)) {
        text = *pending;
    } else if (cell.rowIndex < result->rowCount() && cell.columnIndex < result->columnCount()) {
        const std::optional<QStringView> stored = result->cell(cell.rowIndex, cell.columnIndex);
        text = stored ? stored->toString() : QStringLiteral("NULL");
    }
    QGuiApplication::clipboard()->setText(text);
}

void TableBrowserView::pasteIntoSelectedCell()
{
    if (!m_selectedCell)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // Only a null string is refused; an empty one that isn't null is stored and blanks the cell.
    // Rows marked as deleted take no paste.
    if (text.isNull() || m_editState->isDeleted(m_selectedCell->rowIndex))
        return;
    m_editState->storeText(*m_selectedCell, text);
}

// Either count can change alone, so the signal handlers in updateContent() pass the remembered
// value for the other one. Both are kept here to outlive the structure view.
void TableBrowserView::setSchemaCounts(int columnCount, int indexCount)
{
    m_schemaColumnCount = columnCount;
    m_schemaIndexCount = indexCount;
    if (m_structure)
        m_structure->setCounts(columnCount, indexCount);
    updateStatusBar();
}

QCoro::Task<void> TableBrowserView::loadSchemaColumns()
{
    const QPointer<TableBrowserView> self(this);
    // This copy keeps the session alive while the coroutine is suspended, even if the view is
    // destroyed meanwhile.
    const std::shared_ptr<DatabaseSession> session = m_session;
    QList<ColumnInfo> columns;
    try {
        columns = co_await session->getTableSchema(tableName(), std::nullopt, true);
    } catch (...) {
        // The panel then shows no primary key, as for a table without one.
        columns.clear();
    }
    if (!self)
        co_return;
    m_schemaColumns = columns;
    // The user may have left the structure view during the wait. The columns are kept in any case,
    // and the next one gets them when it is created.
    if (m_structure)
        m_structure->propertiesPanel()->setColumns(m_schemaColumns);
}

// The grid is filled before updateContent() can bring its page to the front.
void TableBrowserView::onStateChanged()
{
    showResultInGrid();
    updateContent();
    updateStatusBar();
}

void TableBrowserView::onEditStateChanged()
{
    const bool unsaved = hasUnsavedChanges();
    m_filterBar->setEditsPending(unsaved);
    updateStatusBar();
    scheduleMirror();
    reportEditState();
}

// The window keeps the flags and the count; it has no use for preview SQL.
void TableBrowserView::reportEditState()
{
    m_binding->reportEditState(hasUnsavedChanges(), QString(), changeCount(), tableHasPrimaryKey());
}

// Combines bursts of edits: m_mirrorPending says there is something to copy, m_mirrorScheduled
// that a call is already queued. Ten changes within one pass of the event loop lead to a single
// copy. The queued call is dropped if the view is destroyed first.
void TableBrowserView::scheduleMirror()
{
    m_mirrorPending = true;
    if (std::exchange(m_mirrorScheduled, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_mirrorScheduled = false;
            mirrorIfPending();
        },
        Qt::QueuedConnection);
}

void TableBrowserView::mirrorIfPending()
{
    // During a commit the pending flag stays set, and onSessionCommittingChanged() schedules the
    // copy once the commit is over.
    if (m_mirrorPending && !m_session->isCommitting())
        syncLegacyToEditBuffer();
}

void TableBrowserView::syncLegacyToEditBuffer()
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    // Leaves before the pending flag is cleared, so the edits aren't forgotten when there are no
    // rows to match them with.
    if (!result)
        return;
    m_mirrorPending = false;
    m_mirror.mirror({tableName(), m_pageSchema, &*result, &m_rowIndexToIdentifier});
}

// A commit is about to read the buffer: a cell being typed and the edits not
// mirrored yet go in first.
void TableBrowserView::onPendingEditsRequested()
{
    if (m_session->isCommitting())
        return;
    // Has to come before the mirror step, since it may turn the text being typed into an edit. The
    // copy then happens directly, as the reader of the buffer won't wait for a queued call.
    m_grid->finishEditing();
    mirrorIfPending();
}

void TableBrowserView::onSessionCommittingChanged()
{
    const bool committing = m_session->isCommitting();
    // Edits are refused while a commit runs, so the set being written can't change under it.
    m_editState->setAcceptsEdits(!committing);
    if (!committing && m_mirrorPending)
        scheduleMirror();
}

// Committed edits are done with: the rows behind them leave the local edits,
// so they are neither shown as pending nor sent again.
void TableBrowserView::onEditsCommitted(const QSet<QUuid>& ids)
{
    // Translates the edit ids back to rows, with loaded and new rows kept apart because dropRows()
    // takes them separately.
    const TableEditMirror::Rows rows = m_mirror.rowsOf(ids);
    if (!rows.isEmpty())
        m_editState->dropRows(rows.loadedRows, rows.newRows);
}

// The buffer is shared by the window, so edits of other tables and structure changes are left out
// and stay pending.
QList<DatabaseEditPtr> TableBrowserView::rowEditsOfTable() const
{
    QList<DatabaseEditPtr> edits;
    const QString table = tableName();
    for (const DatabaseEditPtr& edit : m_editBuffer.pendingEdits()) {
        if (!edit->isDDL() && edit->table == table)
            edits.append(edit);
    }
    return edits;
}

void TableBrowserView::commitChanges()
{
    runCommit();
}

// Collects the edits, takes the session's commit lock, writes them, and on success reloads the
// table list and the page. On failure the local edits stay and the error sheet opens. With nothing
// to commit it goes straight to commitFinished().
QCoro::Task<void> TableBrowserView::runCommit()
{
    if (m_isCommitting || m_session->isCommitting())
        co_return;
    // Mirrors this tab's edits too.
    m_editBuffer.requestPendingEdits();
    const std::shared_ptr<DatabaseSession> session = m_session;
    // Taken after the edits were requested, because onPendingEditsRequested() does nothing once
    // the session is committing. If the lock is refused, no state has been changed that would need
    // undoing. It lives in the coroutine, so the early returns below release it too.
    std::optional<DatabaseSession::CommitLock> lock = session->tryLockCommit();
    if (!lock)
        co_return;
    const QPointer<TableBrowserView> self(this);
    m_isCommitting = true;
    m_commitError.reset();

    const QList<DatabaseEditPtr> edits = rowEditsOfTable();
    if (!edits.isEmpty()) {
        // The window's buffer outlives a tab closed while its commit runs:
        // what was committed must leave it all the same.
        const QPointer<EditBuffer> buffer(&m_editBuffer);
        QCoro::Task<TableCommitOutcome> commit = TableEditCommit::commit(session, edits);
        const TableCommitOutcome outcome = co_await std::move(commit);
        // Runs before the check of self, as it needs only the buffer and not this view.
        if (outcome.succeeded() && buffer)
            buffer->removeCommittedEdits(QSet<QUuid>(outcome.appliedEditIds.cbegin(), outcome.appliedEditIds.cend()));
        if (!self)
            co_return;
        if (!outcome.succeeded()) {
            m_commitError = outcome.errorMessage;
            m_commitErrorSQL = outcome.errorSQL;
            // The sheet is opened without blocking, so the lock is released right after and not
            // when the user closes it.
            presentCommitError();
        } else {
            m_commitErrorSQL.reset();
            m_editState->clear();
            // Keeps a recount that was requested earlier, even if these edits are all updates.
            m_countAgain = m_countAgain || changesRowCount(edits);
            co_await session->reloadTableList();
            if (!self)
                co_return;
            // Awaited, unlike in startLoad(), so the lock is held and commitFinished() waits until
            // the fresh page has been handled.
            co_await loadData();
            if (!self)
                co_return;
        }
    }
    // Lock and flag are both cleared before the signal, so a listener can start the next commit at
    // once.
    lock.reset();
    m_isCommitting = false;
    Q_EMIT commitFinished();
}

void TableBrowserView::presentCommitError()
{
    m_showCommitErrorAlert = true;
    // A sheet left from an earlier failure is replaced, so two errors never stack up.
    if (m_commitErrorSheet)
        m_commitErrorSheet->deleteLater();
    auto* sheet = new CommitErrorSheet(CommitErrorSheet::errorText(m_commitError), m_commitErrorSQL, m_settings, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &CommitErrorSheet::dismissed, this, &TableBrowserView::dismissCommitError);
    m_commitErrorSheet = sheet;
    sheet->open();
}

void TableBrowserView::dismissCommitError()
{
    // The stored error goes with the sheet; the edits that failed are untouched and can be
    // committed again.
    m_showCommitErrorAlert = false;
    m_commitError.reset();
    m_commitErrorSQL.reset();
}

CommitErrorSheet* TableBrowserView::commitErrorSheet() const
{
    return m_commitErrorSheet;
}

ChangePreviewSheet* TableBrowserView::changePreviewSheet() const
{
    return m_previewSheet;
}

void TableBrowserView::showChangePreview()
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    // While a preview is open, another click changes nothing.
    if (!result || m_previewSheet)
        return;
    auto* sheet = new ChangePreviewSheet(*m_session, tableName(), m_editState->editBuffer(),
                                         m_editState->deletedRows(), m_editState->newRows(), *result, m_settings, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_previewSheet = sheet;
    sheet->open();
}

void TableBrowserView::showResultInGrid()
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    m_grid->setRowOffset(m_binding->currentPage() * m_binding->pageSize());
    // State changes also arrive for things like the loading flag. Comparing ids keeps the grid
    // from being filled again with a result it already shows; the row offset is set before this,
    // as it depends on the page and not on the id.
    if (!result || result->id == m_gridResultId)
        return;
    m_gridResultId = result->id;
    std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
    QStringList columnNames;
    for (const ColumnInfo& column : result->columns)
        columnNames.append(column.name);
    m_filterBar->setColumnNames(columnNames);
    m_filterBar->setWhereKeywords(driver ? driver->getWhereClauseKeywords() : QStringList());
    CellFormatter formatter;
    // The formatter holds its own reference to the driver, which therefore lives as long as the
    // grid uses it.
    if (driver)
        formatter = [driver](const QString& type) { return driver->getValueRenderer(type); };
    m_grid->setResult(*result, std::move(formatter));
}

// Chooses what the content area shows, in this order: structure, error, placeholder, rows. A
// reload over an existing result keeps the rows visible, because the placeholder appears only when
// there is none.
void TableBrowserView::updateContent()
{
    m_filterBar->setVisible(m_showFilterRow && m_binding->queryResult().has_value());
    const bool structureMode = m_binding->selectedView() == TableBrowserViewMode::structure;
    // The structure view exists only while its mode is selected. Counts and columns remembered
    // from last time fill it at once, before the fresh load answers.
    if (structureMode && !m_structure) {
        m_structure = new TableStructureView(m_session, m_editBuffer, tableName(), m_settings, m_content);
        m_structure->setCounts(m_schemaColumnCount, m_schemaIndexCount);
        m_structure->propertiesPanel()->setColumns(m_schemaColumns);
        connect(m_structure, &TableStructureView::columnCountChanged, this,
                [this](int count) { setSchemaCounts(count, m_schemaIndexCount); });
        connect(m_structure, &TableStructureView::indexCountChanged, this,
                [this](int count) { setSchemaCounts(m_schemaColumnCount, count); });
        m_content->addWidget(m_structure);
        loadSchemaColumns();
    } else if (!structureMode && m_structure) {
        m_content->removeWidget(m_structure);
        // The member is null before the deletion starts, so code that runs during it and tests
        // m_structure won't touch a half-destroyed widget.
        delete std::exchange(m_structure, nullptr);
    }

    if (structureMode)
        m_content->setCurrentWidget(m_structure);
    else if (const std::optional<QString> message = m_binding->errorMessage()) {
        m_errorPanel->setMessage(*message);
        m_content->setCurrentWidget(m_errorPanel);
    } else if (!m_binding->queryResult())
        m_content->setCurrentWidget(m_placeholder);
    else
        m_content->setCurrentWidget(m_dataPage);
}

QWidget* TableBrowserView::currentContent() const
{
    return m_content->currentWidget();
}

// Builds the complete state anew on each call instead of patching single fields, so callers
// needn't know which parts their change affects.
void TableBrowserView::updateStatusBar()
{
    const std::optional<QueryResult> result = m_binding->queryResult();
    const bool unsaved = hasUnsavedChanges();
    TableStatusBar::State state;
    state.showsModeSwitch = m_session->supportedFeatures().contains(DatabaseFeatures::structureView);
    state.mode = m_binding->selectedView();
    state.hasResult = result.has_value();
    state.pageSize = m_binding->pageSize();
    // Widened before multiplying, so a far page can't overflow: page 3 with 100 rows gives 300,
    // and large products stay exact in 64 bits.
    state.offset = qint64(m_binding->currentPage()) * state.pageSize;
    state.rowsOnPage = result ? result->rowCount() : 0;
    state.totalRowCount = m_binding->totalRowCount();
    state.selectedRowCount = m_selectedRows.count();
    state.executionTime = result ? result->executionTime : 0;
    state.pageSizes = availablePageSizes();
    state.canAddRow = result.has_value() && !m_showFilterRow;
    state.canChangePageSize = !unsaved;
    state.canGoPrevious = canGoPrevious();
    state.canGoNext = canGoNext();
    state.hasLocalChanges = unsaved;
    state.schemaColumnCount = m_schemaColumnCount;
    state.schemaIndexCount = m_schemaIndexCount;
    m_statusBar->setState(state);
}

}  // namespace vorn
