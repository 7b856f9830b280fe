/*
 * Limits one window dimension to the available length, with a margin and a minimum.
 */
#include "host/platform/window_size.h"

#include <algorithm>

namespace vx::platform {

int fitToArea(int wanted, int available, int minimum) {
  if (available <= 0 || wanted <= available) return wanted;
  return std::max(available - kWorkAreaMargin, minimum);
}

} // namespace vx::platform
