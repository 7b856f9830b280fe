#include "ui/screens/auth/login_screen.h"

namespace vx::screens {

using namespace html;

Node LoginScreen::render() {
  return div(cls("auth-placeholder column center gap-md"), h1(cls("text-3xl extrabold"), "Log in"),
             p(cls("muted"), "Signing in is not available in this build yet."));
}

} // namespace vx::screens
