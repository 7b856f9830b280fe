#pragma once

#include "ui/runtime/route_table.h"

namespace vx::screens {

// Screens that exist only for browser tests and benchmarks of the runtime itself (typing under
// render latency, forced values, wedge bursts, trusted markup, long lists). They are registered
// only when VENDRIX_TESTING is set, never in a merchant's app.
void defineDevRoutes(ui::RouteTable& routes);

// "(dev)/__dev/sign-in?next=/path": a button that marks the session signed in (no backend) and
// goes to the path, for browser tests and screenshots of signed-in screens. Registered only when
// VENDRIX_TESTING is set.
void defineDevSignInRoute(ui::RouteTable& routes);

// "(dev)/__dev/long-sale": records a sale with a 10,000-character line title on this device and
// shows its detail (browser tests of long record text). Registered only when VENDRIX_TESTING is
// set.
void defineLongSaleDevRoute(ui::RouteTable& routes);

} // namespace vx::screens
