#pragma once

#include <span>

namespace vx::platform::gtk {

// The application's icons as PNG files (32, 128 and 256 pixels), rendered at build time from
// host/platform/icons/vendrix.svg.
struct IconImage {
  int size;
  std::span<const unsigned char> png;
};

std::span<const IconImage> appIcons();

} // namespace vx::platform::gtk
