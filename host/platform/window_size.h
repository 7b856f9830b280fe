#pragma once

namespace vx::platform {

// Room left between a first window that had to shrink and the edges of the screen's work area,
// in all, so that it does not look like one that fills the screen on purpose.
inline constexpr int kWorkAreaMargin = 48;

// One side of the first window: the wanted length where the work area has room for it, else
// what the work area leaves after the margin; never below the minimum (a work area that is
// unknown, 0, leaves the wanted length).
int fitToArea(int wanted, int available, int minimum);

} // namespace vx::platform
