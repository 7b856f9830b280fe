#pragma once

#include "ui/core/api/api_error.h"
#include "ui/runtime/html.h"

#include <exception>
#include <string>
#include <string_view>

// Building blocks of the signed-out screens (sign-in, registration, password reset, invitation):
// they share one light surface and one look (auth.css).
namespace vx::screens::auth {

// A title whose "\n" breaks the line ("Welcome\nback"), and the subtitle under it.
html::Node heading(std::string_view title, std::string subtitle = {});
// The progress bar of a multi-step form: `done` of `total` steps.
html::Node progressBar(int done, int total);
// The inline error of the current step (nothing when the text is empty).
html::Node errorBanner(const std::string& text);
// A labelled text field; `error` is shown under it and marks it invalid.
struct FieldOptions {
  FieldOptions(std::string id, std::string label, std::string value)
      : id(std::move(id)), label(std::move(label)), value(std::move(value)) {}
  std::string id;
  std::string label;
  std::string value;
  std::string type = "text";
  std::string placeholder;
  std::string autocomplete;
  std::string hint;
  std::string error;
  std::string inputMode;
  bool autofocus = false;
};
html::Node textField(const FieldOptions& options, html::EventHandler onInput);
// The primary action of a step, with a spinner while `busy`.
html::Node primaryButton(std::string label, bool enabled, bool busy, std::function<void()> onPress);
// "← Back" above a step.
html::Node backButton(std::function<void()> onPress);

class CodeBoxes;
class ResendCountdown;
// The "Verify your email" step of registration and of an invitation: the six code boxes,
// "Verify", and "Resend code" once the countdown has run out.
struct VerifyEmailStep {
  const std::string& email;
  const std::string& banner;
  CodeBoxes& code;
  const ResendCountdown& resend;
  bool busy = false;
  std::function<void()> verify;
  std::function<void()> sendAgain;
};
html::Node verifyEmailStep(const VerifyEmailStep& step);

// For the screens that show the backend's `error` or a sentence of their own: an answer's
// `error` text, else the fallback (a failure without an answer included).
std::string bodyErrorOr(const api::Error& error, std::string_view fallback);

} // namespace vx::screens::auth
