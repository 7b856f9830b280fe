#include "host/platform/window_size.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

TEST(WindowSize, TheFirstWindowFitsTheWorkArea) {
  struct Case {
    int wanted, available, minimum, expected;
  } cases[] = {
      {1280, 1366, 400, 1280}, // room enough
      {800, 768, 600, 720},    // a 1366 × 768 screen: its height less the margin
      {800, 800, 600, 800},    // exactly room
      {800, 640, 600, 600},    // never below the minimum
      {1280, 0, 400, 1280},    // no work area known
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitToArea(c.wanted, c.available, c.minimum), c.expected)
        << c.wanted << " in " << c.available;
}

} // namespace
} // namespace vx::platform
