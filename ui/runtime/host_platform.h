#pragma once

#include <string>
#include <string_view>

// The system the interface runs on. It is the system of the person's keyboard too: the window is
// on this machine, and `--serve` answers only on loopback, so its browser is on this machine as
// well. Texts that name keys or the system's own settings ask here.
namespace vx::ui {

enum class HostPlatform { Linux, MacOS, Windows };

constexpr HostPlatform hostPlatform() {
#if defined(__APPLE__)
  return HostPlatform::MacOS;
#elif defined(_WIN32)
  return HostPlatform::Windows;
#else
  return HostPlatform::Linux;
#endif
}

// A shortcut with the platform's command key and `key`: "⌘K" on macOS, "Ctrl+K" elsewhere.
std::string shortcutText(std::string_view key, HostPlatform platform = hostPlatform());

// Where that system keeps its Bluetooth pairing, as the end of a sentence ("in Windows Settings",
// "in System Settings", "in the system's Bluetooth settings").
std::string bluetoothSettingsPlace(HostPlatform platform = hostPlatform());

} // namespace vx::ui
