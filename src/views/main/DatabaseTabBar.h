#pragma once

#include <QTabBar>

namespace vorn {

class DatabaseTab;
class TabModel;

// A plain strip of the open tabs above the content area, in order: a click
// selects, a double click makes a preview permanent, the close button
// closes. Hidden while no tab is open.
class DatabaseTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit DatabaseTabBar(TabModel& model, QWidget* parent = nullptr);

    static QString title(const DatabaseTab& tab);

private:
    void syncTabs();
    void syncSelection();
    void syncTitles();
    DatabaseTab tabAt(int index) const;

    TabModel& m_model;
};

}  // namespace vorn
