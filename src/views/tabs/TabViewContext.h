#pragma once

#include <memory>

namespace vorn {

class AppSettings;
class DatabaseSession;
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

}  // namespace vorn
