#pragma once

#include <memory>

namespace vorn {

class AppSettings;
class BottomBarRoom;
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
    // The views keep it free for the pending-changes bar.
    BottomBarRoom* barRoom = nullptr;
};

}  // namespace vorn
