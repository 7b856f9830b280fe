/*
 * Checks the wording for all three platforms by passing each one explicitly, so those expectations
 * hold on whatever system runs the test.
 */
#include "ui/runtime/host_platform.h"

#include <gtest/gtest.h>

namespace vx::ui {
namespace {

TEST(HostPlatform, ShortcutsAndSettingsAreNamedAsEachSystemDoes) {
  EXPECT_EQ(shortcutText("K", HostPlatform::MacOS), "⌘K");
  EXPECT_EQ(shortcutText("K", HostPlatform::Linux), "Ctrl+K");
  EXPECT_EQ(shortcutText("K", HostPlatform::Windows), "Ctrl+K");
  EXPECT_EQ(bluetoothSettingsPlace(HostPlatform::Linux), "in the system's Bluetooth settings");
  EXPECT_EQ(bluetoothSettingsPlace(HostPlatform::MacOS), "in System Settings");
  EXPECT_EQ(bluetoothSettingsPlace(HostPlatform::Windows), "in Windows Settings");
#if defined(__linux__)
  // The default argument is fixed at compile time, so it is checked only in Linux builds.
  EXPECT_EQ(hostPlatform(), HostPlatform::Linux);
  EXPECT_EQ(shortcutText("K"), "Ctrl+K");
#endif
}

} // namespace
} // namespace vx::ui
