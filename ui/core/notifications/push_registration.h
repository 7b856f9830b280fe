#pragma once

#include "ui/runtime/task.h"

#include <optional>
#include <string>

namespace vx::notifications {

// Push notifications need a push service for the application's project; the desktop
// application has none configured, so registration ends after the permission step and gives
// no token, and sign-out has nothing to withdraw. Both never fail visibly.
ui::Task<std::optional<std::string>> registerForPushNotifications();
ui::Task<void> unregisterPushNotifications();

} // namespace vx::notifications
