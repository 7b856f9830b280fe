/*
 * Walks a new business through eight steps and ends with an account that is created and signed in.
 * step_ picks what render() shows, and next() checks the current step before moving on, except at
 * the e-mail and code steps, where the backend's answer moves it. Requests run as tasks in
 * stepScope_, with busy_ set while one is under way, so a second cannot start beside it. Going
 * back or closing the screen cancels them. The typed values stay in the screen's fields across
 * steps, and createAccount() checks them all again before anything is registered.
 */
#include "ui/screens/auth/register_screen.h"

#include "ui/core/api/api_error.h"
#include "ui/core/api/auth_api.h"
#include "ui/core/api/seller_api.h"
#include "ui/core/session/auth_error_message.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/token_vault.h"
#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/auth/auth_ui.h"
#include "ui/screens/auth/auth_validation.h"
#include "ui/screens/auth/countries.h"
#include "ui/screens/auth/registration_choices.h"

#include <algorithm>
#include <cctype>

namespace vx::screens::auth {

using namespace html;
using nlohmann::json;

namespace {

// The wait is fixed here; sendCodeTask() takes nothing from the backend's answer to set it.
constexpr int kResendSeconds = 60;
constexpr std::string_view kAlreadyRegistered =
    "This email is already registered. Please log in with a verification code instead.";
constexpr std::string_view kCheckSteps =
    "Some details are missing or invalid. Go back and check each step.";

// A 409, or an answer whose text says the address is taken.
bool isAlreadyRegistered(const api::Error& failure) {
  // The status settles it without looking at the text. The text is searched in lower case, so
  // "Already Registered" matches as well.
  if (failure.status() == 409) return true;
  return lowered(failure.message()).find("already registered") != std::string::npos;
}

// The payout number as registration sends it: trimmed.
json payoutSettingsFor(const std::string& number) {
  // The number goes out exactly as passed in; createTask() has trimmed it before the call.
  return json{{"payout_method", "mpesa"}, {"mpesa_type", "personal"}, {"mpesa_phone", number}};
}

api::Registration registrationOf(const std::string& firstName, const std::string& lastName,
                                 const std::string& email, const std::string& password,
                                 const std::string& storeName, const std::string& country,
                                 const std::string& category, const std::set<std::string>& channels,
                                 const std::string& experience) {
  api::Registration r;
  r.firstName = trimmed(firstName);
  r.lastName = trimmed(lastName);
  r.email = trimmed(email);
  // Sent as typed, unlike the names and the address: trimming would register a different password
  // from the one the person entered.
  r.password = password;
  r.storeName = trimmed(storeName);
  r.country = country;
  r.category = category;
  // In the order the choices are offered, not the order they were ticked.
  for (const auto& c : kSalesChannels) {
    // Looping over the offered choices also means that a value not among them is never sent.
    if (channels.count(std::string(c.value))) r.salesChannels.emplace_back(c.value);
  }
  r.experienceLevel = experience;
  return r;
}

// Keeps no state: chosen is worked out at each render from the screen's fields, and onPick changes
// those fields. The role and aria-checked tell assistive technology what the style shows, as a
// checkbox where several may be chosen and as a radio button where one may.
Node choiceCard(const Choice& c, bool chosen, bool multiple, std::function<void()> onPick) {
  return button(
      cls(chosen ? "auth-option auth-option-selected" : "auth-option"), type("button"),
      role(multiple ? "checkbox" : "radio"), attr("aria-checked", chosen ? "true" : "false"),
      iconNode(std::string(c.icon), "icon-lg"),
      span(cls("column align-start"), strong(std::string(c.label)),
           when(!c.description.empty(), span(cls("muted text-sm"), std::string(c.description)))),
      when(chosen, iconNode("checkmark-circle", "auth-option-check")), onClick(std::move(onPick)));
}

} // namespace

void RegisterScreen::retire() {
  // The tasks write to this screen's fields when they resume, so they are stopped before the base
  // class retires the screen.
  stepScope_.cancel();
  ui::Screen::retire();
}

bool RegisterScreen::onBack() {
  // False means the screen has no step of its own to go back to, so the caller handles Back; on
  // later steps it is used up here.
  if (step_ == 0) return false;
  goBack();
  return true;
}

void RegisterScreen::goBack() {
  stepScope_.cancel();
  // A cancelled task never reaches its own busy_ = false, so it is reset here. Otherwise
  // sendCode(), verifyCode() and createAccount() would all return at once from then on.
  busy_ = false;
  banner_.clear();
  // Leaving the code step for the e-mail empties the boxes. The countdown and codeSentTo_ are
  // kept, so that returning with the same address needs no second e-mail.
  if (step_ == 1) code_.clear();
  if (step_ > 0) --step_;
}

Node RegisterScreen::render() {
  // step_ counts from 0 and the bar from 1, so the e-mail step shows 1 of 8 and the password step
  // 8 of 8. The "Log in" link below replaces this screen, so Back from there does not return to a
  // half-filled form.
  return div(cls("auth-card column gap-xl"), progressBar(step_ + 1, kSteps),
             when(step_ > 0, backButton([this] { goBack(); })), renderStep(),
             div(cls("auth-footer row center gap-xs"),
                 span(cls("muted"), "Already have an account?"),
                 button(cls("btn btn-ghost btn-sm auth-link"), type("button"), "Log in",
                        onClick([] { ui::App::current().router().replace("/(auth)/login"); }))));
}

Node RegisterScreen::renderStep() {
  switch (step_) {
  case 0:
    return renderEmail();
  case 1:
    return renderVerify();
  case 2:
    return renderName();
  case 3:
    return renderCategory();
  case 4:
    return renderChannels();
  case 5:
    return renderExperience();
  case 6:
    return renderStore();
  // This is step 7. goBack() stops at 0 and next() hands step 7 to createAccount() instead of
  // counting on, so step_ stays between 0 and 7.
  default:
    return renderSecurity();
  }
}

// A case that breaks out of the switch has passed its checks and moves on by one; a case that
// returns stays on its step.
void RegisterScreen::next() {
  banner_.clear();
  switch (step_) {
  case 0:
    if (!isValidEmail(email_)) {
      emailError_ = "Enter a valid email address";
      return;
    }
    // Does not advance here: sendCodeTask() opens the code step once the code has been sent, or
    // sendCode() does so at once if an earlier code still stands.
    sendCode();
    return;
  case 2:
    // Both names are checked before returning, so both errors can show together. Length is counted
    // after trimming: " A " has one character and is refused.
    firstNameError_ = characterCount(trimmed(firstName_)) < 2 ? "First name is required" : "";
    lastNameError_ = characterCount(trimmed(lastName_)) < 2 ? "Last name is required" : "";
    if (!firstNameError_.empty() || !lastNameError_.empty()) return;
    break;
  case 3:
    // No message is set here or in the next two steps, because their Continue button is given the
    // same condition and the person sees that a choice is due.
    if (category_.empty()) return;
    break;
  case 4:
    if (channels_.empty()) return;
    break;
  case 5:
    if (experience_.empty()) return;
    break;
  case 6:
    storeNameError_ = characterCount(trimmed(storeName_)) < 2 ? "Store name is required" : "";
    countryError_ = country_.empty() ? "Country is required" : "";
    if (!storeNameError_.empty() || !countryError_.empty()) return;
    break;
  case 7:
    createAccount();
    return;
  // The code step ends here: only verifyTask() may move past it, after the backend has accepted
  // the code.
  default:
    return;
  }
  ++step_;
}

// ---- step 0: e-mail

Node RegisterScreen::renderEmail() {
  FieldOptions o("email", "Email", email_);
  o.type = "email";
  o.placeholder = "you@example.com";
  o.autocomplete = "email";
  o.error = emailError_;
  o.autofocus = true;
  return form(cls("column gap-lg"), onSubmit([this] { next(); }),
              heading("Create your\nstore", "Enter your email to get started"),
              errorBanner(banner_),
              textField(o,
                        [this](const ui::Event& e) {
                          email_ = e.value;
                          // Editing removes the old error at once; the new text is judged at the
                          // next Continue.
                          emailError_.clear();
                        }),
              primaryButton("Continue", true, busy_, [this] { next(); }));
}

// Serves both Continue on the e-mail step and the resend button on the code step; step_ tells the
// two apart.
void RegisterScreen::sendCode() {
  if (busy_) return;
  // Trimmed before the comparison below, since codeSentTo_ holds a trimmed address; a stray space
  // would otherwise count as a new address.
  std::string email = trimmed(email_);
  // The countdown holds back only the address it was started for. Someone who goes back after 20
  // seconds and continues unchanged returns to the code step without a request, while a corrected
  // address gets its own code straight away.
  if (resend_.running()) {
    // The code sent a moment ago to this address still stands; another must wait.
    if (step_ == 0 && email == codeSentTo_) {
      code_.clear();
      step_ = 1;
    }
    if (email == codeSentTo_) return;
  }
  busy_ = true;
  // Whether to move on is decided now, before the request: true from the e-mail step, false for a
  // resend.
  stepScope_.spawn(sendCodeTask(email, step_ == 0));
}

ui::Task<void> RegisterScreen::sendCodeTask(std::string email, bool moveOn) {
  // The address is the task's own copy, so what is recorded below is the one the code went to,
  // even if the field is edited meanwhile.
  api::Response sent = co_await api::authAPI::sendVerificationCode(email);
  busy_ = false;
  if (!sent) {
    banner_ = bodyErrorOr(sent.error(), "Failed to send verification code");
    co_return;
  }
  // The countdown outlives the step: it belongs to the screen's own scope.
  codeSentTo_ = email;
  resend_.start(scope(), kResendSeconds);
  // A resend skips this, leaving the step and the digits already typed as they are.
  if (moveOn) {
    step_ = 1;
    code_.clear();
    ui::App::current().effects().focus("#" + code_.boxId(0));
  }
}

// ---- step 1: the code

Node RegisterScreen::renderVerify() {
  // The resend callback runs with step_ at 1, so sendCode() asks for a new code without changing
  // the step.
  return verifyEmailStep(
      {email_, banner_, code_, resend_, busy_, [this] { verifyCode(); }, [this] { sendCode(); }});
}

void RegisterScreen::verifyCode() {
  // An incomplete code or a second press while a check is running is ignored without a message.
  if (busy_ || !code_.complete()) return;
  banner_.clear();
  busy_ = true;
  stepScope_.spawn(verifyTask(trimmed(email_), code_.code()));
}

ui::Task<void> RegisterScreen::verifyTask(std::string email, std::string code) {
  api::Response verified = co_await api::authAPI::verifyEmail(email, code);
  // Cleared before the result is looked at, so a refused code can be corrected and sent again; its
  // digits stay in the boxes.
  busy_ = false;
  if (!verified) {
    banner_ = bodyErrorOr(verified.error(), "Invalid verification code");
    co_return;
  }
  // Going back cancels this task, so it can only resume while the code step is still showing.
  step_ = 2;
}

// ---- step 2: the owner's name

Node RegisterScreen::renderName() {
  FieldOptions first("first_name", "First name", firstName_);
  first.autocomplete = "given-name";
  first.error = firstNameError_;
  first.autofocus = true;
  FieldOptions last("last_name", "Last name", lastName_);
  last.autocomplete = "family-name";
  last.error = lastNameError_;
  return form(cls("column gap-lg"), onSubmit([this] { next(); }),
              heading("Tell us about\nyourself", "We'll personalize your experience"),
              errorBanner(banner_),
              textField(first,
                        [this](const ui::Event& e) {
                          firstName_ = e.value;
                          firstNameError_.clear();
                        }),
              textField(last,
                        [this](const ui::Event& e) {
                          lastName_ = e.value;
                          lastNameError_.clear();
                        }),
              primaryButton("Continue", true, false, [this] { next(); }));
}

// ---- steps 3 to 5: the questions

Node RegisterScreen::renderCategory() {
  Node grid = div(cls("auth-options"), role("radiogroup"), ariaLabel("Category"));
  for (const auto& c : kCategories) {
    // The click handler holds its own copy of the value and does not depend on the loop variable.
    // Picking a card replaces the earlier choice, so at most one category is held.
    grid.append(choiceCard(c, category_ == c.value, false,
                           [this, v = std::string(c.value)] { category_ = v; }));
  }
  return div(cls("column gap-lg"),
             heading("What will you\nbe selling?", "Select a category for your store"),
             errorBanner(banner_), std::move(grid),
             primaryButton("Continue", !category_.empty(), false, [this] { next(); }));
}

Node RegisterScreen::renderChannels() {
  Node list =
      div(cls("auth-options auth-options-wide"), role("group"), ariaLabel("Sales channels"));
  for (const auto& c : kSalesChannels) {
    std::string v(c.value);
    list.append(choiceCard(c, channels_.count(v) > 0, true, [this, v] {
      // erase() returns how many entries it removed. On the first click it returns 0 and the
      // channel is added; on the second it returns 1 and the channel stays removed.
      if (!channels_.erase(v)) channels_.insert(v);
    }));
  }
  return div(cls("column gap-lg"), heading("Where do you\nwant to sell?", "Select all that apply"),
             errorBanner(banner_), std::move(list),
             primaryButton("Continue", !channels_.empty(), false, [this] { next(); }));
}

Node RegisterScreen::renderExperience() {
  Node list =
      div(cls("auth-options auth-options-wide"), role("radiogroup"), ariaLabel("Experience"));
  for (const auto& c : kExperienceLevels) {
    list.append(choiceCard(c, experience_ == c.value, false,
                           [this, v = std::string(c.value)] { experience_ = v; }));
  }
  return div(cls("column gap-lg"),
             heading("What describes\nyou best?", "This helps us tailor your setup"),
             errorBanner(banner_), std::move(list),
             primaryButton("Continue", !experience_.empty(), false, [this] { next(); }));
}

// ---- step 6: store name and country

Node RegisterScreen::renderStore() {
  FieldOptions store("store_name", "Store name", storeName_);
  store.hint = "This is how customers will see your store";
  store.error = storeNameError_;
  store.autofocus = true;
  store.autocomplete = "organization";

  Node list = ul(cls("auth-country-list"), role("listbox"), ariaLabel("Country"));
  // The search runs again at each render, so typing narrows the list at once. It never changes
  // country_, and a chosen country may be filtered out of view, which is why its name is also
  // shown above the search box.
  auto matches = searchCountries(trimmed(countryQuery_));
  for (const Country* c : matches) {
    bool chosen = country_ == c->name;
    list.append(
        li(button(cls(chosen ? "auth-country auth-country-selected" : "auth-country"),
                  type("button"), role("option"), attr("aria-selected", chosen ? "true" : "false"),
                  span(cls("auth-flag"), attr("aria-hidden", "true"), std::string(c->flag)),
                  span(cls("grow"), std::string(c->name)),
                  when(chosen, iconNode("checkmark-circle", "icon-sm")),
                  onClick([this, name = std::string(c->name)] {
                    // Only the choice changes; the search text stays, so the list does not jump
                    // under the pointer.
                    country_ = name;
                    countryError_.clear();
                  }))));
  }
  if (matches.empty()) list.append(li(cls("muted pad-md"), "No countries found"));

  return div(cls("column gap-lg"), heading("Name your\nstore", "You can always change this later"),
             errorBanner(banner_),
             textField(store,
                       [this](const ui::Event& e) {
                         storeName_ = e.value;
                         storeNameError_.clear();
                       }),
             div(cls("field"), label(cls("label"), forId("country-search"), "Country"),
                 when(!country_.empty(), span(cls("auth-country-chosen"), country_)),
                 input(cls("input"), id("country-search"), type("search"),
                       placeholder("Search countries"), value(countryQuery_), autocomplete("off"),
                       onInput([this](const ui::Event& e) { countryQuery_ = e.value; })),
                 std::move(list),
                 when(!countryError_.empty(), small(cls("field-error"), countryError_))),
             primaryButton("Continue", true, false, [this] { next(); }));
}

// ---- step 7: password and payouts

Node RegisterScreen::renderSecurity() {
  FieldOptions pass("password", "Password", password_);
  pass.type = "password";
  pass.autocomplete = "new-password";
  pass.error = passwordError_;
  pass.hint = "At least 8 characters with upper- and lower-case letters, a number and a symbol";
  pass.autofocus = true;
  FieldOptions again("confirm_password", "Confirm password", confirm_);
  again.type = "password";
  again.autocomplete = "new-password";
  again.error = confirmError_;
  FieldOptions mpesa("mpesa_number", "M-Pesa number (optional)", mpesa_);
  mpesa.type = "tel";
  mpesa.inputMode = "tel";
  mpesa.placeholder = "0712345678";
  // An empty number is accepted, and createTask() then leaves out the payout request.
  mpesa.hint = "Where your sales payouts are sent. You can add it later.";
  mpesa.error = mpesaError_;
  return form(cls("column gap-lg"), onSubmit([this] { next(); }),
              heading("Secure your\naccount", "Create a strong password"), errorBanner(banner_),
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
              textField(mpesa,
                        [this](const ui::Event& e) {
                          mpesa_ = e.value;
                          mpesaError_.clear();
                        }),
              primaryButton("Create account", true, busy_, [this] { next(); }));
}

// Follows the order of the steps, so the earliest problem is the one reported. It only reads the
// fields; the errors beside them are set by next() and createAccount().
std::optional<std::string> RegisterScreen::firstProblem() {
  if (!isValidEmail(email_)) return "Enter a valid email address";
  if (characterCount(trimmed(firstName_)) < 2) return "First name is required";
  if (characterCount(trimmed(lastName_)) < 2) return "Last name is required";
  if (category_.empty() || channels_.empty() || experience_.empty())
    return std::string(kCheckSteps);
  if (characterCount(trimmed(storeName_)) < 2) return "Store name is required";
  if (country_.empty()) return "Country is required";
  if (auto p = registrationPasswordProblem(password_)) return p;
  if (confirm_ != password_) return "Passwords do not match";
  // A field holding only spaces counts as empty, so it passes as no number given.
  if (!trimmed(mpesa_).empty() && !isSafaricomNumber(mpesa_))
    return std::string(kSafaricomNumberError);
  return std::nullopt;
}

void RegisterScreen::createAccount() {
  if (busy_) return;
  // The three fields of this step get their errors first, so all of them can be highlighted at
  // once, while firstProblem() stops at the first.
  passwordError_ = registrationPasswordProblem(password_).value_or("");
  confirmError_ = confirm_ != password_ ? "Passwords do not match" : "";
  mpesaError_ = !trimmed(mpesa_).empty() && !isSafaricomNumber(mpesa_)
                    ? std::string(kSafaricomNumberError)
                    : "";
  if (auto problem = firstProblem()) {
    // With a mismatched confirmation the banner points to the highlighted fields. With this step
    // in order but the store name missing, it says "Store name is required", as that field is not
    // on view. If both are wrong, this step comes first.
    bool onThisStep = !passwordError_.empty() || !confirmError_.empty() || !mpesaError_.empty();
    banner_ = onThisStep ? std::string("Fix the highlighted fields to continue.") : *problem;
    return;
  }
  banner_.clear();
  busy_ = true;
  stepScope_.spawn(createTask());
}

ui::Task<void> RegisterScreen::createTask() {
  // The registration and the payout number are copied before the first wait, so edits made while
  // the request runs do not reach it.
  api::Registration registration =
      registrationOf(firstName_, lastName_, email_, password_, storeName_, country_, category_,
                     channels_, experience_);
  std::string number = trimmed(mpesa_);
  api::Response r = co_await api::authAPI::register_(registration);
  if (!r) {
    // Nothing has been stored yet, so a refused registration only needs the button back and a
    // message.
    busy_ = false;
    banner_ = isAlreadyRegistered(r.error())
                  ? std::string(kAlreadyRegistered)
                  : session::authErrorMessage(r.error(), "Registration failed. Please try again.");
    co_return;
  }
  json answer = std::move(r->data);

  std::string token = textOf(answer, "token");
  // The checks come first because indexing an answer that is not an object, such as an array, by
  // name would throw. Without a seller, completeLogin() is given a JSON null.
  json seller = answer.is_object() && answer.contains("seller") ? answer["seller"] : json();
  auto& vault = ui::use<storage::TokenVault>();
  // The token first, so that the payout request below is sent as the new business.
  if (!token.empty()) vault.setToken(token);
  if (!token.empty() && !number.empty()) {
    json settings = payoutSettingsFor(number);
    // A failure is left alone: payouts can be set up later in the settings.
    (void)co_await api::sellerAPI::updatePayoutSettings(settings);
  }
  std::optional<api::Error> failure;
  // The handler only records the failure, so busy_ is cleared in one place for both outcomes.
  try {
    co_await session::useAuthStore().completeLogin(token, std::move(seller));
  } catch (const std::exception& e) { // an answer that is not a session
    failure = api::Error::local(e.what());
  }
  busy_ = false;
  if (failure) {
    // The token was stored before the sign-in was complete. If no session came of it, it is
    // removed, so that later requests do not go out with a token the app has no session for.
    if (!session::useAuthStore().state().isAuthenticated) vault.clearToken();
    banner_ = session::authErrorMessage(*failure, "Registration failed. Please try again.");
    co_return;
  }
  // Replaces the screen, so Back from the theme page does not lead to the finished form.
  ui::App::current().router().replace("/(app)/online-store/themes");
}

} // namespace vx::screens::auth
