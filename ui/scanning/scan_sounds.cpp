/*
 * Plays the sound for a matched or unmatched code by handing its file name and volume to the
 * current app's effects.
 */
#include "ui/scanning/scan_sounds.h"

#include "ui/runtime/app.h"

#include <string>

namespace vx::scanning {

void playScanSuccess(double volume) {
  ui::App::current().effects().playSound(std::string(kScanSuccessSound), volume);
}

void playScanError(double volume) {
  ui::App::current().effects().playSound(std::string(kScanErrorSound), volume);
}

} // namespace vx::scanning
