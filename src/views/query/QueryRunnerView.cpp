/*
 * Builds the query tab's screen, an editor above a result area, and keeps it in step with a
 * QueryRunController. Edits flow from the editor into the binding, and Run hands the cursor's
 * range to the controller, whose signals bring back new tabs, finished statements and elapsed
 * time. Nearly every such signal ends in showSelectedTab or showStatus, which work out the page
 * and status text afresh from the controller's state. The view itself remembers only the text last
 * shown, which tab the grid holds and each tab's column widths. Table names for completion are
 * fetched on the first show.
 */
#include "views/query/QueryRunnerView.h"

#include "database/DatabaseType.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "sql/SQLFormatter.h"
#include "utilities/TimeFormatter.h"
#include "views/components/ContentPlaceholder.h"
#include "views/components/LoadingPlaceholderView.h"
#include "views/components/SymbolPainter.h"
#include "views/grid/DataGridView.h"
#include "views/query/AutocompleteDataSource.h"
#include "views/query/ControlledSplitView.h"
#include "views/query/QueryResultStrip.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLEditorTheme.h"
#include "views/query/SQLTextView.h"
#include "views/tabs/QueryTabBinding.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {

constexpr int statusBarHeight = 48;
// The narrowest status bar, in pixels, that still shows the execution time.
constexpr int widthForExecutionTime = 400;

QColor stripeColor()
{
    QColor color(Qt::gray);
    color.setAlphaF(0.06f);
    return color;
}

// The filled background is the line itself: with filling off, the divider turns invisible but
// keeps its pixel of height. showSelectedTab relies on this.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setBackgroundRole(QPalette::Mid);
    line->setAutoFillBackground(true);
    return line;
}

// The count a result shows: its rows, or for a statement that returns none,
// the rows it changed.
qint64 shownCount(const QueryResult& result)
{
    // Without columns and without affectedRows the row count stands in. An UPDATE that reports 3
    // changed rows gives 3, a SELECT with 20 rows gives 20.
    return result.columns.isEmpty() ? result.affectedRows.value_or(result.rowCount()) : result.rowCount();
}

