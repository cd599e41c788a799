#pragma once

#include "views/query/QueryTab.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace vorn {

class AppSettings;

// The row of result-tab buttons, "Query 1", "Query 2", …, each with its
// state mark; shown only for runs of two or more statements.
class QueryResultStrip : public QWidget {
    Q_OBJECT

public:
    explicit QueryResultStrip(AppSettings& settings, QWidget* parent = nullptr);

    void setTabs(const QList<QueryTab>& tabs, int selectedIndex);
    void updateTab(int index, const QueryTab& tab);
    void setSelectedIndex(int index);
    QToolButton* button(int index) const { return m_buttons.value(index); }

Q_SIGNALS:
    void tabChosen(int index);

private:
    AppSettings& m_settings;
    QHBoxLayout* m_row;
    QList<QToolButton*> m_buttons;
};

}  // namespace vorn
