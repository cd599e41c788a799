#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace vorn {

class QueryTabBinding;

// Stands in for a query tab: an editor for the tab's query text, which lives
// in the window's tab state.
class PlaceholderQueryView : public QWidget {
    Q_OBJECT

public:
    // Takes the binding over.
    explicit PlaceholderQueryView(QueryTabBinding* binding, QWidget* parent = nullptr);

    QPlainTextEdit& editor() const { return *m_editor; }

private:
    void showQueryText();

    QueryTabBinding* m_binding;
    QPlainTextEdit* m_editor;
};

}  // namespace vorn
