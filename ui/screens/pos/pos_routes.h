#pragma once

#include "ui/runtime/route_table.h"

namespace vx::pos {

// `(app)/pos/_layout` (a stack without header) and `(app)/pos`, the till.
void definePosRoutes(ui::RouteTable& routes);

} // namespace vx::pos
