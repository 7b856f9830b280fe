#pragma once

#include "ui/runtime/html.h"
#include "ui/screens/shell/shell_frame.h"

#include <string_view>

namespace vx::shell {

// The narrow frame's top bar: a menu button that opens the drawer, the logo, the palette and
// the bell (or, while a form is dirty, the "Unsaved changes" bar).
html::Node MobileTopNavbar(ShellFrame& frame, std::string_view path);

// The drawer: the navigation tree (with "Segments" under Customers), the pinned tools,
// "Settings", the person's card and "Log out", over a dimmed backdrop.
html::Node MobileDrawer(ShellFrame& frame, std::string_view path);

} // namespace vx::shell
