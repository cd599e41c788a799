/*
 * Assembles the sidebar and keeps it in step with the session, the settings, the edit buffer and
 * the selected tab. Changes arrive as signals and lead to small show or follow methods, which read
 * the current state afresh and push it into the breadcrumb, list, model or delegate. User actions
 * travel the other way: signals from the list and breadcrumb are passed on as this view's own, and
 * only a single click is first routed by a setting. The constructor builds the widgets, connects
 * the signals, then calls the same update methods once for the initial state.
 */
#include "views/sidebar/DatabaseSidebarView.h"

#include "views/sidebar/DatabaseBreadcrumb.h"
#include "views/sidebar/SidebarRowDelegate.h"
#include "views/sidebar/SidebarTableList.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/tabs/TabModel.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vorn {

namespace {
// Applied through a graphics effect on the whole list, so the rows need no dimming code of their
// own.
constexpr qreal loadingOpacity = 0.3;
}  // namespace

DatabaseSidebarView::DatabaseSidebarView(std::shared_ptr<DatabaseSession> session, AppSettings& settings,
                                         EditBuffer& editBuffer, SidebarSelection& selection,
                                         const TabModel& tabModel, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_settings(settings)
    , m_tabModel(tabModel)
    , m_breadcrumb(new DatabaseBreadcrumb(m_session, m_settings, this))
    , m_divider(new QFrame(this))
    , m_tableModel(new SidebarTableModel(editBuffer, this))
    , m_tableList(new SidebarTableList(*m_tableModel, selection))
    , m_rowDelegate(new SidebarRowDelegate(m_tableList))
    , m_listOpacity(new QGraphicsOpacityEffect(m_tableList))
{
    m_tableList->setObjectName(QStringLiteral("tableList"));
    m_tableList->setItemDelegate(m_rowDelegate);
    // The opacity is set once; showLoading only switches the effect on and off.
    m_listOpacity->setOpacity(loadingOpacity);
    // The list takes ownership of the effect.
    m_tableList->setGraphicsEffect(m_listOpacity);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setForegroundRole(QPalette::Mid);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_breadcrumb);
    layout->addWidget(m_divider);
    // This call also creates m_loadingIndicator and m_loadingText, which are null until then. It
    // has to run before applyLook and showLoading, which use them without a null test.
    layout->addWidget(buildTableArea(), 1);

    connectList();
    connectSession();
    connect(&editBuffer, &EditBuffer::changed, m_tableList, &SidebarTableList::requestSelectionSync);
    connect(&m_settings, &AppSettings::settingsChanged, this, &DatabaseSidebarView::applyLook);
    connect(&m_tabModel, &TabModel::selectedTabChanged, this, &DatabaseSidebarView::followSelectedTab);
    // The signals report only later changes, so each update method is called once by hand to show
    // what the session, settings and tab model already hold.
    applyLook();
    showCatalogue();
    showTables();
    showLoading();
    followSelectedTab();
}

QWidget* DatabaseSidebarView::buildTableArea()
{
    auto* area = new QWidget(this);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    // Both widgets share one grid cell and so overlap: the list fills the cell, and the indicator
    // keeps its own size in the centre. Adding the list also gives it a parent, as it was created
    // without one.
    stack->addWidget(m_tableList, 0, 0);
    stack->addWidget(buildLoadingIndicator(), 0, 0, Qt::AlignCenter);
    return area;
}

QWidget* DatabaseSidebarView::buildLoadingIndicator()
{
    m_loadingIndicator = new QWidget(this);
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));
    // Clicks reach the list underneath.
    m_loadingIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* spinner = new QProgressBar(m_loadingIndicator);
    // A range of 0 to 0 makes the progress bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    // Comes to 64 by 13 pixels, as 12.8 rounds up.
    spinner->setFixedSize(qRound(80 * 0.8), qRound(16 * 0.8));
    m_loadingText = new QLabel(QStringLiteral("Loading..."), m_loadingIndicator);
    m_loadingText->setForegroundRole(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout(m_loadingIndicator);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    return m_loadingIndicator;
}

void DatabaseSidebarView::connectList()
{
    // The one list signal that goes through a method: the openTableOnSingleClick setting decides
    // which of this view's signals it becomes. The rest are forwarded signal to signal.
    connect(m_tableList, &SidebarTableList::tableSelected, this, &DatabaseSidebarView::routeSingleClick);
    connect(m_tableList, &SidebarTableList::tableDoubleClicked, this, &DatabaseSidebarView::tableDoubleClicked);
    connect(m_tableList, &SidebarTableList::openSchemaRequested, this, &DatabaseSidebarView::openSchemaRequested);
    connect(m_tableList, &SidebarTableList::truncateRequested, this, &DatabaseSidebarView::truncateRequested);
    connect(m_tableList, &SidebarTableList::dropRequested, this, &DatabaseSidebarView::dropRequested);
    connect(m_tableList, &SidebarTableList::createTableRequested, this, &DatabaseSidebarView::createTableRequested);
    connect(m_breadcrumb, &DatabaseBreadcrumb::schemaSwitchRequested, this,
            &DatabaseSidebarView::schemaSwitchRequested);
    connect(m_breadcrumb, &DatabaseBreadcrumb::databaseSwitchRequested, this,
            &DatabaseSidebarView::databaseSwitchRequested);
}

