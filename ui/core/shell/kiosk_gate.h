#pragma once

namespace vx::shell {

// What the shell asks of kiosk mode. Kiosk mode (the customer self-checkout till) is not built
// yet: until it is, the mode is never active and there is nothing to load. The kiosk module
// fills these two in (reading its store's `active` and calling its `hydrate`).

// True while kiosk mode is on: the signed-in area then shows only the point of sale.
bool kioskModeActive();
// Loads the persisted kiosk state; the shell calls it when it mounts.
void loadKioskState();

} // namespace vx::shell
