#pragma once

#include <QWidget>

namespace vorn {

class TableTabBinding;

// Stands in for a table tab's browser. Like the browser it makes its first
// load when it is put in place and the tab has not loaded yet, and answers
// every refresh, commit and discard request, and takes the keyboard focus on
// focusTableView when it is shown in the active window.
class PlaceholderTableView : public QWidget {
    Q_OBJECT

public:
    // Takes the binding over.
    explicit PlaceholderTableView(TableTabBinding* binding, QWidget* parent = nullptr);

    TableTabBinding& binding() const { return *m_binding; }
    int loadCount() const { return m_loadCount; }
    int commitCount() const { return m_commitCount; }
    int discardCount() const { return m_discardCount; }

private:
    void load();

    TableTabBinding* m_binding;
    int m_loadCount = 0;
    int m_commitCount = 0;
    int m_discardCount = 0;
};

}  // namespace vorn
