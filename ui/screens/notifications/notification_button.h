#pragma once

#include "ui/runtime/html.h"

#include <cstdint>
#include <string>

namespace vx::notifications {

// "99+" above 99, else the count ("" for none).
std::string unreadBadgeText(std::int64_t count);

// `NotificationButton`: the bell of the top bars with the inbox's unread count; opens the
// inbox.
html::Node NotificationButton();

} // namespace vx::notifications
