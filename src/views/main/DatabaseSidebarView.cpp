/*
 * Lists the session's tables and passes what the user does with them to other objects. The
 * session's signals refill the list and disable it while loading. Clicks open tabs through the tab
 * model, and selection changes go to the shared selection. An item's text is the table name and
 * the only link between a row and its table.
 */
#include "DatabaseSidebarView.h"

#include "SidebarRowDelegate.h"
#include "SidebarSelection.h"
#include "TabModel.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace vorn {

DatabaseSidebarView::DatabaseSidebarView(std::shared_ptr<DatabaseSession> session, TabModel& tabModel,
                                         SidebarSelection& selection, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_tabModel(tabModel)
    , m_selection(selection)
    , m_settings(settings)
    , m_tableList(new QListWidget(this))
    , m_rowDelegate(new SidebarRowDelegate(m_tableList))
{
    m_tableList->setItemDelegate(m_rowDelegate);
    m_tableList->setObjectName(QStringLiteral("tableList"));
    m_tableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableList->setFrameShape(QFrame::NoFrame);
    // Lets the list measure one item and reuse its size for the rest, which relies on the rows
    // being equally high.
    m_tableList->setUniformItemSizes(true);
    applyLook();
    connect(&m_settings, &AppSettings::settingsChanged, this, &DatabaseSidebarView::applyLook);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableList);

    connect(m_tableList, &QListWidget::itemClicked, this, &DatabaseSidebarView::openOnClick);
    // A double click is preceded by an ordinary click, so with single-click opening turned off the
    // table is first opened temporarily and then permanently.
    connect(m_tableList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { m_tabModel.openTablePermanently(item->text()); });
    // The whole selection is sent on each change, not the difference.
    connect(m_tableList, &QListWidget::itemSelectionChanged, this, [this] {
        QStringList names;
        for (const QListWidgetItem* item : m_tableList->selectedItems())
            names.append(item->text());
        m_selection.setSelectedTables(names);
    });
    connect(m_session.get(), &DatabaseSession::tablesChanged, this, &DatabaseSidebarView::showTables);
    connect(m_session.get(), &DatabaseSession::isLoadingChanged, this,
            [this] { m_tableList->setEnabled(!m_session->isLoading()); });
    // Tables the session already holds were announced before this view was connected, so the list
    // is filled once by hand.
    showTables();
}

void DatabaseSidebarView::applyLook()
{
    m_tableList->setFont(m_settings.getUIFont());
    m_rowDelegate->setVerticalPadding(qRound(m_settings.sidebarRowVerticalPadding()));
    // The list doesn't notice a new padding inside the delegate, so the rows are laid out again to
    // take their new height.
    m_tableList->doItemsLayout();
}

void DatabaseSidebarView::showTables()
{
    // Adding items appends, so the old names must go first. The items are created anew, and a
    // selection does not carry over to them.
    m_tableList->clear();
    m_tableList->addItems(m_session->tables());
}

void DatabaseSidebarView::openOnClick(QListWidgetItem* item)
{
    if (m_settings.openTableOnSingleClick())
        m_tabModel.openTablePermanently(item->text());
    else
        m_tabModel.openTableTemporarily(item->text());
}

}  // namespace vorn
