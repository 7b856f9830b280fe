#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/route_table.h"
#include "ui/screens/shell/shell_frame.h"

namespace vx::shell {

// The wide frame's top bar: logo, the palette's search field (or, while a form is dirty, the
// "Unsaved changes" bar), the offline switch, "POS", the bell and the business menu.
html::Node TopNavbar(ShellFrame& frame, const ui::RouteMatch& route);

// "Unsaved changes" with "Discard" and "Save", acting on the newest dirty form. Both are
// disabled while saving; "Save" then shows a spinner.
html::Node UnsavedChangesBar(ShellFrame& frame);

// `POSButton`: opens the point of sale.
html::Node POSButton(ShellFrame& frame);

// The business's logo or initial, its name and a chevron; opens a panel with the person and
// "Log out".
html::Node BusinessMenu(ShellFrame& frame);

// The business's logo (or its initial) and the person's avatar (or initial).
html::Node businessBadge();
html::Node personAvatar();

} // namespace vx::shell
