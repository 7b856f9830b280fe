#include "ui/app/routes.h"

#include "ui/core/session/auth_store.h"
#include "ui/printing/printer_routes.h"
#include "ui/screens/auth/auth_routes.h"
#include "ui/screens/notifications/notifications_routes.h"
#include "ui/screens/shell/shell_routes.h"
#if VENDRIX_TEST_HOOKS
#include "ui/screens/dev/dev_screens.h"
#include "ui/screens/dev/scanning_dev_screens.h"
#endif
#include "ui/screens/invite/invite_routes.h"
#include "ui/screens/pos/pos_routes.h"
#include "ui/screens/products/products_routes.h"
#include "ui/screens/root/not_found_screen.h"
#include "ui/screens/root/placeholder_screens.h"
#include "ui/screens/root/root_layout.h"

#include <cstdlib>

namespace vx::app {

using ui::RouteMatch;

namespace {
bool signedIn() {
  return session::useAuthStore().state().isAuthenticated;
}

template <class S> ui::RouteTable::ScreenFactory screen() {
  return [](const RouteMatch&) { return std::make_unique<S>(); };
}
} // namespace

void defineRoutes(ui::RouteTable& routes) {
  routes.addLayout("", [] { return std::make_unique<screens::RootLayout>(); });
  shell::defineShellLayouts(routes);

  routes.addRedirect("index", [](const RouteMatch&) {
    return signedIn() ? std::string("/(app)/(tabs)") : std::string("/(auth)/login");
  });
  screens::auth::defineAuthRoutes(routes);
  screens::invite::defineInviteRoutes(routes);
  routes.add("po/[token]", screen<screens::PurchaseOrderPlaceholderScreen>(), "Purchase order");
  printer::definePrinterRoutes(routes);
  shell::defineShellRoutes(routes);
  notifications::defineNotificationRoutes(routes);
  pos::definePosRoutes(routes);
  products::defineProductRoutes(routes);
  routes.setNotFound(screen<screens::NotFoundScreen>());

#if VENDRIX_TEST_HOOKS
  if (std::getenv("VENDRIX_TESTING")) {
    screens::defineDevRoutes(routes);
    screens::defineScanningDevRoutes(routes);
    screens::defineDevSignInRoute(routes);
    screens::defineLongSaleDevRoute(routes);
  }
#endif

  // Destinations of the shell's navigation that no screen answers yet. After every area's
  // routes: it skips whatever another route already answers.
  shell::defineShellPlaceholders(routes);

  // Until the application shell answers "/(app)/(tabs)", a signed-in person lands here. Keep
  // this last: it steps aside by itself once another route takes that path.
  if (!routes.match("/(app)/(tabs)"))
    routes.add("(app)/(tabs)/index", screen<screens::SignedInPlaceholderScreen>());
}

} // namespace vx::app
