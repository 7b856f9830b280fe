/*
 * Builds the pieces the signed-out screens share: headings, progress, banners, fields, buttons and
 * the whole email verification step, which is put together from the others. The functions keep no
 * state of their own: they turn the values passed in into nodes and hand presses and input back
 * through the caller's callbacks.
 */
#include "ui/screens/auth/auth_ui.h"

#include "ui/core/api/api_error.h"
#include "ui/runtime/app.h"
#include "ui/screens/auth/code_boxes.h"
#include "ui/screens/auth/resend_countdown.h"

#include <fmt/format.h>

namespace vx::screens::auth {

using namespace html;

// Each line break in the title becomes a `br`: "Verify your\nemail" gives a text, a break and a
// second text. A title without one goes through the loop once.
Node heading(std::string_view title, std::string subtitle) {
  Node h = h1(cls("auth-title"));
  std::size_t start = 0;
  for (;;) {
    std::size_t end = title.find('\n', start);
    h.append(std::string(title.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    h.append(br());
    start = end + 1;
  }
  // Not moved from inside the call: the order in which arguments are evaluated is unspecified.
  Node sub = subtitle.empty() ? nothing() : p(cls("auth-subtitle"), subtitle);
  return div(cls("auth-heading"), std::move(h), std::move(sub));
}

Node progressBar(int done, int total) {
  // Whole-number division rounds down, so 1 of 3 gives 33%; a total of 0 gives an empty bar.
  int percent = total > 0 ? done * 100 / total : 0;
  return div(cls("auth-progress"), role("progressbar"), attr("aria-valuemin", "0"),
             attr("aria-valuemax", std::to_string(total)),
             attr("aria-valuenow", std::to_string(done)),
             div(cls("auth-progress-bar"), style(fmt::format("width: {}%", percent))));
}

// Empty text draws nothing, so callers can pass their message without checking it first.
Node errorBanner(const std::string& text) {
  if (text.empty()) return nothing();
  return div(cls("auth-banner"), role("alert"), iconNode("alert-circle-outline", "icon-sm"),
             span(text));
}

Node textField(const FieldOptions& o, EventHandler onInputFn) {
  // The id is also the field's name, the label's target and the stem of the error's id, so it must
  // be unique on the page.
  Node control = input(cls("input"), id(o.id), name(o.id), type(o.type), value(o.value),
                       onInput(std::move(onInputFn)));
  if (!o.placeholder.empty()) control.append(placeholder(o.placeholder));
  if (!o.autocomplete.empty()) control.append(autocomplete(o.autocomplete));
  if (!o.inputMode.empty()) control.append(inputMode(o.inputMode));
  if (o.autofocus) control.append(autofocus());
  if (!o.error.empty()) {
    control.append(attr("aria-invalid", "true"));
    // Must equal the id given to the error text below, for example "email-error" for the field
    // "email", or a screen reader cannot connect the two.
    control.append(attr("aria-describedby", o.id + "-error"));
  }
  // An error takes the place of the hint, so at most one of them stands under the field.
  return div(cls("field"), label(cls("label"), forId(o.id), o.label), std::move(control),
             when(!o.hint.empty() && o.error.empty(), small(cls("hint"), o.hint)),
             when(!o.error.empty(), small(cls("field-error"), id(o.id + "-error"), o.error)));
}

// While busy the button is disabled even if `enabled` is true, so a second press cannot start the
// action again; the label stays beside the spinner.
Node primaryButton(std::string text, bool enabled, bool busy, std::function<void()> onPress) {
  Node b = button(cls("btn btn-primary btn-lg btn-block auth-primary"), type("button"),
                  disabled(!enabled || busy), onClick(std::move(onPress)));
  if (busy) b.append(span(cls("spinner spinner-sm spinner-white"), attr("aria-hidden", "true")));
  b.append(span(std::move(text)));
  if (busy) b.append(attr("aria-busy", "true"));
  return b;
}

Node backButton(std::function<void()> onPress) {
  // The explicit type matters inside a form, where a button without one submits it.
  return button(cls("btn btn-ghost btn-sm auth-back"), type("button"), ariaLabel("Back"),
                iconNode("arrow-back", "icon-sm"), span("Back"), onClick(std::move(onPress)));
}

Node verifyEmailStep(const VerifyEmailStep& step) {
  // Read once, so the label and the disabled state below agree: 12 seconds left gives "Resend code
  // in 12s" and a button that cannot be pressed.
  const int wait = step.resend.secondsLeft();
  std::string resendLabel =
      wait > 0 ? "Resend code in " + std::to_string(wait) + "s" : std::string("Resend code");
  // Copied because the handler runs after this function has returned, when `step` may no longer
  // exist.
  auto verify = step.verify;
  return div(cls("column gap-lg"), heading("Verify your\nemail", "We sent a code to " + step.email),
             errorBanner(step.banner),
             step.code.render(!step.busy, [verify](const std::string&) { verify(); }),
             primaryButton("Verify", step.code.complete(), step.busy, verify),
             button(cls("btn btn-secondary btn-block"), type("button"), resendLabel,
                    disabled(wait > 0 || step.busy), onClick(step.sendAgain)));
}

// Prefers the server's own `error` text and uses the fallback when the body offers none.
std::string bodyErrorOr(const api::Error& error, std::string_view fallback) {
  return error.bodyText("error").value_or(std::string(fallback));
}

} // namespace vx::screens::auth
