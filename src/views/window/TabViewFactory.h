#pragma once

#include <memory>

class QWidget;

namespace vorn {

class AppSettings;
class DatabaseSession;
class DatabaseTab;
class EditBuffer;
class PageSizeBinding;
class TabModel;

// What a database window hands to the views of its tabs.
struct TabViewContext {
    std::shared_ptr<DatabaseSession> session;
    EditBuffer* editBuffer = nullptr;
    AppSettings* settings = nullptr;
    TabModel* tabModel = nullptr;
    PageSizeBinding* pageSize = nullptr;
};

// Makes the view of one open tab, bound to the tab's state in the window's
// tab model. Kinds whose real view is not built yet get a stand-in that
// honours the same bindings.
class TabViewFactory {
public:
    explicit TabViewFactory(TabViewContext context) : m_context(std::move(context)) {}

    QWidget* createView(const DatabaseTab& tab, QWidget* parent) const;

private:
    TabViewContext m_context;
};

}  // namespace vorn
