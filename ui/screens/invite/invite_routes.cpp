/*
 * Registers the invitation page, taking the token from the path: /invite/abc123 builds an
 * InviteScreen holding "abc123".
 */
#include "ui/screens/invite/invite_routes.h"

#include "ui/screens/invite/invite_screen.h"

namespace vx::screens::invite {

void defineInviteRoutes(ui::RouteTable& routes) {
  routes.add(
      "invite/[token]",
      [](const ui::RouteMatch& match) {
        return std::make_unique<InviteScreen>(match.param("token"));
      },
      "Join store");
}

} // namespace vx::screens::invite
