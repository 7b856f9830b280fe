/*
 * Both functions keep no state, so the shell may call them in any order.
 */
#include "ui/core/shell/kiosk_gate.h"

namespace vx::shell {

bool kioskModeActive() {
  return false;
}

void loadKioskState() {
}

} // namespace vx::shell
