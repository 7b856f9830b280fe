#pragma once

#include <string>

typedef struct _GdkPixbuf GdkPixbuf;

namespace vx::platform::gtk {

// Desktop notifications through libnotify. Every failure is quiet: a notification that cannot be
// shown is dropped and reported as not shown.
class DesktopNotifications {
public:
  DesktopNotifications(const std::string& applicationName, const std::string& desktopEntry);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Whether a notification server runs (libnotify initialises without one).
  bool available();
  bool show(const std::string& title, const std::string& body, GdkPixbuf* image);

private:
  bool initialised_ = false;
  std::string desktopEntry_;
};

} // namespace vx::platform::gtk
