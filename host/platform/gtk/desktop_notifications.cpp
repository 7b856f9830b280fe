/*
 * Sends desktop notifications through libnotify, set up in the constructor and shut down in the
 * destructor only if the setup worked. Without it, both the availability check and showing answer
 * false at once.
 */
#include "host/platform/gtk/desktop_notifications.h"

#include "host/platform/gtk/gobject_ptr.h"
#include "ui/runtime/log.h"

#include <libnotify/notify.h>

namespace vx::platform::gtk {

DesktopNotifications::DesktopNotifications(const std::string& applicationName,
                                           const std::string& desktopEntry)
    : desktopEntry_(desktopEntry) {
  initialised_ = notify_init(applicationName.c_str());
}

DesktopNotifications::~DesktopNotifications() {
  if (initialised_) notify_uninit();
}

bool DesktopNotifications::available() {
  if (!initialised_) return false;
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* specVersion = nullptr;
  // Asks the server itself, since setup succeeds without one. Names left null on failure are fine
  // for g_free.
  bool found = notify_get_server_info(&name, &vendor, &version, &specVersion);
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(specVersion);
  return found;
}

bool DesktopNotifications::show(const std::string& title, const std::string& body,
                                GdkPixbuf* image) {
  if (!initialised_) return false;
  GObjectPtr<NotifyNotification> n(notify_notification_new(title.c_str(), body.c_str(), nullptr));
  if (!n) return false;
  // The new variant is floating and the hint takes it over, so it is not released here.
  notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(desktopEntry_.c_str()));
  if (image) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    notify_notification_set_image_from_pixbuf(n, image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  GError* error = nullptr;
  // The error is only set on failure, and has to be cleared after logging or it leaks.
  bool shown = notify_notification_show(n, &error);
  if (!shown) {
    logDebug("desktop notification not shown: {}", error ? error->message : "unknown");
    g_clear_error(&error);
  }
  return shown;
}

} // namespace vx::platform::gtk
