/*
 * Words a shortcut or the place of the Bluetooth settings for the platform passed in.
 */
#include "ui/runtime/host_platform.h"

namespace vx::ui {

std::string shortcutText(std::string_view key, HostPlatform platform) {
  if (platform == HostPlatform::MacOS) return "⌘" + std::string(key);
  return "Ctrl+" + std::string(key);
}

std::string bluetoothSettingsPlace(HostPlatform platform) {
  switch (platform) {
  case HostPlatform::Windows:
    return "in Windows Settings";
  case HostPlatform::MacOS:
    return "in System Settings";
  // Linux takes the general wording below, which names no particular settings program.
  case HostPlatform::Linux:
    break;
  }
  return "in the system's Bluetooth settings";
}

} // namespace vx::ui
