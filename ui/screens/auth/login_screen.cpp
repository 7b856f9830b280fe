/*
 * Signs a person in by e-mail, password and a one-time code. step_ picks the view: the password is
 * exchanged for a challenge, the challenge for a code sent over a chosen channel, and the code for
 * a session handed to the auth store. Each request has a plain method that checks the state, sets
 * a busy flag and spawns a coroutine on attempt_; the coroutine clears the flag and stores the
 * result or a banner text. Going back a step, or on from the e-mail, calls newAttempt(), which
 * cancels attempt_ and clears the flags together.
 */
#include "ui/screens/auth/login_screen.h"

#include "ui/core/api/auth_api.h"
#include "ui/core/session/auth_error_message.h"
#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/auth/auth_ui.h"
#include "ui/screens/auth/auth_validation.h"

namespace vx::screens::auth {

using namespace html;
using nlohmann::json;

namespace {

constexpr std::string_view kExpired =
    "This login attempt has expired. Go back and enter your password again.";

// Expiry is judged on this one clock, both when the challenge arrives and before a code is sent.
ui::Millis wallNow() {
  return ui::Loop::current()->clock().wallNow();
}

std::string channelLabel(const std::string& channel) {
  return channel == "whatsapp" ? "WhatsApp" : "Email";
}

} // namespace

LoginScreen::LoginScreen() = default;

void LoginScreen::retire() {
  attempt_.cancel();
  ui::Screen::retire();
}

// The flags are cleared here because the tasks clear them only after their co_await, a point a
// cancelled task may not reach; a flag left set would keep its action blocked.
void LoginScreen::newAttempt() {
  attempt_.cancel();
  signingIn_ = false;
  sending_ = false;
  verifying_ = false;
}

bool LoginScreen::onBack() {
  if (step_ == Step::Email) return false;
  goBack();
  return true;
}

// Moves one step back and keeps email_ and password_, so the person finds them still filled in.
void LoginScreen::goBack() {
  newAttempt();
  banner_.clear();
  if (step_ == Step::Code) {
    // The challenge is discarded: a new one needs the password again.
    challenge_.reset();
    codeSent_ = false;
    code_.clear();
    resend_.reset();
    step_ = Step::Password;
  } else if (step_ == Step::Password) {
    passwordError_.clear();
    step_ = Step::Email;
  }
}

// Choosing a channel and entering the code are both Step::Code, so the bar shows 3 of 3 for the
// two views.
Node LoginScreen::render() {
  int index = step_ == Step::Email ? 0 : step_ == Step::Password ? 1 : 2;
  Node body = step_ == Step::Email      ? renderEmail()
              : step_ == Step::Password ? renderPassword()
                                        : renderCode();
  return div(cls("auth-card column gap-xl"), progressBar(index + 1, 3),
             when(step_ != Step::Email, backButton([this] { goBack(); })), std::move(body),
             div(cls("auth-footer row center gap-xs"), span(cls("muted"), "New to Vendrix?"),
                 button(cls("btn btn-ghost btn-sm auth-link"), type("button"), "Create an account",
                        onClick([] { ui::App::current().router().replace("/(auth)/register"); }))));
}

Node LoginScreen::renderEmail() {
  FieldOptions o("email", "Email", email_);
  o.type = "email";
  o.placeholder = "you@example.com";
  o.autocomplete = "email";
  o.error = emailError_;
  o.autofocus = true;
  return form(cls("column gap-lg"), onSubmit([this] { continueWithEmail(); }),
              heading("Welcome\nback", "Enter your email to continue"), errorBanner(banner_),
              textField(o,
                        [this](const ui::Event& e) {
                          email_ = e.value;
                          emailError_.clear();
                        }),
              primaryButton("Continue", true, false, [this] { continueWithEmail(); }),
              button(cls("btn btn-ghost btn-sm auth-link align-start"), type("button"),
                     "Forgot password?",
                     onClick([] { ui::App::current().router().push("/(auth)/forgot-password"); })));
}

void LoginScreen::continueWithEmail() {
  if (!isValidEmail(email_)) {
    emailError_ = "Enter a valid email address";
    return;
  }
  // isValidEmail() tests a trimmed copy, so email_ itself still has to be trimmed before it is
  // shown and sent.
  email_ = trimmed(email_);
  banner_.clear();
  newAttempt();
  step_ = Step::Password;
  ui::App::current().effects().focus("#password");
}

Node LoginScreen::renderPassword() {
  FieldOptions o("password", "Password", password_);
  o.type = "password";
  o.autocomplete = "current-password";
  o.error = passwordError_;
  o.autofocus = true;
  return form(cls("column gap-lg"), onSubmit([this] { signIn(); }),
              heading("Enter your\npassword", "Signing in as " + email_), errorBanner(banner_),
              textField(o,
                        [this](const ui::Event& e) {
                          password_ = e.value;
                          passwordError_.clear();
                        }),
              primaryButton("Sign In", true, signingIn_, [this] { signIn(); }));
}

void LoginScreen::signIn() {
  if (signingIn_) return;
  if (password_.empty()) {
    passwordError_ = "Password is required";
    return;
  }
  banner_.clear();
  newAttempt();
  // Set after newAttempt(), which would reset it.
  signingIn_ = true;
  attempt_.spawn(signInTask(email_, password_));
}

// Two things count as failure: an error answer, and a successful one whose challenge does not
// validate. Both end up in `failure`, so one banner line serves them.
ui::Task<void> LoginScreen::signInTask(std::string email, std::string password) {
  api::Response answer = co_await api::authAPI::login(email, password);
  std::optional<api::Error> failure = answer.failure();
  if (answer) {
    try {
      challenge_ = session::validateLoginChallenge(answer->data, wallNow());
    } catch (const session::LoginChallengeError& e) {
      failure = api::Error::local(e.what());
    }
  }
  signingIn_ = false;
  if (failure) {
    banner_ = session::authErrorMessage(*failure, "Login failed. Please try again.");
    co_return;
  }
  channel_ = "email";
  codeSent_ = false;
  code_.clear();
  resend_.reset();
  // Comes only after challenge_ is set, because the views of the code step read it without a
  // check.
  step_ = Step::Code;
}

Node LoginScreen::renderChannels() {
  Node list =
      div(cls("auth-choices column gap-sm"), role("radiogroup"), ariaLabel("Delivery method"));
  for (const auto& d : challenge_->destinations) {
    bool chosen = d.channel == channel_;
    // The change handler copies d.channel, as it runs after the loop has ended and d is out of
    // scope.
    list.append(label(
        cls(chosen ? "auth-choice auth-choice-selected" : "auth-choice"),
        input(type("radio"), name("channel"), value(d.channel), checked(chosen),
              disabled(sending_ || verifying_),
              onChange([this, channel = d.channel](const ui::Event&) { chooseChannel(channel); })),
        iconNode(d.channel == "whatsapp" ? "logo-whatsapp" : "mail-outline"),
        span(cls("column"), strong(channelLabel(d.channel)),
             span(cls("muted text-sm"), d.masked))));
  }
  return list;
}

Node LoginScreen::renderCode() {
  const int wait = resend_.secondsLeft();
  const bool busy = sending_ || verifying_;
  if (!codeSent_) {
    // The wait can be above zero here too: chooseChannel() returns to this view but leaves the
    // countdown running, so with 12 seconds left the button reads "Send code in 12s" and stays
    // disabled.
    std::string label =
        wait > 0 ? "Send code in " + std::to_string(wait) + "s" : std::string("Send code");
    return div(cls("column gap-lg"),
               heading("Choose how to\nreceive your code",
                       "Choose a delivery method, then send your verification code."),
               errorBanner(banner_), renderChannels(),
               primaryButton(label, wait == 0, sending_, [this] { sendCode(); }));
  }
  std::string resendLabel =
      wait > 0 ? "Resend code in " + std::to_string(wait) + "s" : std::string("Resend code");
  // Uses sentChannel_, not channel_, as the server's answer may name another channel than the one
  // asked for.
  std::string by = sentChannel_ == "whatsapp" ? "WhatsApp" : "email";
  return div(cls("column gap-lg"),
             heading("Enter your\nlogin code", "Code sent by " + by + " to " + sentMasked_),
             errorBanner(banner_), when(challenge_->destinations.size() > 1, renderChannels()),
             code_.render(!verifying_, [this](const std::string&) { verify(); }),
             primaryButton("Verify", code_.complete(), verifying_, [this] { verify(); }),
             button(cls("btn btn-secondary btn-block"), type("button"), resendLabel,
                    disabled(wait > 0 || busy), onClick([this] { sendCode(); })));
}

void LoginScreen::chooseChannel(const std::string& channel) {
  if (channel == channel_ || sending_ || verifying_) return;
  channel_ = channel;
  // A code sent by the other channel no longer counts.
  codeSent_ = false;
  code_.clear();
  banner_.clear();
}

void LoginScreen::sendCode() {
  if (!challenge_ || sending_ || verifying_ || resend_.running()) return;
  if (challenge_->expired(wallNow())) {
    banner_ = std::string(kExpired);
    return;
  }
  banner_.clear();
  sending_ = true;
  attempt_.spawn(sendCodeTask(challenge_->challengeId, channel_));
}

ui::Task<void> LoginScreen::sendCodeTask(std::string challengeId, std::string channel) {
  api::Response r = co_await api::authAPI::sendLoginCode(challengeId, channel);
  sending_ = false;
  if (!r) {
    banner_ = session::authErrorMessage(
        r.error(),
        "Failed to send verification code. Try email instead if WhatsApp is unavailable.");
    co_return;
  }
  const json& answer = r->data;
  // The answer's own channel and masked address win; where one is missing, the requested channel
  // or that channel's entry in the challenge stands in.
  sentChannel_ = textOf(answer, "channel");
  if (sentChannel_.empty()) sentChannel_ = channel;
  sentMasked_ = textOf(answer, "masked");
  if (sentMasked_.empty()) {
    for (const auto& d : challenge_->destinations) {
      if (d.channel == channel) sentMasked_ = d.masked;
    }
  }
  codeSent_ = true;
  // clear() also sets the boxes' cursor back to the first one; the focus effect below sends no
  // focus event that would do it.
  code_.clear();
  // A missing or non-numeric wait counts as 0, and a fraction such as 29.5 becomes 29.
  int seconds = 0;
  if (answer.is_object() && answer.contains("resend_after_seconds") &&
      answer["resend_after_seconds"].is_number())
    seconds = answer["resend_after_seconds"].get<int>();
  resend_.start(attempt_, seconds);
  ui::App::current().effects().focus("#" + code_.boxId(0));
}

// Called by the boxes as soon as all six are filled, and by the button; verifying_ keeps the two
// from sending the code twice.
void LoginScreen::verify() {
  if (!challenge_ || !codeSent_ || sending_ || verifying_ || !code_.complete()) return;
  banner_.clear();
  verifying_ = true;
  attempt_.spawn(verifyTask(challenge_->challengeId, code_.code()));
}

ui::Task<void> LoginScreen::verifyTask(std::string challengeId, std::string code) {
  api::Response r = co_await api::authAPI::verifyLoginCode(challengeId, code);
  std::optional<api::Error> failure = r.failure();
  if (r) {
    json& data = r->data;
    // A part the answer leaves out is passed on as a JSON null.
    json staff = data.is_object() && data.contains("staff") ? data["staff"] : json();
    json seller = data.is_object() && data.contains("seller") ? data["seller"] : json();
    try {
      // Awaited while verifying_ is still true, so the boxes stay read-only until it finishes; an
      // exception from it becomes a banner text like a server error.
      co_await session::useAuthStore().completeLogin(textOf(data, "token"), std::move(seller),
                                                     std::move(staff));
    } catch (const std::exception& e) { // an answer that is not a session
      failure = api::Error::local(e.what());
    }
  }
  verifying_ = false;
  // The digits stay in the boxes after a failure, so the button can send them again, and replacing
  // one digit starts a new check by itself.
  if (failure) banner_ = session::authErrorMessage(*failure, "Invalid verification code");
  // Signed in: the sign-in stack's guard takes the person into the app on the next render.
}

} // namespace vx::screens::auth
