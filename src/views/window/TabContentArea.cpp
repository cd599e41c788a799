/*
 * Keeps a stack of widgets in step with the tab model. A change in the open tabs first drops the
 * views of closed tabs and then makes the missing ones; that pass and a change of selection both
 * end by choosing the page to show.
 */
#include "views/window/TabContentArea.h"

#include "views/components/ContentPlaceholder.h"
#include "views/tabs/TabModel.h"
#include "views/window/TabViewFactory.h"

namespace vorn {

TabContentArea::TabContentArea(TabModel& model, const TabViewFactory& factory, AppSettings& settings, QWidget* parent)
    : QStackedWidget(parent), m_model(model), m_factory(factory), m_placeholder(new ContentPlaceholder(settings, this))
{
    addWidget(m_placeholder);
    connect(&m_model, &TabModel::openTabsChanged, this, &TabContentArea::syncViews);
    connect(&m_model, &TabModel::selectedTabChanged, this, &TabContentArea::showSelectedTab);
    syncViews();
}

void TabContentArea::syncViews()
{
    for (auto view = m_views.begin(); view != m_views.end();) {
        if (m_model.isOpen(view.key())) {
            ++view;
            continue;
        }
        removeWidget(view.value());
        delete view.value();
        // erase() returns the next entry, so the loop goes on without touching the removed one.
        view = m_views.erase(view);
    }
    for (const DatabaseTab& tab : m_model.openTabs()) {
        if (m_views.contains(tab))
            continue;
        QWidget* view = m_factory.createView(tab, this);
        view->setObjectName(tab.viewIdentity());
        m_views.insert(tab, view);
        addWidget(view);
    }
    showSelectedTab();
}

void TabContentArea::showSelectedTab()
{
    const std::optional<DatabaseTab>& selected = m_model.selectedTab();
    // value() gives null for a tab that has no view, so the placeholder is shown then too.
    QWidget* view = selected ? m_views.value(*selected) : nullptr;
    setCurrentWidget(view ? view : m_placeholder);
}

}  // namespace vorn
