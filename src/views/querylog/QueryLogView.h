#pragma once

#include <QWidget>

class QStackedWidget;

namespace vorn {

class AppSettings;
class ContentPlaceholder;
class QueryLog;
class QueryLogFooter;
class QueryLogListModel;
class QueryLogListView;

// The query log tab: every statement of the log newest first, or the empty
// state, above a divider and the footer with the counts and Clear. It only
// reads the log and empties it.
class QueryLogView : public QWidget {
    Q_OBJECT

public:
    QueryLogView(QueryLog& log, AppSettings& settings, QWidget* parent = nullptr);

    QueryLogListView* listView() const { return m_list; }
    QueryLogListModel* model() const { return m_model; }
    QueryLogFooter* footer() const { return m_footer; }
    bool showsEmptyState() const;

private:
    void showListOrEmptyState();

    QueryLog& m_log;
    QueryLogListModel* m_model;
    QStackedWidget* m_stack;
    QueryLogListView* m_list;
    ContentPlaceholder* m_placeholder;
    QueryLogFooter* m_footer;
};

}  // namespace vorn