QLabel* secondaryLabel(AppSettings& settings, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(settings.getUINSFont());
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

// The controller's initialiser reads m_session, so m_session must be declared before m_controller
// in the class. The controller must also exist before buildToolbar, which asks it for the default
// limit.
QueryRunnerView::QueryRunnerView(QueryTabBinding* binding, std::shared_ptr<DatabaseSession> session,
                                 AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_settings(settings)
    , m_controller(new QueryRunController(binding, userStatementRunner(m_session),
                                          sqlDialect(m_session->connection().type), this))
    , m_autocomplete(new AutocompleteDataSource(this))
    , m_editor(new SQLCodeEditor(settings))
{
    m_editor->setEditorFont(settings.getQueryEditorNSFont());
    m_editor->setAutocompleteDataSource(m_autocomplete);
    m_editor->setTakesFocusWhenShown(true);
    m_editor->setEditable(true);
    m_editor->setWrapsText(false);

    auto* bottom = new QWidget;
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(divider(bottom));
    m_strip = new QueryResultStrip(settings, bottom);
    column->addWidget(m_strip);
    m_stripDivider = divider(bottom);
    column->addWidget(m_stripDivider);
    // The stretch of 1 gives the result area all spare height; the bars around it keep theirs.
    column->addWidget(buildResultArea(), 1);
    m_resultDivider = divider(bottom);
    column->addWidget(m_resultDivider);
    column->addWidget(buildStatusBar());

    m_split = new ControlledSplitView(250, m_editor, bottom, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);

    auto* run = new QAction(this);
    run->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // This context limits the shortcut to focus inside this view, so several open query tabs do
    // not compete for the same keys.
    run->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(run, &QAction::triggered, this, &QueryRunnerView::executeQuery);
    addAction(run);
    auto* format = new QAction(this);
    format->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    format->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(format, &QAction::triggered, this, &QueryRunnerView::formatQuery);
    addAction(format);

    // m_shownText is set before the binding is told, so that the changed signal this sets off
    // finds the text already shown and showQueryText leaves the editor alone.
    connect(m_editor, &SQLCodeEditor::textChanged, this, [this] {
        m_shownText = m_editor->text();
        m_controller->binding().setQueryText(m_shownText);
    });
    connect(&m_controller->binding(), &QueryTabBinding::changed, this, &QueryRunnerView::showQueryText);
    connect(m_controller, &QueryRunController::canRunChanged, this, &QueryRunnerView::updateCommands);
    connect(m_controller, &QueryRunController::queryTabsReplaced, this, &QueryRunnerView::showTabs);
    connect(m_controller, &QueryRunController::queryTabChanged, this, &QueryRunnerView::showTab);
    // The grid's selection is cleared first, since it refers to cells of the tab being left.
    connect(m_controller, &QueryRunController::selectedTabIndexChanged, this, [this] {
        m_grid->setSelection({}, std::nullopt);
        m_strip->setSelectedIndex(m_controller->selectedTabIndex());
        showSelectedTab();
    });
    connect(m_controller, &QueryRunController::elapsedTimeChanged, this, &QueryRunnerView::showStatus);
    connect(m_controller, &QueryRunController::runFinished, this, &QueryRunnerView::refocusAfterRun);
    connect(m_strip, &QueryResultStrip::tabChosen, m_controller, &QueryRunController::setSelectedTabIndex);
    // The view is the connection's context, so the link ends with the view even when the shared
    // session lives on.
    connect(m_session.get(), &DatabaseSession::isCommittingChanged, this,
            [this] { m_controller->setCommitRunning(m_session->isCommitting()); });
    // The signal reports only changes, so a commit already going on when the view opens has to be
    // read here.
    m_controller->setCommitRunning(m_session->isCommitting());

    // The first fill waits until all widgets exist, as these calls reach into the editor, strip,
    // grid and status bar.
    showQueryText();
    applyTheme();
    showTabs();
    updateCommands();
}

QueryRunnerView::~QueryRunnerView() = default;

QWidget* QueryRunnerView::buildToolbar()
{
    auto* toolbar = new QWidget;
    toolbar->setBackgroundRole(QPalette::Button);
    toolbar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(toolbar);
    row->addStretch(1);
    m_limitPicker = new QComboBox(toolbar);
    // The picker's rows follow allQueryLimits(), so a row index is also an index into that list.
    for (QueryLimit limit : allQueryLimits())
        m_limitPicker->addItem(toString(limit));
    m_limitPicker->setCurrentIndex(int(allQueryLimits().indexOf(m_controller->defaultLimit())));
    m_limitPicker->setFixedWidth(100);
    // Connected only after the current row is set; otherwise adding the first item, which selects
    // it, would overwrite the controller's default limit.
    connect(m_limitPicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller->setDefaultLimit(allQueryLimits().value(index, QueryLimit::oneHundred)); });
    row->addWidget(m_limitPicker);
    m_runButton = new QPushButton(QStringLiteral("Run   Ctrl+↩"), toolbar);
    m_runButton->setDefault(true);
    connect(m_runButton, &QPushButton::clicked, this, &QueryRunnerView::executeQuery);
    row->addWidget(m_runButton);
    return toolbar;
}

QWidget* QueryRunnerView::buildResultArea()
{
    m_resultArea = new QStackedWidget;
    m_resultArea->setFocusPolicy(Qt::NoFocus);
    // The order of the first two pages matters: showSelectedTab reaches the blank page by index 1,
    // so it must stay second.
    m_placeholder = new ContentPlaceholder(m_settings, m_resultArea);
    m_resultArea->addWidget(m_placeholder);
    m_resultArea->addWidget(new QWidget(m_resultArea));  // an index outside the tabs shows nothing

    m_loading = new LoadingPlaceholderView(m_settings.dataRowLineHeight(), m_settings, stripeColor(), 0, m_resultArea);
    m_resultArea->addWidget(m_loading);
    connect(&m_settings, &AppSettings::dataRowLineHeightChanged, this,
            [this] { m_loading->setRowHeight(m_settings.dataRowLineHeight()); });

    // The scroll area lets a long error message be read in full without stretching the window.
    auto* scroll = new QScrollArea(m_resultArea);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_errorPage = scroll;
    auto* errorContent = new QWidget;
    auto* errorColumn = new QVBoxLayout(errorContent);
    errorColumn->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* mark = new QLabel(errorContent);
    mark->setPixmap(SymbolPainter::icon(Symbol::warningTriangle, QColor(0xE5, 0x39, 0x35), 16).pixmap(16, 16));
    auto* title = new QLabel(QStringLiteral("Query Error"), errorContent);
    QFont bold = m_settings.getUINSFont();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    titleRow->addWidget(mark);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    errorColumn->addLayout(titleRow);
    m_errorText = secondaryLabel(m_settings, errorContent);
    m_errorText->setWordWrap(true);
    // Lets the message be selected and copied.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    errorColumn->addWidget(m_errorText);
    errorColumn->addStretch(1);
    scroll->setWidget(errorContent);
    m_resultArea->addWidget(scroll);

    m_grid = new DataGridView(m_resultArea);
    m_grid->setReadOnly(true);
    // Widths are saved as they change, because the one grid serves all tabs and loses them on a
    // switch.
    connect(m_grid, &DataGridView::columnWidthsChanged, this, &QueryRunnerView::rememberWidths);
    m_resultArea->addWidget(m_grid);

    m_successPage = new QWidget(m_resultArea);
    auto* success = new QVBoxLayout(m_successPage);
    success->setSpacing(12);
    success->addStretch(1);
    auto* tick = new QLabel(QStringLiteral("✓"), m_successPage);
    QFont large = m_settings.getUINSFont();
    large.setPixelSize(48);
    tick->setFont(large);
    QPalette green = tick->palette();
    green.setColor(QPalette::WindowText, QColor(0x2E, 0x9E, 0x44));
    tick->setPalette(green);
    auto* done = new QLabel(QStringLiteral("Query executed successfully"), m_successPage);
    done->setFont(bold);
    m_affectedText = secondaryLabel(m_settings, m_successPage);
    for (QLabel* label : {tick, done, m_affectedText})
        success->addWidget(label, 0, Qt::AlignHCenter);
    success->addStretch(1);
    m_resultArea->addWidget(m_successPage);
    return m_resultArea;
}

QWidget* QueryRunnerView::buildStatusBar()
{
    m_statusBar = new QWidget;
    m_statusBar->setFixedHeight(statusBarHeight);
    m_statusBar->setBackgroundRole(QPalette::Button);
    m_statusBar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_statusBar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(12);
    m_statusText = secondaryLabel(m_settings, m_statusBar);
    m_statusTime = secondaryLabel(m_settings, m_statusBar);
    row->addWidget(m_statusText);
    row->addSpacing(8);
    row->addStretch(1);
    row->addWidget(m_statusTime);
    return m_statusBar;
}

void QueryRunnerView::executeQuery()
{
    // Without a selection, start and end both equal the caret: at position 12 the controller gets
    // the range 12 to 12 and caret 12, and so looks for the statement there. With a selection the
    // range decides and the caret goes unused.
    const QTextCursor cursor = m_editor->textView().textCursor();
    const QueryRun::Range selection{cursor.selectionStart(), cursor.selectionEnd()};
    m_controller->executeQuery(selection, selection.start);
}

void QueryRunnerView::formatQuery()
{
    // The whole text is formatted, whatever is selected; text of blanks alone is left as it is.
    const QString text = m_controller->binding().queryText();
    if (text.trimmed().isEmpty())
        return;
    m_editor->replaceText(SQLFormatter::format(text));
}

void QueryRunnerView::showQueryText()
{
    // The text the editor sent is the one the binding holds; only a text
    // set from elsewhere goes back into the editor.
    const QString text = m_controller->binding().queryText();
    // Compares buffer address and length, not characters. Copies of a QString share one buffer
    // until one is modified, so this is quick for any length of text. Equal text in a different
    // buffer counts as new and is set again.
    if (text.constData() == m_shownText.constData() && text.size() == m_shownText.size())
        return;
    m_shownText = text;
    m_editor->setText(text);
    updateCommands();
}

void QueryRunnerView::applyTheme()
{
    // Lightness runs from 0 to 255: a window colour at 50 picks the dark theme, one at 240 the
    // light theme.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    m_editor->setTheme(dark ? SQLEditorTheme::dark() : SQLEditorTheme::light());
}

void QueryRunnerView::updateCommands()
{
    m_runButton->setEnabled(m_controller->canRun());
}

void QueryRunnerView::showTabs()
{
    const QList<QueryTab>& tabs = m_controller->queryTabs();
    const bool stripShown = tabs.size() >= 2;
    // A single result needs no strip, so the old buttons are removed by passing an empty list.
    m_strip->setTabs(stripShown ? tabs : QList<QueryTab>(), m_controller->selectedTabIndex());
    m_strip->setVisible(stripShown);
    m_stripDivider->setVisible(stripShown);
    // A new run's tabs replace the old ones, so the grid must load again and the widths kept for
    // former tabs are of no use.
    m_gridTabId = {};
    m_tabColumnWidths.clear();
    showSelectedTab();
}

void QueryRunnerView::showTab(int index)
{
    if (m_strip->isVisible())
        m_strip->updateTab(index, m_controller->queryTabs()[index]);
    // Other tabs need no redraw now; their state is read when they are selected.
    if (index == m_controller->selectedTabIndex())
        showSelectedTab();
}

void QueryRunnerView::showSelectedTab()
{
    // The order of the tests below matters: a missing tab is ruled out before it is read, and
    // running and failed tabs before the result is dereferenced. finishStatement leaves every
    // ended tab with either a result or an error.
    const QueryTab* tab = m_controller->selectedTab();
    const bool opaqueDivider = tab && (tab->result || tab->isExecuting);
    m_resultDivider->setAutoFillBackground(opaqueDivider);
    m_resultDivider->update();
    if (m_controller->queryTabs().isEmpty()) {
        m_resultArea->setCurrentWidget(m_placeholder);
    } else if (!tab) {
        m_resultArea->setCurrentIndex(1);
    } else if (tab->isExecuting) {
        m_resultArea->setCurrentWidget(m_loading);
    } else if (tab->error) {
        m_errorText->setText(*tab->error);
        m_resultArea->setCurrentWidget(m_errorPage);
    } else if (!tab->result->columns.isEmpty()) {
        // The result is loaded only when the grid holds another tab. Coming back from an error tab
        // to the one last loaded just shows the page again.
        if (m_gridTabId != tab->id) {
            m_gridTabId = tab->id;
            // A tab without stored widths yields an empty list here.
            m_grid->setColumnWidths(m_tabColumnWidths.value(tab->id));
            std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
            CellFormatter formatter;
            // The formatter holds its own share of the driver, so the driver stays alive as long
            // as the grid can call it. With no driver the formatter stays empty.
            if (driver)
                formatter = [driver](const QString& type) { return driver->getValueRenderer(type); };
            m_grid->setResult(*tab->result, std::move(formatter));
        }
        m_resultArea->setCurrentWidget(m_grid);
    } else {
        const qint64 count = shownCount(*tab->result);
        m_affectedText->setText(QStringLiteral("%1 rows affected").arg(count));
        // The line is hidden for a count of 0, as after a statement that changes no rows.
        m_affectedText->setVisible(count >= 1);
        m_resultArea->setCurrentWidget(m_successPage);
    }
    showStatus();
}

void QueryRunnerView::showStatus()
{
    const QueryTab* tab = m_controller->selectedTab();
    QString text;
    QString time;
    // The selected tab decides, not the run: a tab that has ended shows its count and time while
    // others still run.
    if (tab && tab->isExecuting) {
        // Elapsed time is 0 until the first tick, so the text stays empty for about the first 100
        // ms.
        if (m_controller->elapsedTime() > 0)
            text = TimeFormatter::format(m_controller->elapsedTime());
    } else if (tab && tab->result) {
        text = QStringLiteral("%1 rows").arg(shownCount(*tab->result));
        time = TimeFormatter::format(tab->result->executionTime);
    }
    m_statusText->setText(text);
    m_statusTime->setText(time);
    m_statusTime->setVisible(!time.isEmpty() && m_statusBar->width() >= widthForExecutionTime);
}

void QueryRunnerView::rememberWidths()
{
    // After a switch to an error or success page the grid still holds the former tab's columns;
    // the id check keeps their widths from being stored under the wrong tab.
    if (const QueryTab* tab = m_controller->selectedTab(); tab && tab->id == m_gridTabId)
        m_tabColumnWidths[tab->id] = m_grid->columnWidths();
}

// The editor is the timer's context, so the call is dropped if the editor is destroyed within the
// 150 ms.
void QueryRunnerView::refocusAfterRun()
{
    // As the run's last view updates settle; a tab not shown in the active
    // window keeps its hands off the focus.
    QTimer::singleShot(150, m_editor, &SQLCodeEditor::takeFocusIfShown);
}

void QueryRunnerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Tables are listed once, on the first show, so a tab never brought to the front sends no
    // listing and later shows do not repeat it.
    if (!m_fed) {
        m_fed = true;
        feedCompletion();
    }
}

void QueryRunnerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void QueryRunnerView::resizeEvent(QResizeEvent* event)
{
    // Whether the execution time is shown depends on the width, so a resize has to evaluate it
    // again.
    QWidget::resizeEvent(event);
    showStatus();
}

void QueryRunnerView::feedCompletion()
{
    // What the driver offers is handed over at once; the table names follow when their listing
    // ends.
    m_autocomplete->updateFromDriver(m_session->databaseDriver().get());
    feedTables(this, m_session);
}

// Static, because the view may close while the listing is awaited. The session and driver are held
// by shared pointers across the wait, and the view is checked before use. With no connected driver
// the table list is set to empty, whereas a failed listing leaves the former one in place.
QCoro::Task<void> QueryRunnerView::feedTables(QPointer<QueryRunnerView> view, std::shared_ptr<DatabaseSession> session)
{
    std::shared_ptr<DatabaseDriver> driver = session->databaseDriver();
    QStringList tables;
    if (driver && driver->isConnected()) {
        try {
            QCoro::Task<QStringList> listing = driver->listTables(session->currentSchema());
            tables = co_await std::move(listing);
        } catch (...) {
            co_return;  // completion keeps the words it has
        }
    }
    if (view)
        view->m_autocomplete->updateTables(tables);
}

}  // namespace vorn
