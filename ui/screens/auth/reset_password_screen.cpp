/*
 * Shows the form that takes a mailed code and a new password, and sends them to the backend with
 * the address from the route. Typing updates the fields, submit() checks them and starts
 * resetTask(), and that task either fills the banner or moves on to the login screen. busy_ is set
 * before the task starts and cleared when the answer arrives, so one request runs at a time.
 */
#include "ui/screens/auth/reset_password_screen.h"

#include "ui/core/api/auth_api.h"
#include "ui/runtime/app.h"
#include "ui/screens/auth/auth_ui.h"
#include "ui/screens/auth/auth_validation.h"

namespace vx::screens::auth {

using namespace html;

Node ResetPasswordScreen::render() {
  FieldOptions code("reset_code", "Reset code", code_);
  code.inputMode = "numeric";
  code.autocomplete = "one-time-code";
  code.error = codeError_;
  code.autofocus = true;
  FieldOptions pass("new_password", "New password", password_);
  pass.type = "password";
  pass.autocomplete = "new-password";
  pass.hint = "At least 8 characters";
  pass.error = passwordError_;
  FieldOptions again("confirm_password", "Confirm new password", confirm_);
  again.type = "password";
  again.autocomplete = "new-password";
  again.error = confirmError_;
  // Without an email parameter this is empty: the heading then names no address, and submit()
  // sends the empty string as it is.
  std::string email = route().queryParam("email");
  return div(
      cls("auth-card column gap-xl"),
      form(cls("column gap-lg"), onSubmit([this] { submit(); }),
           heading("Reset your\npassword",
                   email.empty() ? std::string("Enter the code we sent you and a new password.")
                                 : "Enter the code we sent to " + email + " and a new password."),
           errorBanner(banner_),
           textField(code,
                     [this](const ui::Event& e) {
                       // Each field clears only its own error as it is edited; the other messages
                       // stay until the next submit.
                       code_ = e.value;
                       codeError_.clear();
                     }),
           textField(pass,
                     [this](const ui::Event& e) {
                       password_ = e.value;
                       passwordError_.clear();
                     }),
           textField(again,
                     [this](const ui::Event& e) {
                       confirm_ = e.value;
                       confirmError_.clear();
                     }),
           primaryButton("Reset Password", true, busy_, [this] { submit(); })));
}

void ResetPasswordScreen::submit() {
  // Both the form's submit event and the button lead here, so a second call during a request has
  // to be ignored.
  if (busy_) return;
  // Only the code is trimmed. Spaces in a password are part of it and are counted and sent.
  std::string code = trimmed(code_);
  codeError_ = characterCount(code) < 4 ? "Enter the reset code" : "";
  passwordError_ = characterCount(password_) < 8 ? "Password must be at least 8 characters" : "";
  confirmError_ = confirm_ != password_ ? "Passwords do not match" : "";
  // All three checks run before this return, so one press shows every problem.
  if (!codeError_.empty() || !passwordError_.empty() || !confirmError_.empty()) return;
  banner_.clear();
  busy_ = true;
  spawn(resetTask(route().queryParam("email"), code, password_));
}

ui::Task<void> ResetPasswordScreen::resetTask(std::string email, std::string code,
                                              std::string password) {
  // The arguments are the task's own copies, so edits made during the request do not change what
  // was sent.
  api::Response reset = co_await api::authAPI::resetPassword(email, code, password);
  busy_ = false;
  if (!reset) {
    banner_ = bodyErrorOr(reset.error(), "Failed to reset password. Please try again.");
    co_return;
  }
  // Replaces the route instead of adding one, so the used form is not left behind the login
  // screen.
  ui::App::current().router().replace("/(auth)/login");
}

} // namespace vx::screens::auth
