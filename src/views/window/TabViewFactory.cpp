/*
 * Chooses the widget for a tab by its kind. Table, query and new-table views get a binding to the
 * tab model, keyed by table name for tables and by uuid for the other two; the query log view
 * works from the shared log instead. Table views are returned directly, while the other kinds pass
 * through a helper and then have room kept free below them.
 */
#include "views/window/TabViewFactory.h"

#include "database/QueryLog.h"
#include "views/querylog/QueryLogView.h"
#include "views/tabs/BottomBarRoom.h"
#include "views/tabs/DatabaseTab.h"
#include "views/tabs/NewTableTabBinding.h"
#include "views/tabs/QueryTabBinding.h"
#include "views/browser/TableBrowserView.h"
#include "views/query/QueryRunnerView.h"
#include "views/structure/NewTableEditorView.h"
#include "views/tabs/TableTabBinding.h"

namespace vorn {

QWidget* TabViewFactory::createView(const DatabaseTab& tab, QWidget* parent) const
{
    TabModel& model = *m_context.tabModel;
    if (tab.kind() == DatabaseTab::Kind::table)
        return new TableBrowserView(new TableTabBinding(model, tab.tableName(), *m_context.pageSize), m_context,
                                    parent);
    QWidget* view = createViewWithoutStatusBar(tab, parent);
    // The bar room is optional in the context; without it the view is returned as made.
    if (m_context.barRoom)
        m_context.barRoom->keepFreeBelow(view);
    return view;
}

QWidget* TabViewFactory::createViewWithoutStatusBar(const DatabaseTab& tab, QWidget* parent) const
{
    TabModel& model = *m_context.tabModel;
    switch (tab.kind()) {
    case DatabaseTab::Kind::query:
        return new QueryRunnerView(new QueryTabBinding(model, tab.uuid()), m_context.session, *m_context.settings, parent);
    case DatabaseTab::Kind::queryLog:
        return new QueryLogView(QueryLog::shared(), *m_context.settings, parent);
    case DatabaseTab::Kind::newTable:
        return new NewTableEditorView(new NewTableTabBinding(model, tab.uuid()), m_context.session,
                                      *m_context.editBuffer, *m_context.settings, parent);
    // createView() has already returned for a table tab, so it never gets here from there.
    case DatabaseTab::Kind::table:
        break;
    }
    return nullptr;
}

}  // namespace vorn
