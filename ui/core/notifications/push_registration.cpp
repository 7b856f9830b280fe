#include "ui/core/notifications/push_registration.h"

#include "ui/core/notifications/notify.h"
#include "ui/runtime/log.h"

namespace vx::notifications {

namespace {
// The push service's token, when the platform has one. None is configured for the desktop.
std::optional<std::string> obtainPushToken() {
  return std::nullopt;
}
} // namespace

ui::Task<std::optional<std::string>> registerForPushNotifications() {
  try {
    if (!co_await ensureNotificationPermission()) co_return std::nullopt;
  } catch (const std::exception& e) {
    logWarn("notification permission could not be asked: {}", e.what());
    co_return std::nullopt;
  }
  // With a token, sellerAPI.registerPushToken would be sent here (token, platform "web",
  // device model, provider). Without a push service there is nothing to register.
  co_return obtainPushToken();
}

ui::Task<void> unregisterPushNotifications() {
  // Only a token obtained again would be withdrawn (sellerAPI.deletePushToken).
  if (!obtainPushToken()) co_return;
}

} // namespace vx::notifications
