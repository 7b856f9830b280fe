#pragma once

#include "host/platform/shell.h"

#include <memory>

namespace vx::platform::gtk {

// Whether this session has a display GTK can open (X11 or Wayland). Leaves GTK initialised.
bool displayAvailable();

// The Linux shell: GtkApplication (one instance per user session, handing over by D-Bus
// activation), a GTK 3 window with a WebKitGTK 4.1 web view, a StatusNotifierItem tray with a
// dbusmenu menu, libnotify notifications and an XDG autostart entry.
std::unique_ptr<Shell> makeShell();

} // namespace vx::platform::gtk
