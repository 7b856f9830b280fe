#pragma once

#include "ui/runtime/html.h"
#include "ui/screens/shell/shell_frame.h"

#include <string_view>

namespace vx::shell {

// The narrow frame's bottom bar: "Home", "Orders", "Products", "Customers" (the last three
// only with their permissions) and a fifth button, "More" ("Finances" on the finance screens,
// "Store" on the account screen), which slides up the More panel.
html::Node ExpandableTabBar(ShellFrame& frame, std::string_view path);

// The More panel over a dimmed backdrop (nothing while it is closed).
html::Node MorePanel(ShellFrame& frame);

} // namespace vx::shell