void DatabaseSidebarView::connectSession()
{
    DatabaseSession* session = m_session.get();
    connect(session, &DatabaseSession::tablesChanged, this, &DatabaseSidebarView::showTables);
    connect(session, &DatabaseSession::isLoadingChanged, this, &DatabaseSidebarView::showLoading);
    // The loop works because these signals share one member pointer type. isLoadingChanged is
    // connected here as well as to showLoading, so a load's start and end also refresh the
    // breadcrumb and the supported features.
    for (auto changed : {&DatabaseSession::databasesChanged, &DatabaseSession::schemasChanged,
                         &DatabaseSession::currentSchemaChanged, &DatabaseSession::connectionChanged,
                         &DatabaseSession::isConnectedChanged, &DatabaseSession::isLoadingChanged})
        connect(session, changed, this, &DatabaseSidebarView::showCatalogue);
}

void DatabaseSidebarView::showTables()
{
    m_tableModel->setTables(SidebarTableModel::sortedTableNames(m_session->tables()));
    // Requested after the model has its new names, so that the selection is matched against the
    // new rows and not the old ones.
    m_tableList->requestSelectionSync();
}

void DatabaseSidebarView::showCatalogue()
{
    const bool shown = DatabaseBreadcrumb::isShown(*m_session);
    // Refreshed even when the row is about to be hidden, so its labels are current once it shows
    // again.
    m_breadcrumb->refresh();
    m_breadcrumb->setVisible(shown);
    m_divider->setVisible(shown);
    m_tableList->setSupportedFeatures(m_session->supportedFeatures());
}

void DatabaseSidebarView::showLoading()
{
    const bool loading = m_session->isLoading();
    m_listOpacity->setEnabled(loading);
    m_loadingIndicator->setVisible(loading);
    // Being in the same cell, the indicator has to be on top of the list to be seen.
    if (loading)
        m_loadingIndicator->raise();
}

qreal DatabaseSidebarView::tableListOpacity() const
{
    // A disabled effect still returns its stored 0.3, so the enabled flag has to be tested first.
    return m_listOpacity->isEnabled() ? m_listOpacity->opacity() : 1.0;
}

void DatabaseSidebarView::followSelectedTab()
{
    const std::optional<DatabaseTab>& selected = m_tabModel.selectedTab();
    // With no selected tab, or one that is not a table, the list is told that no table is
    // selected.
    m_tableList->setSelectedTableName(selected && selected->isTable() ? std::optional(selected->tableName())
                                                                      : std::nullopt);
}

void DatabaseSidebarView::applyLook()
{
    const double fontSize = m_settings.uiFontSize();
    SidebarRowDelegate::Look look;
    look.font = m_settings.getUINSFont();
    // A font size of 13 with padding 8 gives 13 + 16 = 29 pixels, and an icon of 15; the floor of
    // 1 keeps both sizes positive.
    look.rowHeight = qMax(1, qRound(fontSize + 2 * m_settings.sidebarRowVerticalPadding()));
    look.iconSize = qMax(1, qRound(fontSize + 2));
    look.accent = m_settings.getAccentColor();
    // Compared before setLook overwrites the old height.
    const bool heightChanged = look.rowHeight != m_rowDelegate->look().rowHeight;
    m_rowDelegate->setLook(look);
    // The view keeps its row positions from earlier size hints, so a new height needs a fresh
    // layout. For a new font or accent the repaint below is enough.
    if (heightChanged)
        m_tableList->doItemsLayout();
    m_tableList->viewport()->update();

    QFont loadingFont = font();
    loadingFont.setPixelSize(qMax(1, qRound(fontSize - 2)));
    m_loadingText->setFont(loadingFont);
    m_tableList->requestSelectionSync();
}

void DatabaseSidebarView::routeSingleClick(const QString& tableName)
{
    // The setting is read at each click, so a change takes effect without reconnecting anything.
    if (m_settings.openTableOnSingleClick())
        Q_EMIT tableDoubleClicked(tableName);
    else
        Q_EMIT tableSingleClicked(tableName);
}

}  // namespace vorn
