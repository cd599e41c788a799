#pragma once

#include "views/tabs/TabViewContext.h"

class QWidget;

namespace vorn {

class DatabaseTab;

// Makes the view of one open tab, bound to the tab's state in the window's
// tab model. Kinds whose real view is not built yet get a stand-in that
// honours the same bindings.
class TabViewFactory {
public:
    explicit TabViewFactory(TabViewContext context)
        : m_context(std::move(context)) {}

    QWidget* createView(const DatabaseTab& tab, QWidget* parent) const;

private:
    QWidget* createViewWithoutStatusBar(const DatabaseTab& tab, QWidget* parent) const;

    TabViewContext m_context;
};

}  // namespace vorn
