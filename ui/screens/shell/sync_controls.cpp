/*
 * Forwards the shell's three slots to the sync components, adding only a wrapper div around the
 * status pill.
 */
#include "ui/screens/shell/sync_controls.h"

#include "ui/screens/sync/sync_components.h"

namespace vx::shell {

html::Node offlineToggleSlot() {
  return sync::OfflineToggle();
}

html::Node offlineModeSwitchSlot() {
  return sync::OfflineModeSwitch();
}

html::Node syncStatusSlot() {
  return html::div(html::cls("sync-slot"), sync::SyncStatusPill());
}

} // namespace vx::shell
