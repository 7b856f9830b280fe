/*
 * Asks for an address, requests a reset code for it and then shows a confirmation that leads on to
 * the reset screen. sent_ picks which of the two views render() shows, and only a successful
 * request sets it. The form goes through send(), which checks the address; "Resend Code" starts
 * sendTask() directly with the address that already worked.
 */
#include "ui/screens/auth/forgot_password_screen.h"

#include "ui/core/api/auth_api.h"
#include "ui/runtime/app.h"
#include "ui/runtime/route_table.h"
#include "ui/screens/auth/auth_ui.h"
#include "ui/screens/auth/auth_validation.h"

namespace vx::screens::auth {

using namespace html;

Node ForgotPasswordScreen::render() {
  if (sent_) {
    return div(cls("auth-card column gap-xl"),
               heading("Check your\nemail",
                       "We sent a reset code to your email. Enter it on the next screen."),
               errorBanner(banner_), p(cls("auth-note"), "Code sent to " + sentTo_),
               primaryButton("Enter Reset Code", true, false,
                             [this] {
                               // The address is encoded because characters such as "+" or "&" have
                               // a meaning of their own in a query.
                               ui::App::current().router().push("/(auth)/reset-password?email=" +
                                                                ui::percentEncode(sentTo_));
                             }),
               button(cls("btn btn-secondary btn-block"), type("button"), "Resend Code",
                      disabled(sending_), onClick([this] { spawn(sendTask(sentTo_)); })));
  }
  FieldOptions o("email", "Email", email_);
  o.type = "email";
  o.placeholder = "you@example.com";
  o.autocomplete = "email";
  o.error = emailError_;
  o.autofocus = true;
  return div(cls("auth-card column gap-xl"),
             form(cls("column gap-lg"), onSubmit([this] { send(); }),
                  heading("Forgot your\npassword?",
                          "Enter your email and we'll send you a code to reset it."),
                  errorBanner(banner_),
                  textField(o,
                            [this](const ui::Event& e) {
                              email_ = e.value;
                              emailError_.clear();
                            }),
                  primaryButton("Send Reset Code", true, sending_, [this] { send(); })),
             button(cls("btn btn-ghost btn-sm auth-link"), type("button"), "Back to sign in",
                    onClick([] { ui::App::current().router().back(); })));
}

void ForgotPasswordScreen::send() {
  if (sending_) return;
  if (!isValidEmail(email_)) {
    emailError_ = "Enter a valid email address";
    return;
  }
  spawn(sendTask(trimmed(email_)));
}

// Takes the address by value: the coroutine needs its own copy after co_await, when the caller's
// string may be gone.
ui::Task<void> ForgotPasswordScreen::sendTask(std::string email) {
  // Needed although send() checks too, as "Resend Code" does not pass through send().
  if (sending_) co_return;
  sending_ = true;
  banner_.clear();
  api::Response sent = co_await api::authAPI::forgotPassword(email);
  sending_ = false;
  if (!sent) {
    // After a failed resend sent_ stays true, so the error appears on the confirmation, not on the
    // form.
    banner_ = bodyErrorOr(sent.error(), "Failed to send reset code. Please try again.");
    co_return;
  }
  sentTo_ = email;
  sent_ = true;
}

} // namespace vx::screens::auth
