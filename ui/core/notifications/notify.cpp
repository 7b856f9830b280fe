/*
 * Raises desktop notifications through the running app's effects, after a permission check that
 * depends on the kind of host. Coroutines await notify(), while other callers go through
 * notifyLater(), which hands the same coroutine to the app.
 */
#include "ui/core/notifications/notify.h"

#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/log.h"

namespace vx::notifications {

NotificationEnvironment& notificationEnvironment() {
  return ui::use<NotificationEnvironment>();
}

ui::Task<bool> ensureNotificationPermission() {
  const NotificationHostKind kind = notificationEnvironment().kind;
  // Decided before the app is touched, since no permission could help without a service.
  if (kind == NotificationHostKind::DesktopHostWithoutService) co_return false;
  auto& effects = ui::App::current().effects();
  std::string permission = co_await effects.notificationPermission();
  if (permission == "granted") co_return true;
  // Only "default" leads to a request; an earlier "denied" is final here and is not asked again.
  if (kind == NotificationHostKind::DesktopHost && permission == "default") {
    permission = co_await effects.requestNotificationPermission();
  }
  co_return permission == "granted";
}

ui::Task<void> notify(std::string title, std::string body) {
  // Covers the permission step as well as the display, so an exception from either ends in the log
  // and not in the caller.
  try {
    if (!co_await ensureNotificationPermission()) co_return;
    bool shown = co_await ui::App::current().effects().notify(std::move(title), std::move(body));
    if (!shown) logInfo("a desktop notification was not shown");
  } catch (const std::exception& e) {
    logWarn("desktop notification failed: {}", e.what());
  }
}

void notifyLater(std::string title, std::string body) {
  ui::App* app = ui::App::currentOrNull();
  if (!app) return;
  app->spawn(notify(std::move(title), std::move(body)));
}

} // namespace vx::notifications
