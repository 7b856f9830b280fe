#pragma once

#include "ui/runtime/route_table.h"

namespace vx::screens::invite {

// "invite/[token]": the staff invitation, outside both the signed-out stack and the app, so it
// opens whether or not someone is signed in.
void defineInviteRoutes(ui::RouteTable& routes);

} // namespace vx::screens::invite
