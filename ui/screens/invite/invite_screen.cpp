/*
 * Takes an invited staff member from a link to a signed-in session. Loading the invitation ends
 * either in a page saying why it can't be used or in three steps: request a code, confirm it,
 * create the account. The handlers check input, set busy_ and start a task on stepScope_; a task
 * that fails clears busy_ and fills banner_, one that succeeds moves the page on. The code is sent
 * to the address in the loaded invitation, so loading has to finish first.
 */
#include "ui/screens/invite/invite_screen.h"

#include "ui/core/api/auth_api.h"
#include "ui/core/api/staff_api.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/session/permissions.h"
#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/auth/auth_ui.h"
#include "ui/screens/auth/auth_validation.h"

namespace vx::screens::invite {

using namespace html;
using namespace auth;
using nlohmann::json;

namespace {

constexpr int kResendSeconds = 60;
constexpr ui::Millis kRedirectDelayMs = 1500;

// Gives null for a record that isn't an object or lacks the key. The contains() test has to come
// first, because operator[] on a const json must not be asked for a missing key.
json fieldOf(const json& record, const char* key) {
  return record.is_object() && record.contains(key) ? record[key] : json();
}

} // namespace

void InviteScreen::retire() {
  // stepScope_ belongs to this class, so the base retire() can't reach it; without this line a
  // pending step task could resume on a closed screen.
  stepScope_.cancel();
  ui::Screen::retire();
}

void InviteScreen::onShow() {
  // Showing the screen again must not load again: a second answer could replace the step in
  // progress with the unavailable page.
  if (loadStarted_) return;
  loadStarted_ = true;
  spawn(load());
}

bool InviteScreen::onBack() {
  // True means the press was used up by moving one step back. On the first step, outside the steps
  // and while a request runs, false leaves it to the caller.
  if (phase_ != Phase::Steps || step_ == 0 || busy_) return false;
  goBack();
  return true;
}

void InviteScreen::goBack() {
  stepScope_.cancel();
  // A cancelled task never reaches its own busy_ = false, so the flag is reset here.
  busy_ = false;
  banner_.clear();
  // Only leaving the code step empties the boxes; going back from the account step keeps the
  // digits.
  if (step_ == 1) code_.clear();
  if (step_ > 0) --step_;
}

ui::Task<void> InviteScreen::load() {
  api::Response r = co_await api::staffAPI::getInviteInfo(token_);
  const bool failed = !r;
  json info = r ? std::move(r->data) : json();
  std::string status = textOf(info, "status");
  // An answer that succeeds but isn't a JSON object counts as not found.
  if (failed || !info.is_object()) {
    unavailableTitle_ = "Invalid\ninvitation";
    unavailableText_ = "Invitation not found or the link is invalid.";
  } else if (status != "pending") {
    // Status is tested before expiry, so an accepted invitation that has also expired still reads
    // "Already accepted".
    bool accepted = status == "accepted";
    unavailableTitle_ = accepted ? "Already\naccepted" : "Invalid\ninvitation";
    unavailableText_ =
        accepted ? "This invitation has already been accepted. Sign in with your credentials to "
                   "continue."
                 : "This invitation is no longer valid.";
  } else if (fieldOf(info, "expired") == json(true)) {
    unavailableTitle_ = "Invitation\nexpired";
    unavailableText_ = "This invitation has expired. Ask the store owner to send a new one.";
  } else {
    email_ = textOf(info, "email");
    storeName_ = textOf(info, "store_name");
    role_ = textOf(info, "role");
    phase_ = Phase::Steps;
    co_return;
  }
  phase_ = Phase::Unavailable;
}

Node InviteScreen::render() {
  Node body;
  switch (phase_) {
  case Phase::Loading:
    body = div(cls("column center gap-md pad-2xl"), role("status"),
               span(cls("spinner"), attr("aria-hidden", "true")),
               p(cls("muted"), "Loading invitation..."));
    break;
  case Phase::Unavailable:
    body = renderUnavailable();
    break;
  case Phase::Done:
    body = div(cls("column center gap-md pad-2xl"), role("status"),
               iconNode("checkmark-circle", "icon-xl text-success"),
               p(cls("semibold"), "Redirecting to the dashboard..."));
    break;
  case Phase::Steps:
    body = div(cls("column gap-xl"), progressBar(step_ + 1, 3),
               when(step_ > 0 && !busy_, backButton([this] { goBack(); })),
               step_ == 0   ? renderIntro()
               : step_ == 1 ? renderVerify()
                            : renderAccount());
    break;
  }
  return div(cls("auth-surface"),
             header(cls("auth-topbar row between"),
                    div(cls("auth-logo row gap-sm"), attr("aria-label", "Vendrix"), role("img"),
                        span(cls("auth-logo-mark"), attr("aria-hidden", "true")),
                        span(cls("auth-logo-text"), attr("aria-hidden", "true"), "vendrix")),
                    span(cls("auth-topbar-title"), "Join Store")),
             mainEl(cls("auth-main"), div(cls("auth-screen"), id("invite-screen"),
                                          div(cls("auth-card column gap-xl"), std::move(body)))));
}

Node InviteScreen::renderUnavailable() {
  return div(cls("column gap-lg"), heading(unavailableTitle_, unavailableText_),
             primaryButton("Go to sign in", true, false,
                           [] { ui::App::current().router().replace("/(auth)/login"); }));
}

// ---- step 0

Node InviteScreen::renderIntro() {
  std::string role = session::roleLabel(role_);
  return div(
      cls("column gap-lg"), heading("Join " + storeName_, "Verify your email to get started"),
      errorBanner(banner_),
      div(cls("auth-invite-card column gap-xs"),
          p(cls("semibold"), "You've been invited as " + role), p(cls("muted text-sm"), email_)),
      primaryButton("Send verification code", true, busy_, [this] { sendCode(); }));
}

void InviteScreen::sendCode() {
  if (busy_) return;
  // The countdown runs on the screen's scope and survives a step back. With 40 seconds left, going
  // back and pressing send again opens the code step with empty boxes and no second request; on
  // the code step itself the press does nothing.
  if (resend_.running()) {
    // The code sent a moment ago still stands.
    if (step_ == 0) {
      code_.clear();
      step_ = 1;
    }
    return;
  }
  busy_ = true;
  banner_.clear();
  stepScope_.spawn(sendCodeTask(step_ == 0));
}

// moveOn is true only for a send from the first step. A resend stays on the code step and keeps
// the digits already typed; a failure leaves the step and the countdown alone.
ui::Task<void> InviteScreen::sendCodeTask(bool moveOn) {
  api::Response sent = co_await api::authAPI::sendVerificationCode(email_);
  busy_ = false;
  if (!sent) {
    banner_ = bodyErrorOr(sent.error(), "Failed to send verification code");
    co_return;
  }
  resend_.start(scope(), kResendSeconds);
  if (moveOn) {
    step_ = 1;
    code_.clear();
    ui::App::current().effects().focus("#" + code_.boxId(0));
  }
}

// ---- step 1

Node InviteScreen::renderVerify() {
  return verifyEmailStep(
      {email_, banner_, code_, resend_, busy_, [this] { verifyCode(); }, [this] { sendCode(); }});
}

void InviteScreen::verifyCode() {
  if (busy_ || !code_.complete()) return;
  busy_ = true;
  banner_.clear();
  stepScope_.spawn(verifyTask(code_.code()));
}

ui::Task<void> InviteScreen::verifyTask(std::string code) {
  api::Response verified = co_await api::authAPI::verifyEmail(email_, code);
  busy_ = false;
  if (!verified) {
    banner_ = bodyErrorOr(verified.error(), "Invalid verification code");
    co_return;
  }
  step_ = 2;
}

// ---- step 2

Node InviteScreen::renderAccount() {
  FieldOptions first("first_name", "First name", firstName_);
  first.autocomplete = "given-name";
  first.autofocus = true;
  FieldOptions last("last_name", "Last name", lastName_);
  last.autocomplete = "family-name";
  FieldOptions pass("password", "Password", password_);
  pass.type = "password";
  pass.autocomplete = "new-password";
  pass.hint = "At least 8 characters with upper- and lower-case letters, a number and a symbol";
  FieldOptions again("confirm_password", "Confirm password", confirm_);
  again.type = "password";
  again.autocomplete = "new-password";
  // Submitting the form and pressing the button both lead to join(), whose busy_ check keeps that
  // to one request.
  return form(cls("column gap-lg"), onSubmit([this] { join(); }),
              heading("Create your\naccount", "Set up your staff account to get started"),
              errorBanner(banner_),
              div(cls("row gap-md auth-name-row"),
                  textField(first, [this](const ui::Event& e) { firstName_ = e.value; }),
                  textField(last, [this](const ui::Event& e) { lastName_ = e.value; })),
              textField(pass, [this](const ui::Event& e) { password_ = e.value; }),
              textField(again, [this](const ui::Event& e) { confirm_ = e.value; }),
              primaryButton("Join " + storeName_, true, busy_, [this] { join(); }));
}

void InviteScreen::join() {
  if (busy_) return;
  // Names are trimmed, so blanks alone count as empty; the password is compared and sent exactly
  // as typed.
  std::string first = trimmed(firstName_);
  std::string last = trimmed(lastName_);
  if (first.empty() || last.empty()) {
    banner_ = "First and last name are required";
    return;
  }
  if (auto problem = invitationPasswordProblem(password_)) {
    banner_ = *problem;
    return;
  }
  if (confirm_ != password_) {
    banner_ = "Passwords do not match";
    return;
  }
  banner_.clear();
  busy_ = true;
  stepScope_.spawn(joinTask(first, last, password_));
}

// The strings are taken by value because join()'s locals are gone once this coroutine first
// suspends.
ui::Task<void> InviteScreen::joinTask(std::string firstName, std::string lastName,
                                      std::string password) {
  api::Response r = co_await api::staffAPI::acceptInvite(token_, firstName, lastName, password);
  std::optional<api::Error> failure = r.failure();
  // Creating the account and opening the session share one error path: an exception from
  // loginAsStaff becomes a local failure and ends in the banner.
  if (r) {
    const json& data = r->data;
    try {
      co_await session::useAuthStore().loginAsStaff(textOf(data, "token"), fieldOf(data, "staff"),
                                                    fieldOf(data, "seller"));
    } catch (const std::exception& e) { // an answer that is not a session
      failure = api::Error::local(e.what());
    }
  }
  if (failure) {
    busy_ = false;
    banner_ = bodyErrorOr(*failure, "Failed to create account");
    co_return;
  }
  // busy_ stays true from here on. The wait runs on stepScope_, so closing the screen within the
  // 1.5 seconds drops the redirect but not the session, which is already open.
  phase_ = Phase::Done;
  co_await ui::delay(kRedirectDelayMs);
  ui::App::current().router().replace("/(app)/(tabs)");
}

} // namespace vx::screens::invite
