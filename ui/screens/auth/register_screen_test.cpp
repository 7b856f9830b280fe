/*
 * Checks the rules for phone numbers, passwords, email addresses and countries directly, then
 * drives the registration and password reset screens through a harness, the way a person would.
 * The full runs talk to a sandbox backend whose last sent code the test can read; the failure runs
 * use a backend with fixed answers. Two helpers share the middle steps: answerTheQuestions() walks
 * from the name step to the password step, and reachTheLastStep() puts the email and code steps
 * before it and fills in the passwords. After a click that sends a request, settle() has to run
 * before the result is checked.
 */
#include "ui/core/api/test_backend.h"
#include "ui/core/session/session_test_support.h"
#include "ui/screens/auth/auth_validation.h"
#include "ui/screens/auth/countries.h"

#include <gtest/gtest.h>

namespace vx::screens::auth {
namespace {

using nlohmann::json;
using namespace session::testing;
using api::testing::TestBackend;
using ::vx::testing::ScreenHarness;

TEST(RegistrationRules, SafaricomNumbers) {
  // All five spell the same number: spaces are ignored, and 712345678 may follow 0, 254, +254 or
  // nothing.
  for (const char* good :
       {"0712345678", "+254712345678", "712345678", "254712345678", " 0712 345 678 "})
    EXPECT_TRUE(isSafaricomNumber(good)) << good;
  // Each one breaks the format in its own way: an 08 prefix, a digit too few, a digit too many,
  // the 0 kept after +254, hyphens, another country code, a letter, and no input at all.
  for (const char* bad : {"0812345678", "071234567", "07123456789", "+2540712345678",
                          "0712-345-678", "+255712345678", "07123456a8", ""})
    EXPECT_FALSE(isSafaricomNumber(bad)) << bad;
}

TEST(RegistrationRules, PasswordsInOrder) {
  struct Case {
    const char* password;
    const char* registration;
    const char* invitation;
  };
  // Both validators apply the same rules and differ in wording, except for the length message,
  // which they share. Each rejected password breaks a single rule. "Abcdefg1 " passes because its
  // trailing space is kept and counts as the special character.
  for (const auto& c : std::vector<Case>{
           {"Ab1!", "Password must be at least 8 characters",
            "Password must be at least 8 characters"},
           {"abcdefg1!", "Must include an uppercase letter",
            "Password must include an uppercase letter"},
           {"ABCDEFG1!", "Must include a lowercase letter",
            "Password must include a lowercase letter"},
           {"Abcdefgh!", "Must include a number", "Password must include a number"},
           {"Abcdefgh1", "Must include a special character",
            "Password must include a special character"},
           {"Abcdefg1 ", nullptr, nullptr},
           {"Karibu#2025", nullptr, nullptr},
       }) {
    auto r = registrationPasswordProblem(c.password);
    auto i = invitationPasswordProblem(c.password);
    // A null expectation means the password is accepted. Both sides then become an empty string,
    // so one comparison covers acceptance and refusal.
    EXPECT_EQ(r.value_or(""), c.registration ? c.registration : "") << c.password;
    EXPECT_EQ(i.value_or(""), c.invitation ? c.invitation : "") << c.password;
  }
  EXPECT_EQ(registrationPasswordProblem("Zoë#1abc").value_or(""), "")
      << "eight characters, though nine bytes";
  // Spaces around an address are tolerated; a space inside it, a domain without a dot or nothing
  // before the @ is refused.
  EXPECT_TRUE(isValidEmail(" wanjiku@duka.example "));
  EXPECT_FALSE(isValidEmail("wanjiku@duka"));
  EXPECT_FALSE(isValidEmail("wan jiku@duka.example"));
  EXPECT_FALSE(isValidEmail("@duka.example"));
}

TEST(RegistrationRules, TheCountryList) {
  // Asserted rather than expected, because front() and back() on an empty list would be undefined
  // behaviour.
  ASSERT_EQ(countries().size(), 53u);
  EXPECT_EQ(countries().front().name, "Algeria");
  EXPECT_EQ(countries().back().name, "Zimbabwe");
  EXPECT_TRUE(std::is_sorted(countries().begin(), countries().end(),
                             [](const Country& a, const Country& b) { return a.name < b.name; }));
  // The search ignores case and matches inside a name, so "NYA" finds Kenya. The size is asserted
  // because found[0] is read next.
  auto found = searchCountries("NYA");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->code, "KE");
  EXPECT_EQ(found[0]->flag, "\xf0\x9f\x87\xb0\xf0\x9f\x87\xaa");
  EXPECT_EQ(searchCountries("guinea").size(), 3u);
  // An empty search filters nothing out and gives the whole list.
  EXPECT_EQ(searchCountries("").size(), 53u);
}

// Steps 2 to 6, with the answers of a new shop in Nairobi.
void answerTheQuestions(ScreenHarness& h) {
  // An ASSERT that fails here leaves only this helper, not the test that called it, so callers
  // check HasFatalFailure() before they go on.
  ASSERT_TRUE(h.sees("Tell us about")) << h.visibleText();
  // A single letter is refused with the same message as an empty name. The last name stays empty,
  // so one press shows both errors.
  h.byLabel("First name").fill("W");
  h.button("Continue").click();
  EXPECT_TRUE(h.sees("First name is required"));
  EXPECT_TRUE(h.sees("Last name is required"));
  h.byLabel("First name").fill("Wanjiku");
  h.byLabel("Last name").fill("Kamau");
  h.button("Continue").click();

  ASSERT_TRUE(h.sees("What will you"));
  EXPECT_TRUE(h.button("Continue").disabled()) << "a category is required";
  h.byRole("radio", "Food & Beverages").click();
  h.button("Continue").click();

  ASSERT_TRUE(h.sees("Where do you"));
  // A checkbox is found by its label and description run together without a space. The online
  // store is clicked twice and so ends unselected, which leaves "inperson" and "social".
  h.byRole("checkbox", "Online storeYour own website").click();
  h.byRole("checkbox", "In personPhysical location").click();
  h.byRole("checkbox", "Online storeYour own website").click();
  h.byRole("checkbox", "Social mediaInstagram, TikTok, etc.").click();
  h.button("Continue").click();

  ASSERT_TRUE(h.sees("What describes"));
  h.byRole("radio", "I'm already selling").click();
  h.button("Continue").click();

  ASSERT_TRUE(h.sees("Name your"));
  EXPECT_TRUE(h.sees("This is how customers will see your store"));
  h.button("Continue").click();
  EXPECT_TRUE(h.sees("Store name is required"));
  EXPECT_FALSE(h.sees("Country is required")) << "Kenya is chosen to begin with";
  EXPECT_EQ(h.bySelector("span", "class", "auth-country-chosen").text(), "Kenya");
  EXPECT_EQ(h.byRole("option", "\xf0\x9f\x87\xb0\xf0\x9f\x87\xaaKenya").attr("aria-selected"),
            "true");
  h.byLabel("Store name").fill("Mama Wanjiku Foods");
  // Typing narrows the list to the one match, but the country is chosen by clicking its option,
  // whose name is the flag directly followed by "Kenya".
  h.byLabel("Country").fill("ken");
  EXPECT_EQ(h.byRole("option").count(), 1u);
  h.byRole("option", "\xf0\x9f\x87\xb0\xf0\x9f\x87\xaaKenya").click();
  h.button("Continue").click();
  // Stops at the password step without filling it, since the callers need different passwords
  // there.
  ASSERT_TRUE(h.sees("Secure your"));
}

TEST(Registration, ANewBusinessFromEmailToItsFirstScreen) {
  // The backend and the profile are declared before the run that uses them, so they are destroyed
  // after it.
  QuickSandbox backend;
  Profile profile;
  AppRun run(profile, backend.sandbox.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/register");
  h.settle();
  const std::string email = "wanjiku@duka.example";
  EXPECT_TRUE(h.sees("Enter your email to get started"));
  h.byLabel("Email").fill(email);
  h.button("Continue").click();
  h.settle();
  ASSERT_TRUE(h.sees("We sent a code to " + email)) << h.visibleText();
  EXPECT_TRUE(h.button("Resend code in 60s").disabled());

  // A wrong code shows the backend's sentence; going back clears the boxes.
  auto code = backend.sandbox.lastSignInCode(email);
  ASSERT_TRUE(code);
  // Picks a code that is certain to be wrong: when the real one happens to be 000000, 111111 is
  // used instead.
  std::string wrong = *code == "000000" ? "111111" : "000000";
  // Pasting into the first box is enough: the whole code is taken and sent without a button press.
  h.byLabel("Digit 1").paste(wrong);
  h.settle();
  EXPECT_EQ(h.byRole("alert").text(), "Invalid verification code");
  h.button("Back").click();
  h.button("Continue").click(); // the code sent a moment ago still stands
  h.settle();
  EXPECT_EQ(h.byLabel("Digit 1").value(), "");
  h.byLabel("Digit 1").paste(*code);
  h.settle();

  answerTheQuestions(h);
  if (HasFatalFailure()) return;
  // "karibu2025" lacks both an uppercase letter and a special character, and only the uppercase
  // message is expected. The phone number is wrong too, and its error appears after the same
  // press.
  h.byLabel("Password").fill("karibu2025");
  h.byLabel("Confirm password").fill("karibu2025");
  h.byLabel("M-Pesa number (optional)").fill("0812345678");
  h.button("Create account").click();
  EXPECT_TRUE(h.sees("Must include an uppercase letter"));
  EXPECT_TRUE(h.sees("Enter a valid Safaricom number e.g. 0712345678"));
  // Only the first password field changes, so the confirmation still holds "karibu2025" and no
  // longer matches.
  h.byLabel("Password").fill("Karibu#2025");
  h.button("Create account").click();
  EXPECT_TRUE(h.sees("Passwords do not match"));
  h.byLabel("Confirm password").fill("Karibu#2025");
  h.byLabel("M-Pesa number (optional)").fill(" 0712 345 678 ");
  // The refused presses above must not have signed anyone in.
  EXPECT_FALSE(run.store().state().isAuthenticated);
  h.button("Create account").click();
  h.settle();

  ASSERT_TRUE(run.store().state().isAuthenticated) << h.visibleText();
  EXPECT_EQ(h.currentPath(), "/online-store/themes");
  const auto& seller = run.store().state().seller;
  EXPECT_EQ(seller["store_name"], "Mama Wanjiku Foods");
  EXPECT_EQ(seller["country"], "Kenya");
  // The backend gets the choice's value, "food", not the label "Food & Beverages" that was
  // clicked.
  EXPECT_EQ(seller["category"], "food");
  // In person was clicked before social media, yet "social" comes first: the order is that of
  // kSalesChannels, not of the clicks.
  EXPECT_EQ(seller["sales_channels"], json({"social", "inperson"}));
  EXPECT_EQ(seller["experience_level"], "selling");
  // The seller is also saved as JSON text in the profile, and the vault must hold the same token
  // as the store.
  EXPECT_EQ(json::parse(*run.item(session::kSellerDataKey))["email"], email);
  EXPECT_EQ(run.vault->getToken(), run.store().state().token);
}

// The backend of the last step's failures: the code steps pass, registration answers as told.
class RegisterAnswers {
public:
  RegisterAnswers(int status, json body) {
    // The status and body are captured by value because the handler runs long after the
    // constructor's parameters are gone.
    backend.setHandler([status, body](const httplib::Request& req, httplib::Response& res) {
      if (req.path == "/api/v1/auth/register") {
        res.status = status;
        res.set_content(body.dump(), "application/json");
      } else {
        // Every other path gets an empty object and no error status, which is what lets the email
        // and code steps pass.
        res.set_content("{}", "application/json");
      }
    });
  }
  TestBackend backend;
};

void reachTheLastStep(ScreenHarness& h) {
  h.open("/register");
  h.settle();
  h.byLabel("Email").fill("njeri@kilimani-corner.example");
  h.button("Continue").click();
  h.settle();
  // Any six digits do here, since this backend does not check the code.
  h.byLabel("Digit 1").paste("123456");
  h.settle();
  answerTheQuestions(h);
  // Fills the passwords but leaves the M-Pesa number empty and "Create account" unpressed, so the
  // caller decides when the request goes out.
  h.byLabel("Password").fill("Karibu#2025");
  h.byLabel("Confirm password").fill("Karibu#2025");
}

TEST(Registration, AnAddressAlreadyRegisteredPointsToSignIn) {
  struct Case {
    int status;
    json body;
    const char* shown;
  };
  // A 409 is recognised by its status alone, and a 400 by the phrase "already registered" in any
  // letter case. Another 400 shows the backend's own message, and an empty body falls back to the
  // screen's sentence.
  for (const auto& c : std::vector<Case>{
           {409, json{{"error", "Conflict"}},
            "This email is already registered. Please log in with a verification code instead."},
           {400, json{{"error", "That address is Already Registered"}},
            "This email is already registered. Please log in with a verification code instead."},
           {400, json{{"message", "Store name taken"}}, "Store name taken"},
           {500, json::object(), "Registration failed. Please try again."},
       }) {
    // Each case gets its own profile, backend and run, so no session or typed value carries over
    // from the one before.
    Profile profile;
    RegisterAnswers server(c.status, c.body);
    AppRun run(profile, server.backend.url());
    run.startUp();
    reachTheLastStep(run.harness);
    if (HasFatalFailure()) return;
    run.harness.button("Create account").click();
    run.harness.settle();
    EXPECT_EQ(run.harness.byRole("alert").text(), c.shown) << c.status;
    // A refused registration must leave no trace of a session, neither in the store nor in the
    // vault.
    EXPECT_FALSE(run.store().state().isAuthenticated);
    EXPECT_FALSE(run.vault->getToken());
    EXPECT_EQ(run.harness.byLabel("Password").value(), "Karibu#2025") << "the values survive";
  }
}

TEST(PasswordReset, ACodeByEmailThenANewPassword) {
  QuickSandbox backend;
  Profile profile;
  AppRun run(profile, backend.sandbox.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/login");
  h.settle();
  h.button("Forgot password?").click();
  h.byLabel("Email").fill("njeri");
  h.button("Send Reset Code").click();
  EXPECT_TRUE(h.sees("Enter a valid email address"));
  h.byLabel("Email").fill(backend.ownerEmail());
  h.button("Send Reset Code").click();
  h.settle();
  EXPECT_TRUE(h.sees("We sent a reset code to your email. Enter it on the next screen."));
  EXPECT_TRUE(h.sees("Code sent to " + backend.ownerEmail()));
  EXPECT_TRUE(h.button("Resend Code").exists());
  h.button("Enter Reset Code").click();
  EXPECT_EQ(h.currentPath(), "/reset-password");
  EXPECT_TRUE(h.sees("Reset password"));

  // Pressed with empty fields: the code and password errors appear together.
  h.button("Reset Password").click();
  EXPECT_TRUE(h.sees("Enter the reset code"));
  EXPECT_TRUE(h.sees("Password must be at least 8 characters"));
  h.byLabel("Reset code").fill("000000");
  // "mpya-2026" has no uppercase letter and would fail at registration; the reset screen asks only
  // for eight characters, and this has nine.
  h.byLabel("New password").fill("mpya-2026");
  h.byLabel("Confirm new password").fill("mpya-2027");
  h.button("Reset Password").click();
  EXPECT_TRUE(h.sees("Passwords do not match"));
  h.byLabel("Confirm new password").fill("mpya-2026");
  auto code = backend.sandbox.lastSignInCode(backend.ownerEmail());
  ASSERT_TRUE(code);
  // The field already holds 000000, so it changes only when that is the real code; the next press
  // must fail.
  if (*code == "000000") h.byLabel("Reset code").fill("111111");
  h.button("Reset Password").click();
  h.settle();
  EXPECT_EQ(h.byRole("alert").text(), "Invalid verification code");

  // One wrong attempt does not use up the mailed code.
  h.byLabel("Reset code").fill(*code);
  h.button("Reset Password").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/login");
  // Landing on the login screen does not prove the change; signing in with the new password does.
  run.signIn(backend.sandbox, backend.ownerEmail(), "mpya-2026");
}

TEST(PasswordReset, FailuresShowTheBackendsSentenceOrTheirOwn) {
  Profile profile;
  TestBackend server;
  // Every request fails with an empty object, so there is no backend sentence to show and the
  // screens use their own.
  server.setHandler([](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("{}", "application/json");
  });
  AppRun run(profile, server.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/forgot-password");
  h.settle();
  h.byLabel("Email").fill("njeri@kilimani-corner.example");
  h.button("Send Reset Code").click();
  h.settle();
  EXPECT_EQ(h.byRole("alert").text(), "Failed to send reset code. Please try again.");

  h.open("/reset-password");
  // Four characters is the shortest code the screen accepts, so the request is really sent.
  h.byLabel("Reset code").fill("1234");
  h.byLabel("New password").fill("mpya-2026");
  h.byLabel("Confirm new password").fill("mpya-2026");
  h.button("Reset Password").click();
  h.settle();
  EXPECT_EQ(h.byRole("alert").text(), "Failed to reset password. Please try again.");
  EXPECT_EQ(json::parse(server.last().body)["email"], "") << "no address parameter: empty";
}

} // namespace
} // namespace vx::screens::auth
