/*
 * Both functions hydrate the one kiosk store, so kioskModeActive needs no earlier loadKioskState
 * call.
 */
#include "ui/screens/shell/kiosk_gate.h"

#include "ui/core/kiosk/kiosk_store.h"

namespace vx::shell {

bool kioskModeActive() {
  auto& kiosk = kiosk::useKioskStore();
  kiosk.hydrate();
  return kiosk.state().active;
}

void loadKioskState() {
  kiosk::useKioskStore().hydrate();
}

} // namespace vx::shell
