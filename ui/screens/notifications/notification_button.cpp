/*
 * Draws the bell from the unread count in the notifications store, and on a click sends the router
 * to the inbox.
 */
#include "ui/screens/notifications/notification_button.h"

#include "ui/core/notifications/notifications_store.h"
#include "ui/runtime/app.h"

namespace vx::notifications {

using namespace html;

std::string unreadBadgeText(std::int64_t count) {
  if (count <= 0) return "";
  if (count > 99) return "99+";
  return std::to_string(count);
}

Node NotificationButton() {
  const std::int64_t unread = useNotificationsStore().state().unreadCount;
  // An empty badge text hides both the badge and the label's suffix; 120 unread gives
  // "Notifications (99+ unread)".
  const std::string badge = unreadBadgeText(unread);
  std::string label = "Notifications";
  if (!badge.empty()) label += " (" + badge + " unread)";
  return button(cls("btn btn-ghost btn-icon bar-button notif-bell"), ariaLabel(label),
                title("Notifications"), iconNode("notifications-outline"),
                when(!badge.empty(), span(cls("badge notif-badge"), badge)), onClick([] {
                  auto& router = ui::App::current().router();
                  // currentPath() is compared without the "(app)" group that push() takes.
                  if (router.currentPath() != "/notifications") router.push("/(app)/notifications");
                }));
}

} // namespace vx::notifications
