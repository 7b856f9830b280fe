/*
 * Binds the inbox and preferences paths to factories that build a fresh screen for each match,
 * after handing the table to the deep-link code that later checks addresses against it.
 */
#include "ui/screens/notifications/notifications_routes.h"

#include "ui/core/notifications/deep_link.h"
#include "ui/screens/notifications/notification_preferences_screen.h"
#include "ui/screens/notifications/notifications_screen.h"

namespace vx::notifications {

void defineNotificationRoutes(ui::RouteTable& routes) {
  rememberRouteTable(routes);
  routes.add("(app)/notifications",
             [](const ui::RouteMatch&) { return std::make_unique<NotificationsScreen>(); });
  routes.add("(app)/settings/notifications", [](const ui::RouteMatch&) {
    return std::make_unique<NotificationPreferencesScreen>();
  });
}

} // namespace vx::notifications
