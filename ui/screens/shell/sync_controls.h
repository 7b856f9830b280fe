#pragma once

#include "ui/runtime/html.h"

namespace vx::shell {

// The sync engine's status controls, where the shell hosts them: the offline switch in the top
// bars (`OfflineToggle`), the "Offline mode" row of the More panel, and the status pill (with
// the notice of changes the backend refused) at the foot of the sidebar and the drawer.
html::Node offlineToggleSlot();
html::Node offlineModeSwitchSlot();
html::Node syncStatusSlot();

} // namespace vx::shell
