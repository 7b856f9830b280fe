#pragma once

#include "ui/runtime/screen.h"

namespace vx::shell {

// `(app)/(tabs)/account`, reached from the narrow bar's "Store" button: the business, its
// settings, the person's account, support and "Log out".
class AccountScreen final : public ui::Screen {
public:
  html::Node render() override;
};

} // namespace vx::shell
