#pragma once

#include "ui/runtime/screen.h"

#include <string>

namespace vx::screens::auth {

// "(auth)/forgot-password": asks for a reset code by e-mail, then leads to the reset screen.
class ForgotPasswordScreen final : public ui::Screen {
public:
  html::Node render() override;

private:
  void send();
  ui::Task<void> sendTask(std::string email);

  std::string email_;
  std::string sentTo_;
  std::string emailError_;
  std::string banner_;
  bool sending_ = false;
  bool sent_ = false;
};

} // namespace vx::screens::auth
