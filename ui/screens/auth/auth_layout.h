#pragma once

#include "ui/runtime/screen.h"

#include <string>

namespace vx::screens::auth {

// "(auth)/_layout": the signed-out stack on its light surface — the wordmark, the screen's title
// ("Log in", "Create account", "Forgot password", "Reset password"), and each screen sliding in
// from the right when it opens.
class AuthLayout final : public ui::Layout {
public:
  html::Node wrap(html::Node content, const ui::RouteMatch& route) override;
};

// The title of a route of the stack ("" for a route it does not know).
std::string authTitle(const std::string& pattern);

} // namespace vx::screens::auth
