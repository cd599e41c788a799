#include "views/structure/SchemaView.h"

#include "database/DatabaseDriver.h"
#include "database/DatabaseErrorMessage.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/components/LoadErrorPanel.h"
#include "views/structure/SchemaTableView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {

QWidget* makeLoadingView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    auto* spinner = new QProgressBar(view);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Loading schema..."), view), 0, Qt::AlignHCenter);
    layout->addStretch();
    return view;
}

}  // namespace

SchemaView::SchemaView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                       AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_editBuffer(editBuffer)
    , m_tableName(std::move(tableName))
    , m_settings(settings)
    , m_stack(new QStackedWidget(this))
    , m_loadingView(makeLoadingView(m_stack))
    , m_errorPanel(new LoadErrorPanel(QStringLiteral("Error loading schema"), m_stack))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorPanel);

    connect(m_errorPanel, &LoadErrorPanel::retryClicked, this, &SchemaView::startLoad);
    connect(&m_editBuffer, &EditBuffer::changed, this, &SchemaView::scheduleRebuild);
    connect(&m_settings, &AppSettings::settingsChanged, this, &SchemaView::scheduleRebuild);
    connect(m_session.get(), &DatabaseSession::currentSchemaChanged, this, &SchemaView::scheduleRebuild);
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &SchemaView::scheduleRebuild);
    // The first appearance starts the first load; until then there is
    // nothing to show but that.
    m_stack->setCurrentWidget(m_loadingView);
}

void SchemaView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_hasLoaded)
        return;
    m_hasLoaded = true;
    startLoad();
}

void SchemaView::reload()
{
    startLoad();
}

void SchemaView::startLoad()
{
    loadSchema(true);
}

QCoro::Task<void> SchemaView::loadSchema(bool showLoading)
{
    const QPointer<SchemaView> self(this);
    const quint64 generation = ++m_loadGeneration;
    if (showLoading && m_schema.isEmpty())
        m_isLoading = true;
    m_errorMessage.reset();
    scheduleRebuild();

    const std::shared_ptr<DatabaseSession> session = m_session;
    std::optional<QList<ColumnInfo>> columns;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<ColumnInfo>> read = session->getTableSchema(m_tableName, m_sortColumn, m_sortAscending);
        columns = co_await std::move(read);
    } catch (...) {
        failure = databaseErrorMessage(std::current_exception());
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    if (columns) {
        m_schema = std::move(*columns);
        Q_EMIT columnCountChanged(int(m_schema.size()));
    } else {
        // The last list stays for the grid after Retry.
        m_errorMessage = failure;
    }
    m_isLoading = false;
    scheduleRebuild();
    Q_EMIT loadFinished();
}

void SchemaView::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, &SchemaView::rebuild);
}

QWidget* SchemaView::currentContent() const
{
    return m_stack->currentWidget();
}

void SchemaView::rebuild()
{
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
    if (!m_grid) {
        m_grid = new SchemaTableView(SchemaTableFlags::fromFeatures(m_session->supportedFeatures()), m_stack);
        m_stack->addWidget(m_grid);
    }
    m_grid->update(gridInputs());
    m_stack->setCurrentWidget(m_grid);
}

std::optional<QString> SchemaView::editSchema() const
{
    const QString& schema = m_session->currentSchema();
    return schema.isEmpty() ? std::nullopt : std::optional(schema);
}

SchemaTableInputs SchemaView::gridInputs()
{
    const SchemaTableFlags flags = SchemaTableFlags::fromFeatures(m_session->supportedFeatures());
    const std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
    SchemaTableInputs inputs;
    inputs.columns = m_schema;
    inputs.availableTypes = m_session->getDataTypes();
    inputs.rowHeight = int(std::lround(m_settings.dataRowLineHeight()));
    inputs.font = m_settings.getDataRowNSFont();
    inputs.alternatingRows = m_settings.showAlternatingRows();
    inputs.quotedDefaultsAsValues = driver && driver->dialect() == SqlDialect::postgres;
    inputs.sortColumn = m_sortColumn;
    inputs.sortAscending = m_sortAscending;
    inputs.onSortChange = [this](const QString& key, bool ascending) { changeSort(key, ascending); };
    inputs.deletedColumnNames = m_editBuffer.getPendingColumnDrops(m_tableName);
    inputs.alteredColumns = m_editBuffer.getPendingColumnAlterations(m_tableName);
    inputs.pendingNewColumn = m_pendingNewColumn;
    inputs.setPendingNewColumn = [this](const std::optional<PendingColumnEdit>& entry) {
        m_pendingNewColumn = entry;
        scheduleRebuild();
    };
    inputs.onAddToBuffer = [this](const PendingColumnEdit& entry) { addPendingColumnToBuffer(entry); };
    inputs.onCancelPending = [this] { cancelEntry(); };
    inputs.onUndo = [this] { m_editBuffer.undo(); };
    if (flags.canAlterTable) {
        inputs.onDeleteColumn = [this](const QString& name) { toggleDrop(name); };
        inputs.onAlterColumn = [this](const QString& name, const ColumnAlteration& alteration,
                                      const ColumnInfo& loaded) { alterColumn(name, alteration, loaded); };
        inputs.onDoubleClickEmpty = [this] { openFreshEntry(); };
    }
    return inputs;
}

void SchemaView::toggleDrop(const QString& columnName)
{
    if (m_editBuffer.isColumnPendingDrop(columnName, m_tableName)) {
        m_editBuffer.removeColumnDrop(columnName, m_tableName);
        return;
    }
    const EditBuffer::ChangeBatch batch(m_editBuffer);
    m_editBuffer.removeColumnAlterations(columnName, m_tableName);
    m_editBuffer.dropColumn(std::make_shared<DropColumnEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()),
                                                             columnName, false));
}

void SchemaView::alterColumn(const QString& columnName, const ColumnAlteration& alteration, const ColumnInfo& loaded)
{
    m_editBuffer.alterColumn(m_tableName, editSchema(), columnName, alteration, loaded);
}

void SchemaView::addPendingColumnToBuffer(const PendingColumnEdit& entry)
{
    if (entry.name.isEmpty())
        return;
    ColumnDefinition column;
    column.name = entry.name;
    column.type = entry.type;
    column.nullable = entry.nullable;
    if (!entry.defaultValue.isEmpty())
        column.defaultValue = EditValue::string(entry.defaultValue);
    m_editBuffer.addColumn(
        std::make_shared<AddColumnEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()), std::move(column)));
    openFreshEntry();
}

void SchemaView::openFreshEntry()
{
    m_pendingNewColumn = PendingColumnEdit{};
    scheduleRebuild();
}

void SchemaView::cancelEntry()
{
    m_pendingNewColumn.reset();
    scheduleRebuild();
}

void SchemaView::changeSort(const QString& key, bool ascending)
{
    m_sortColumn = key;
    m_sortAscending = ascending;
    startLoad();
}

}  // namespace vorn
