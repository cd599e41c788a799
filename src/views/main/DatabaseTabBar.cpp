/*
 * Mirrors the tab model in a Qt tab bar. User actions are passed to the model, whose change
 * signals bring the bar up to date through syncTabs and syncSelection. Each bar tab carries its
 * DatabaseTab as tab data, which tabAt reads back for the handlers and the titles.
 */
#include "DatabaseTabBar.h"

#include "TabModel.h"

#include <QSignalBlocker>

namespace vorn {

DatabaseTabBar::DatabaseTabBar(TabModel& model, QWidget* parent) : QTabBar(parent), m_model(model)
{
    setTabsClosable(true);
    setExpanding(false);
    setDocumentMode(true);
    setElideMode(Qt::ElideMiddle);
    setUsesScrollButtons(true);

    // Qt reports a click beside the tabs with index -1, which has no tab data to pass on.
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            m_model.handleTabSelection(tabAt(index));
    });
    connect(this, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0)
            m_model.handleTabDoubleClick(tabAt(index));
    });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int index) { m_model.closeTab(tabAt(index)); });
    connect(&m_model, &TabModel::openTabsChanged, this, &DatabaseTabBar::syncTabs);
    connect(&m_model, &TabModel::selectedTabChanged, this, &DatabaseTabBar::syncSelection);
    // The model may hold tabs already, and no signal would announce those.
    syncTabs();
}

QString DatabaseTabBar::title(const DatabaseTab& tab)
{
    switch (tab.kind()) {
    case DatabaseTab::Kind::query:
        return QStringLiteral("Query");
    case DatabaseTab::Kind::table:
        return tab.tableName();
    case DatabaseTab::Kind::queryLog:
        return QStringLiteral("Log");
    case DatabaseTab::Kind::newTable:
        return QStringLiteral("New Table");
    }
    return {};
}

DatabaseTab DatabaseTabBar::tabAt(int index) const
{
    return tabData(index).value<DatabaseTab>();
}

void DatabaseTabBar::syncTabs()
{
    // Adding and removing tabs moves the bar's current index; listeners should not see those
    // steps.
    const QSignalBlocker blocker(this);
    const QList<DatabaseTab>& tabs = m_model.openTabs();
    // Only the count is matched here. Closing the first of three tabs drops the last bar tab, and
    // the loop below rewrites the data of the other two.
    while (count() > tabs.size())
        removeTab(count() - 1);
    while (count() < tabs.size())
        addTab(QString());
    for (int index = 0; index < tabs.size(); ++index)
        setTabData(index, QVariant::fromValue(tabs.at(index)));
    setVisible(!tabs.isEmpty());
    // Titles are read from the tab data and the selection needs the final count, so both come
    // last.
    syncTitles();
    syncSelection();
}

void DatabaseTabBar::syncSelection()
{
    const QSignalBlocker blocker(this);
    const std::optional<DatabaseTab>& selected = m_model.selectedTab();
    setCurrentIndex(selected ? int(m_model.openTabs().indexOf(*selected)) : -1);
}

void DatabaseTabBar::syncTitles()
{
    for (int index = 0; index < count(); ++index) {
        const QString text = title(tabAt(index));
        setTabText(index, text);
        setTabToolTip(index, text);
    }
}

}  // namespace vorn
