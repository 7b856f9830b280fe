#pragma once

#include "ui/runtime/html.h"
#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/shell_frame.h"

#include <string_view>

namespace vx::shell {

// The wide frame's sidebar: the navigation tree, the TOOLS section of pinned tools, and at the
// foot "Settings" and the signed-in person's card.
html::Node Sidebar(ShellFrame& frame, std::string_view path);

// The tree's entries as the sidebar and the drawer draw them.
html::Node navSectionNode(ShellFrame& frame, const NavSection& section, std::string_view path,
                          bool closeOnChoose);
html::Node settingsEntry(ShellFrame& frame, std::string_view path);
html::Node accountCard(ShellFrame& frame, std::string_view path);

} // namespace vx::shell
