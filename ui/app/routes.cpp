#include "ui/app/routes.h"

#include <cstdlib>

#include "ui/core/session/auth_store.h"
#include "ui/screens/auth/login_screen.h"
#include "ui/screens/dev/dev_screens.h"
#include "ui/screens/root/not_found_screen.h"
#include "ui/screens/root/root_layout.h"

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
  routes.addLayout("(auth)", nullptr, ui::LayoutKind::Stack,
                   [](const RouteMatch&) -> std::optional<std::string> {
                     if (signedIn()) return "/(app)/(tabs)";
                     return std::nullopt;
                   });
  routes.addLayout("(app)", nullptr, ui::LayoutKind::Stack,
                   [](const RouteMatch&) -> std::optional<std::string> {
                     if (!signedIn()) return "/(auth)/login";
                     return std::nullopt;
                   });

  routes.addRedirect("index", [](const RouteMatch&) {
    return signedIn() ? std::string("/(app)/(tabs)") : std::string("/(auth)/login");
  });
  routes.add("(auth)/login", screen<screens::LoginScreen>());
  routes.setNotFound(screen<screens::NotFoundScreen>());

  if (std::getenv("VENDRIX_TESTING")) screens::defineDevRoutes(routes);
}

} // namespace vx::app
