#pragma once

#include "ui/runtime/route_table.h"

namespace vx::products {

// The catalogue's routes: the Products tab `(app)/(tabs)/products`, the editor
// `(app)/product/[id]`, the Add product screen `(app)/product/add` (with `duplicateFrom`) and
// `(app)/product/import`, which says that import is not available yet.
void defineProductRoutes(ui::RouteTable& routes);

} // namespace vx::products
