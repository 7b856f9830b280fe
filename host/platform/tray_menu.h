#pragma once

#include <string>
#include <vector>

namespace vx::platform {

struct TrayMenuEntry {
  enum class Kind { Item, CheckItem, Separator };
  Kind kind = Kind::Item;
  std::string id; // empty for separators
  std::string label;
  bool enabled = true;
  bool checked = false;
};

// The tray menu's item ids.
inline constexpr const char* kTrayOpenId = "open";
inline constexpr const char* kTrayAutostartId = "autostart";
inline constexpr const char* kTrayQuitId = "quit";

// "Open Vendrix", a separator, the "Start with Windows" check item (checked as given), a
// separator, "Quit Vendrix". The label of the check item is the same on every platform.
std::vector<TrayMenuEntry> trayMenu(bool autostartChecked);

} // namespace vx::platform
