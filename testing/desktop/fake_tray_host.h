#pragma once

#include "testing/desktop/session_bus_service.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::testing::desktop {

// Plays the desktop's tray on the test's private session bus: a StatusNotifierWatcher with a
// host registered, which takes the item's registration, and then acts as the person would —
// a primary click (Activate), the menu gesture (ContextMenu), a click on a menu entry through
// com.canonical.dbusmenu.
class FakeTrayHost {
public:
  FakeTrayHost(); // returns once the watcher's name is owned
  ~FakeTrayHost();
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  bool ready() const { return service_->ready(); }
  // The bus name the item registered with, once it has.
  std::optional<std::string> item() const;

  bool activate();    // primary click
  bool contextMenu(); // the menu gesture, for a host that lets the item show its menu
  // ToolTip's title, Id and ItemIsMenu of the item.
  std::optional<nlohmann::json> itemProperties();
  // The menu's entries in order: {id, label, type, toggleType, toggleState, enabled}.
  std::optional<nlohmann::json> menu();
  bool clickMenuEntry(int id);

private:
  mutable std::mutex mutex_;
  std::optional<std::string> item_;
  std::unique_ptr<SessionBusService> service_; // last: its callbacks use the members above

public:
  // For the bus callbacks.
  void registered(std::string service);
};

} // namespace vx::testing::desktop
