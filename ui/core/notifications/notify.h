#pragma once

#include "ui/runtime/task.h"

#include <string>

namespace vx::notifications {

// Where desktop notifications go. The interface cannot see this from the page, so whoever
// creates the interface says it: the desktop host sets DesktopHost (or DesktopHostWithoutService
// when the platform gave it no notification service) on the interface's context right after
// creating it:
//
//   interface.context().get<notifications::NotificationEnvironment>().kind =
//       notifications::NotificationHostKind::DesktopHost;
//
// `vendrix --serve` and tests leave the default, the web page's own notifications.
enum class NotificationHostKind { WebPage, DesktopHost, DesktopHostWithoutService };

struct NotificationEnvironment {
  NotificationHostKind kind = NotificationHostKind::WebPage;
};

NotificationEnvironment& notificationEnvironment();

// Whether the person allows desktop notifications, asking only where that is ours to do: inside
// the desktop host, permission not decided yet is requested; a web page is never asked (the
// browser's own prompt is not the app's to raise). True only for "granted".
ui::Task<bool> ensureNotificationPermission();

// A desktop notification with a title and a text (`notify`). Shown only with permission; any
// refusal or failure drops it silently.
ui::Task<void> notify(std::string title, std::string body);

// The same for callers outside a coroutine (the sync engine, a store): runs as app-wide work.
// Does nothing without a running interface.
void notifyLater(std::string title, std::string body);

// The texts the interface raises.
inline constexpr const char* kOfflineSalesSynced = "Offline sales synced";
inline constexpr const char* kSavedOffline = "Saved offline";
inline constexpr const char* kProductQueuedBody =
    "Product changes are queued and will sync automatically when you're back online.";
inline constexpr const char* kCustomerQueuedBody =
    "Customer changes will sync when you're back online.";
inline constexpr const char* kDeletedOffline = "Deleted offline";
inline constexpr const char* kDeletedOfflineBody =
    "The product will be removed from the server when you're back online.";
inline constexpr const char* kCustomerSavedOffline = "Customer saved offline";
inline constexpr const char* kCustomerSavedOfflineBody =
    "They'll sync to the server when you're back online.";

} // namespace vx::notifications
