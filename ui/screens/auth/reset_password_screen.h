#pragma once

#include "ui/runtime/screen.h"

#include <string>

namespace vx::screens::auth {

// "(auth)/reset-password?email=…": the mailed code and a new password.
class ResetPasswordScreen final : public ui::Screen {
public:
  html::Node render() override;

private:
  void submit();
  ui::Task<void> resetTask(std::string email, std::string code, std::string password);

  std::string code_, password_, confirm_;
  std::string codeError_, passwordError_, confirmError_;
  std::string banner_;
  bool busy_ = false;
};

} // namespace vx::screens::auth
