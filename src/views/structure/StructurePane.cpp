/*
 * Runs a pane's loads as coroutines and shows the loading view, the error panel or the grid in one
 * stack. A load changes only the pane's state and then asks for a rebuild; rebuild alone picks the
 * visible page from that state after the first appearance. Subclasses supply the reading and the
 * grid. Two guards hold this together: a generation number that lets only the newest load store
 * its result, and a flag that folds many change signals into one rebuild.
 */
#include "views/structure/StructurePane.h"

#include "database/DatabaseErrorMessage.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/components/LoadErrorPanel.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {

QWidget* makeLoadingView(const QString& text, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    auto* spinner = new QProgressBar(view);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(text, view), 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}

}  // namespace

// m_stack is declared ahead of the two views, so it already exists when they take it as their
// parent. Members are initialized in declaration order, whatever the order of this list.
StructurePane::StructurePane(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                             AppSettings& settings, const QString& loadingText, const QString& errorTitle,
                             QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_editBuffer(editBuffer)
    , m_tableName(std::move(tableName))
    , m_settings(settings)
    , m_stack(new QStackedWidget(this))
    , m_loadingView(makeLoadingView(loadingText, m_stack))
    , m_errorPanel(new LoadErrorPanel(errorTitle, m_stack))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorPanel);

    connect(m_errorPanel, &LoadErrorPanel::retryClicked, this, &StructurePane::startLoad);
    connect(&m_editBuffer, &EditBuffer::changed, this, &StructurePane::scheduleRebuild);
    connect(&m_settings, &AppSettings::settingsChanged, this, &StructurePane::scheduleRebuild);
    connect(m_session.get(), &DatabaseSession::currentSchemaChanged, this, &StructurePane::scheduleRebuild);
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &StructurePane::scheduleRebuild);
    // The first appearance starts the first load; until then there is
    // nothing to show but that.
    m_stack->setCurrentWidget(m_loadingView);
}

void StructurePane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_hasLoaded)
        return;
    // Set before the load and kept even if it fails, so hiding and showing the pane does not load
    // again.
    m_hasLoaded = true;
    startLoad();
}

void StructurePane::reload()
{
    startLoad();
}

void StructurePane::startLoad()
{
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    load(true);
}

QCoro::Task<void> StructurePane::load(bool showLoading)
{
    // The pane can be destroyed while the read is suspended. These locals live in the coroutine
    // and can still be checked afterwards, before any member is touched.
    const QPointer<StructurePane> self(this);
    const quint64 generation = ++m_loadGeneration;
    // With items already loaded the flag is not set here, so the old grid stays visible during a
    // refresh.
    if (showLoading && !hasItems())
        m_isLoading = true;
    m_errorMessage.reset();
    scheduleRebuild();

    std::function<void()> keep;
    std::optional<QString> failure;
    try {
        QCoro::Task<std::function<void()>> read = readItems();
        keep = co_await std::move(read);
    } catch (...) {
        failure = databaseErrorMessage(std::current_exception());
    }
    // If load 2 starts while load 1 is reading, the counter is 2 and load 1 leaves here: it stores
    // nothing, reports no error and does not emit loadFinished. The check for self must come
    // first, as the counter belongs to the pane.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (keep)
        keep();
    else
        m_errorMessage = failure;
    m_isLoading = false;
    scheduleRebuild();
    Q_EMIT loadFinished();
}

void StructurePane::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // The zero timer fires once control is back in the event loop, so changes made in a row share
    // one rebuild. Having the pane as receiver cancels the call if the pane is destroyed first.
    QTimer::singleShot(0, this, &StructurePane::rebuild);
}

QWidget* StructurePane::currentContent() const
{
    return m_stack->currentWidget();
}

void StructurePane::rebuild()
{
    // Cleared first, so that a change signalled while the grid is being updated can schedule
    // another rebuild.
    m_rebuildScheduled = false;
    if (m_isLoading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_errorMessage) {
        m_errorPanel->setMessage(*m_errorMessage);
        m_stack->setCurrentWidget(m_errorPanel);
        return;
    }
    QWidget* grid = updatedGrid();
    // The grid joins the stack on the first rebuild that reaches it; later rebuilds find it there.
    if (m_stack->indexOf(grid) < 0)
        m_stack->addWidget(grid);
    m_stack->setCurrentWidget(grid);
}

std::optional<QString> StructurePane::editSchema() const
{
    const QString& schema = m_session->currentSchema();
    return schema.isEmpty() ? std::nullopt : std::optional(schema);
}

void StructurePane::changeSort(const QString& key, bool ascending)
{
    // Stored before the load starts, because the reading begins inside startLoad and may ask for
    // the sort. A failed load keeps the new sort.
    m_sortColumn = key;
    m_sortAscending = ascending;
    startLoad();
}

}  // namespace vorn
