#pragma once

namespace vx::shell {

// What the shell asks of kiosk mode (ui/core/kiosk).

// True while kiosk mode is on: the signed-in area then shows only the point of sale. Loads the
// persisted kiosk state first if nothing has yet, so that a restart in kiosk mode goes straight
// to the till.
bool kioskModeActive();
// Loads the persisted kiosk state; the shell calls it when it mounts.
void loadKioskState();

} // namespace vx::shell
