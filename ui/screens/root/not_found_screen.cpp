/*
 * Shows a fixed 404 page whose button leaves for the tabs or the login route.
 */
#include "ui/screens/root/not_found_screen.h"

#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"

namespace vx::screens {

using namespace html;

Node NotFoundScreen::render() {
  return div(cls("not-found column center gap-md"), h1(cls("text-5xl extrabold"), "404"),
             h2(cls("text-2xl bold"), "Page not found"),
             p(cls("muted"), "The page you're looking for doesn't exist or has been moved."),
             button(cls("btn btn-primary"), "Go to home", onClick([] {
                      // Read at the click, not when the page is drawn, so a session change in
                      // between still picks the right route.
                      bool signedIn = session::useAuthStore().state().isAuthenticated;
                      ui::App::current().router().reset(signedIn ? "/(app)/(tabs)"
                                                                 : "/(auth)/login");
                    })));
}

} // namespace vx::screens
