#pragma once

#include "ui/runtime/route_table.h"

namespace vx::screens::auth {

// The signed-out stack "(auth)": its layout (signed in: on to "/(app)/(tabs)") and its screens
// login, register, forgot-password and reset-password.
void defineAuthRoutes(ui::RouteTable& routes);

} // namespace vx::screens::auth
