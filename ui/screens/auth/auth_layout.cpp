#include "ui/screens/auth/auth_layout.h"

namespace vx::screens::auth {

using namespace html;

std::string authTitle(const std::string& pattern) {
  if (pattern == "(auth)/login") return "Log in";
  if (pattern == "(auth)/register") return "Create account";
  if (pattern == "(auth)/forgot-password") return "Forgot password";
  if (pattern == "(auth)/reset-password") return "Reset password";
  return "";
}

Node AuthLayout::wrap(Node content, const ui::RouteMatch& route) {
  // One id per route: when the route changes the page builds the screen anew, so its
  // slide-in animation plays; re-renders of the same screen keep the element.
  std::string name = route.pattern.substr(route.pattern.find('/') + 1);
  return div(cls("auth-surface"),
             header(cls("auth-topbar row between"),
                    div(cls("auth-logo row gap-sm"), attr("aria-label", "Vendrix"), role("img"),
                        span(cls("auth-logo-mark"), attr("aria-hidden", "true")),
                        span(cls("auth-logo-text"), attr("aria-hidden", "true"), "vendrix")),
                    span(cls("auth-topbar-title"), authTitle(route.pattern))),
             mainEl(cls("auth-main"),
                    div(cls("auth-screen"), id("auth-screen-" + name), std::move(content))));
}

} // namespace vx::screens::auth
