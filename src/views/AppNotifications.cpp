/*
 * Holds the one shared notifications object, created on first use.
 */
#include "views/AppNotifications.h"

namespace vorn {

AppNotifications& AppNotifications::shared()
{
    static AppNotifications notifications;
    return notifications;
}

}  // namespace vorn
