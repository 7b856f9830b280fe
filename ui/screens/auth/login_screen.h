#pragma once

#include "ui/runtime/screen.h"

namespace vx::screens {

// "(auth)/login". Signing in is built on the session and sandbox work that comes next; until
// then this route says so plainly.
class LoginScreen final : public ui::Screen {
public:
  html::Node render() override;
};

} // namespace vx::screens
