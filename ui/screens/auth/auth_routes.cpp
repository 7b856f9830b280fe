/*
 * Registers the signed-out part of the app: a stack layout for the "(auth)" group and the four
 * screens shown inside it. The layout's guard sends a signed-in user on to the tabs; an empty
 * answer lets the route open.
 */
#include "ui/screens/auth/auth_routes.h"

#include "ui/core/session/auth_store.h"
#include "ui/screens/auth/auth_layout.h"
#include "ui/screens/auth/forgot_password_screen.h"
#include "ui/screens/auth/login_screen.h"
#include "ui/screens/auth/register_screen.h"
#include "ui/screens/auth/reset_password_screen.h"

namespace vx::screens::auth {

namespace {
// Each call builds a new screen and ignores the route match, so S needs a default constructor.
template <class S> ui::RouteTable::ScreenFactory screen() {
  return [](const ui::RouteMatch&) { return std::make_unique<S>(); };
}
} // namespace

void defineAuthRoutes(ui::RouteTable& routes) {
  routes.addLayout(
      "(auth)", [] { return std::make_unique<AuthLayout>(); }, ui::LayoutKind::Stack,
      [](const ui::RouteMatch&) -> std::optional<std::string> {
        // Read whenever the guard runs, not once at registration, so it follows later sign-ins and
        // sign-outs.
        if (session::useAuthStore().state().isAuthenticated) return "/(app)/(tabs)";
        return std::nullopt;
      });
  // `authTitle` repeats these four titles by pattern for the top bar, so change both together.
  routes.add("(auth)/login", screen<LoginScreen>(), "Log in");
  routes.add("(auth)/register", screen<RegisterScreen>(), "Create account");
  routes.add("(auth)/forgot-password", screen<ForgotPasswordScreen>(), "Forgot password");
  routes.add("(auth)/reset-password", screen<ResetPasswordScreen>(), "Reset password");
}

} // namespace vx::screens::auth
