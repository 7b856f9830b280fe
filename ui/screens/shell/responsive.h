#pragma once

#include <string>

namespace vx::shell {

// The window's width class. The shell is wide on "desktop" and narrow otherwise; screens use the
// same flags for their own two-column layouts.
struct Responsive {
  int width = 0;
  int height = 0;
  std::string breakpoint; // "desktop" (1024 and wider), "tablet" (768 to 1023) or "mobile"
  bool isMobile = false;
  bool isTablet = false;
  bool isDesktop = false;
  bool isWeb = true; // always: the interface runs in a web view
  int contentMaxWidth = 0;
  int sidebarWidth = 0;
  int columns = 0;

  bool operator==(const Responsive&) const = default;
};

inline constexpr int kDesktopMinWidth = 1024;
inline constexpr int kTabletMinWidth = 768;
inline constexpr int kSidebarWidth = 240;

Responsive responsiveFor(int width, int height);

// The width class of the running interface's window, from the size the page last reported.
// Read it while rendering: a resize renders again.
Responsive useResponsive();

} // namespace vx::shell
