#pragma once

#include "ui/runtime/route_table.h"

namespace vx::screens {

// A test-only scanning bench (/__dev/scanner, /__dev/scanner/<run>) until the till exists: the
// keyboard wedge over a focused button and a text field, and the camera scanner, both matched
// against a small fixed catalogue. Registered only when VENDRIX_TESTING is set.
void defineScanningDevRoutes(ui::RouteTable& routes);

} // namespace vx::screens
