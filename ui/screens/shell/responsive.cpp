/*
 * Sorts a window size into desktop, tablet or mobile and derives the layout values from that.
 * useResponsive feeds it the current page's size.
 */
#include "ui/screens/shell/responsive.h"

#include "ui/runtime/app.h"

namespace vx::shell {

Responsive responsiveFor(int width, int height) {
  Responsive r;
  r.width = width;
  r.height = height;
  // Widest first, with inclusive bounds: a width of exactly kTabletMinWidth is a tablet. Height is
  // passed along and decides nothing.
  if (width >= kDesktopMinWidth) {
    r.breakpoint = "desktop";
    r.isDesktop = true;
    r.columns = 4;
    r.sidebarWidth = kSidebarWidth;
    r.contentMaxWidth = width - kSidebarWidth;
  } else if (width >= kTabletMinWidth) {
    r.breakpoint = "tablet";
    r.isTablet = true;
    r.columns = 3;
    r.contentMaxWidth = width;
  } else {
    r.breakpoint = "mobile";
    r.isMobile = true;
    r.columns = 2;
    r.contentMaxWidth = width;
  }
  return r;
}

Responsive useResponsive() {
  const ui::PageState& page = ui::App::current().page().state();
  return responsiveFor(page.width, page.height);
}

} // namespace vx::shell
