/*
 * Builds the tray menu as plain data in display order; the check mark is the one part that varies,
 * taken from the caller's flag.
 */
#include "host/platform/tray_menu.h"

namespace vx::platform {

std::vector<TrayMenuEntry> trayMenu(bool autostartChecked) {
  using Kind = TrayMenuEntry::Kind;
  return {
      {Kind::Item, kTrayOpenId, "Open Vendrix", true, false},
      {Kind::Separator, "", "", true, false},
      {Kind::CheckItem, kTrayAutostartId, "Start with Windows", true, autostartChecked},
      {Kind::Separator, "", "", true, false},
      {Kind::Item, kTrayQuitId, "Quit Vendrix", true, false},
  };
}

} // namespace vx::platform
