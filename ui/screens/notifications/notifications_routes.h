#pragma once

#include "ui/runtime/route_table.h"

namespace vx::notifications {

// The inbox `(app)/notifications` and the preferences `(app)/settings/notifications`. Also
// remembers the table, against which a notification's action_url is checked.
void defineNotificationRoutes(ui::RouteTable& routes);

} // namespace vx::notifications
