#pragma once

#include "ui/runtime/route_table.h"

namespace vx::printer {

// "(app)/settings/printer".
void definePrinterRoutes(ui::RouteTable& routes);

} // namespace vx::printer
