#pragma once

#include "views/tabs/DatabaseTab.h"

#include <QHash>
#include <QStackedWidget>

namespace vorn {

class AppSettings;
class ContentPlaceholder;
class TabModel;
class TabViewFactory;

// The area below the tab bar: one view per open tab, made when the tab opens
// and destroyed when it closes, of which only the selected tab's is shown;
// the empty-state placeholder while no tab is selected. Hidden views keep
// everything they hold across tab switches.
class TabContentArea : public QStackedWidget {
    Q_OBJECT

public:
    TabContentArea(TabModel& model, const TabViewFactory& factory, AppSettings& settings, QWidget* parent = nullptr);

    // The view of an open tab, or null.
    QWidget* viewFor(const DatabaseTab& tab) const { return m_views.value(tab); }
    ContentPlaceholder& placeholder() const { return *m_placeholder; }

private:
    void syncViews();
    void showSelectedTab();

    TabModel& m_model;
    const TabViewFactory& m_factory;
    ContentPlaceholder* m_placeholder;
    QHash<DatabaseTab, QWidget*> m_views;
};

}  // namespace vorn
