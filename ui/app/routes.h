#pragma once

#include "ui/runtime/route_table.h"

namespace vx::app {

// Every route of the interface, in one table: the file of a route's screen is named after it.
void defineRoutes(ui::RouteTable& routes);

} // namespace vx::app
