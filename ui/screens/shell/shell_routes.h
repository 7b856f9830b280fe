#pragma once

#include "ui/runtime/route_table.h"

namespace vx::shell {

// `(app)/_layout` (the shell, with its guards) and `(app)/(tabs)/_layout`.
void defineShellLayouts(ui::RouteTable& routes);

// The shell's own screens: the tools `(app)/tools` and the account tab `(app)/(tabs)/account`.
void defineShellRoutes(ui::RouteTable& routes);

// The page titles of the places whose areas come later, and the placeholder screen for every
// destination of the navigation tree, the palette, the More panel and the account tab that no
// screen answers yet. Call it after every other area has
// registered its routes: a destination some screen already answers (the same path once groups
// are left out) is skipped.
void defineShellPlaceholders(ui::RouteTable& routes);

} // namespace vx::shell
