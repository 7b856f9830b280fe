#pragma once

#include "host/platform/gtk/gobject_ptr.h"
#include "host/platform/shell.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace vx::platform::gtk {

// The tray icon as a StatusNotifierItem of our own on the session bus, with its menu exported
// through com.canonical.dbusmenu (libdbusmenu-glib). Unlike an AppIndicator, the item tells a
// primary click (Activate) from the menu gesture: the desktop shows the exported menu on the
// secondary click itself, and a host that asks the item for it (ContextMenu) gets a GTK menu
// built from the same table.
class StatusNotifierItem {
public:
  struct Callbacks {
    std::function<void(const std::string& itemId)> menuActivated;
    std::function<void(const TrayIconEvent& event)> iconEvent;
  };

  // Builds the menu and the item from the configuration and the icon images; an error text
  // when an entry or the icon cannot be made. Without a session bus the item exists but no
  // desktop can show it.
  static std::unique_ptr<StatusNotifierItem> create(const TrayConfig& config,
                                                    const std::vector<GObjectPtr<GdkPixbuf>>& icons,
                                                    Callbacks callbacks, std::string& error);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Whether a tray host (a StatusNotifierWatcher with a registered host) shows the item.
  bool available() const;
  bool setChecked(std::string_view itemId, bool checked);
  const std::string& busName() const;

  struct State;

private:
  explicit StatusNotifierItem(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

} // namespace vx::platform::gtk
