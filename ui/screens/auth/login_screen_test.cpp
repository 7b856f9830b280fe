/*
 * Drives the sign-in screen from typed e-mail to verified code and checks what a person would see,
 * where focus goes, which requests leave and what session is stored. Tests that need a working
 * account run against a sandbox backend; those that need a particular challenge, a refusal or a
 * delayed answer use a scripted one. A test opens the page, acts on labelled controls, then calls
 * settle() before reading anything that depends on an answer. Checks made without settle() cover
 * what the screen decides by itself.
 */
#include "ui/core/api/test_backend.h"
#include "ui/core/money/intl.h"
#include "ui/core/session/session_test_support.h"

#include <gtest/gtest.h>

namespace vx::screens::auth {
namespace {

using nlohmann::json;
using namespace session::testing;
using api::testing::TestBackend;
using ::vx::testing::ScreenHarness;

// Returns the selector of the newest recorded focus effect, or an empty string if there was none.
// An older focus stays the answer until another is issued, so it shows the last move and not when
// it happened.
std::string lastFocus(ScreenHarness& h) {
  auto focus = h.view().effectsOfKind("focus");
  return focus.empty() ? "" : focus.back().value("selector", "");
}

// Integer division drops the milliseconds, so 61999 counts as 61 seconds. gmtime_r keeps the
// result in UTC, which the literal Z promises; local time would shift the expiry by the machine's
// offset.
std::string isoAt(ui::Millis wallMs) {
  std::time_t seconds = wallMs / 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// A backend whose sign-in answers the test writes; it records what was sent.
class ScriptedSignIn {
public:
  // The handler captures this and reads challenge_ for every login request, so the object has to
  // stay where it was built for as long as the server runs.
  explicit ScriptedSignIn(json challenge) : challenge_(std::move(challenge)) {
    backend.setHandler([this](const httplib::Request& req, httplib::Response& res) {
      json body;
      if (req.path == "/api/v1/auth/login") {
        body = challenge_;
      } else if (req.path == "/api/v1/auth/send-login-code") {
        // The answer is the same whichever channel was asked for, so tests that switch channels
        // need the sandbox instead.
        body = {
            {"channel", "email"}, {"masked", "n***@duka.example"}, {"resend_after_seconds", 30}};
      } else if (req.path == "/api/v1/auth/verify-login-code") {
        // Every code is refused, so no test using this backend can end up signed in through it.
        res.status = 400;
        body = {{"error", "Invalid verification code"}};
      } else {
        res.status = 503;
        body = {{"error", "unavailable"}};
      }
      res.set_content(body.dump(), "application/json");
    });
  }
  std::vector<api::testing::RecordedRequest> sent(const std::string& path) const {
    std::vector<api::testing::RecordedRequest> out;
    for (auto& r : backend.requests()) {
      // Callers pass the path without its prefix, and the match is exact: "/auth/send-login-code"
      // finds only "/api/v1/auth/send-login-code".
      if (r.path == "/api/v1" + path) out.push_back(r);
    }
    return out;
  }

private:
  json challenge_; // before the server: its threads read it until the server has stopped

public:
  TestBackend backend;
};

// The e-mail destination comes first when present; without it only WhatsApp is left, which the
// screen refuses.
json challengeExpiringAt(ui::Millis wallMs, bool withEmail = true) {
  json destinations = json::array();
  if (withEmail) destinations.push_back({{"channel", "email"}, {"masked", "n***@duka.example"}});
  destinations.push_back({{"channel", "whatsapp"}, {"masked", "+254 7** *** 678"}});
  return {{"challenge_id", "c-1"}, {"expires_at", isoAt(wallMs)}, {"destinations", destinations}};
}

// Checks nothing itself: if the challenge is refused, the screen is still on the password step
// when this returns, and one test relies on that. Callers assert the step they expect.
void reachCodeStep(ScreenHarness& h) {
  h.open("/login");
  h.settle();
  h.byLabel("Email").fill("njeri@duka.example");
  h.button("Continue").click();
  h.byLabel("Password").fill("Karibu#2025");
  h.button("Sign In").click();
  h.settle();
}

TEST(SignIn, EmailPasswordAndTheCodeTheBackendSent) {
  QuickSandbox backend;
  Profile profile;
  AppRun run(profile, backend.sandbox.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/");
  h.settle();
  ASSERT_EQ(h.currentPath(), "/login");
  EXPECT_TRUE(h.sees("Log in"));
  EXPECT_TRUE(h.sees("Enter your email to continue")) << h.visibleText();
  EXPECT_EQ(h.byRole("progressbar").attr("aria-valuenow"), "1");

  // An address with nothing after the @ is stopped by the screen itself, so the error is there
  // without settle() and the step does not change.
  h.byLabel("Email").fill("njeri@");
  h.button("Continue").click();
  EXPECT_TRUE(h.sees("Enter a valid email address"));
  h.byLabel("Email").fill(backend.ownerEmail());
  h.button("Continue").click();
  EXPECT_TRUE(h.sees("Signing in as " + backend.ownerEmail()));
  EXPECT_EQ(h.byRole("progressbar").attr("aria-valuenow"), "2");
  h.button("Sign In").click();
  EXPECT_TRUE(h.sees("Password is required"));
  // A wrong password is found out only by the backend, hence settle() before the alert is read.
  h.byLabel("Password").fill("wrong-password");
  h.button("Sign In").click();
  h.settle();
  EXPECT_EQ(h.byRole("alert").text(), "Invalid email or password");
  h.byLabel("Password").fill(backend.password());
  h.button("Sign In").click();
  h.settle();

  EXPECT_TRUE(h.sees("Choose how to"));
  EXPECT_TRUE(h.sees("Choose a delivery method, then send your verification code."));
  EXPECT_TRUE(h.sees("Emailn***@kilimani-corner.example"));
  EXPECT_TRUE(h.sees("WhatsApp+254 7** *** 678"));
  EXPECT_EQ(h.byRole("progressbar").attr("aria-valuenow"), "3");
  h.button("Send code").click();
  h.settle();
  EXPECT_TRUE(h.sees("Enter your"));
  EXPECT_TRUE(h.sees("Code sent by email to n***@kilimani-corner.example"));
  EXPECT_TRUE(h.button("Resend code in 30s").disabled());
  h.advance(1000);
  EXPECT_TRUE(h.button("Resend code in 29s").exists());
  EXPECT_EQ(lastFocus(h), "#code-1");

  auto code = backend.sandbox.lastSignInCode(backend.ownerEmail());
  ASSERT_TRUE(code);
  // Typing a digit moves focus on by one box. After five digits the sixth box has focus, and the
  // person must still be signed out because the code is incomplete.
  for (int i = 0; i < 5; ++i)
    h.byLabel("Digit " + std::to_string(i + 1)).type(code->substr(i, 1));
  EXPECT_EQ(lastFocus(h), "#code-6");
  EXPECT_FALSE(run.store().state().isAuthenticated);
  // The last digit submits the code; no button is clicked between here and the signed-in checks.
  h.byLabel("Digit 6").fill(code->substr(5));
  h.settle();

  ASSERT_TRUE(run.store().state().isAuthenticated) << h.visibleText();
  EXPECT_EQ(h.currentPath(), "/");
  EXPECT_TRUE(h.sees("Kilimani Corner Store"));
  EXPECT_TRUE(run.vault->getToken());
  // The owner's record is stored as seller data and the staff entry stays empty, which keeps the
  // two kinds of session apart.
  EXPECT_EQ(json::parse(*run.item(session::kSellerDataKey))["_id"], "665000000000000000000001");
  EXPECT_FALSE(run.item(session::kStaffDataKey));
  EXPECT_FALSE(run.store().state().isStaff);
}

TEST(SignIn, AnotherChannelDiscardsTheSentCodeAndWaitsOutTheCountdown) {
  QuickSandbox backend;
  Profile profile;
  AppRun run(profile, backend.sandbox.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/login");
  h.settle();
  h.byLabel("Email").fill(backend.ownerEmail());
  h.button("Continue").click();
  h.byLabel("Password").fill(backend.password());
  h.button("Sign In").click();
  h.settle();
  h.button("Send code").click();
  h.settle();
  ASSERT_TRUE(h.sees("Code sent by email"));
  // Leaves one digit typed, so that the end of the test can prove that the boxes were emptied by
  // the change of channel.
  h.byLabel("Digit 1").type("4");

  h.bySelector("input", "value", "whatsapp").check();
  EXPECT_FALSE(h.byLabel("Digit 1").exists()) << "the e-mailed code no longer counts";
  EXPECT_TRUE(h.sees("Choose how to"));
  EXPECT_TRUE(h.button("Send code in 30s").disabled());
  // The harness and the sandbox keep separate clocks. The first ends the countdown on the button,
  // the second lets the backend accept another send, so both move by the same 30 seconds.
  h.advance(30000);
  backend.advance(30000);
  h.button("Send code").click();
  h.settle();
  EXPECT_TRUE(h.sees("Code sent by WhatsApp to +254 7** *** 678"));
  EXPECT_EQ(h.byLabel("Digit 1").value(), "");
}

// WhatsApp alone is not enough for this screen. The refusal keeps the person on the password step
// with the typed password still in its field.
TEST(SignIn, AChallengeWithoutAnEmailDestinationIsRefused) {
  Profile profile;
  ui::Millis wall = 1765796589000;
  ScriptedSignIn server(challengeExpiringAt(wall + 600000, /*withEmail=*/false));
  AppRun run(profile, server.backend.url());
  run.startUp();
  reachCodeStep(run.harness);
  EXPECT_EQ(run.harness.byRole("alert").text(),
            "Login verification is unavailable. Please update the app or try again later.");
  EXPECT_TRUE(run.harness.sees("Signing in as njeri@duka.example")) << "the password step stays";
  EXPECT_EQ(run.harness.byLabel("Password").value(), "Karibu#2025");
}

TEST(SignIn, AnExpiredChallengeSendsNoCode) {
  Profile profile;
  ScreenHarness* h = nullptr;
  ui::Millis wall = 1765796589000;
  ScriptedSignIn server(challengeExpiringAt(wall + 60000));
  AppRun run(profile, server.backend.url());
  h = &run.harness;
  h->clock().setWall(wall);
  run.startUp();
  reachCodeStep(*h);
  ASSERT_TRUE(h->sees("Choose how to"));
  // The challenge ends at wall + 60000, so this is one second past it. The screen must notice from
  // its own clock: the last check finds that no send request went out.
  h->clock().setWall(wall + 61000);
  h->button("Send code").click();
  h->settle();
  EXPECT_EQ(h->byRole("alert").text(),
            "This login attempt has expired. Go back and enter your password again.");
  EXPECT_TRUE(server.sent("/auth/send-login-code").empty());
}

TEST(SignIn, PastingSixDigitsIntoTheThirdBoxFillsAllAndSubmits) {
  Profile profile;
  ScriptedSignIn server(challengeExpiringAt(1765796589000 + 600000));
  AppRun run(profile, server.backend.url());
  auto& h = run.harness;
  run.startUp();
  reachCodeStep(h);
  h.button("Send code").click();
  h.settle();
  ASSERT_TRUE(h.sees("Code sent by email to n***@duka.example"));

  // One box takes one digit; letters are dropped.
  h.byLabel("Digit 1").type("a");
  EXPECT_EQ(h.byLabel("Digit 1").value(), "");
  // A few digits pasted fill from that box on, and focus moves past them.
  h.byLabel("Digit 2").paste("4 5");
  EXPECT_EQ(h.byLabel("Digit 2").value(), "4");
  EXPECT_EQ(h.byLabel("Digit 3").value(), "5");
  EXPECT_EQ(lastFocus(h), "#code-4");
  // Backspace in an empty box goes back one.
  h.byLabel("Digit 4").press("Backspace");
  EXPECT_EQ(lastFocus(h), "#code-3");
  EXPECT_TRUE(server.sent("/auth/verify-login-code").empty());

  // Six digits are a whole code, so they fill from box 1 even though box 3 received the paste, and
  // they replace the 4 already in box 2.
  h.byLabel("Digit 3").paste("123456");
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(h.byLabel("Digit " + std::to_string(i)).value(), std::to_string(i));
  EXPECT_EQ(lastFocus(h), "#code-6");
  h.settle();
  auto verify = server.sent("/auth/verify-login-code");
  // Exactly one request: filling six boxes at once must not submit the code more than once.
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(json::parse(verify[0].body), (json{{"challenge_id", "c-1"}, {"code", "123456"}}));
  EXPECT_EQ(h.byRole("alert").text(), "Invalid verification code");
  EXPECT_FALSE(run.store().state().isAuthenticated);
}

TEST(SignIn, AnAnswerForAnAttemptThePersonLeftIsIgnored) {
  Profile profile;
  ScriptedSignIn server(challengeExpiringAt(1765796589000 + 600000));
  AppRun run(profile, server.backend.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/login");
  h.settle();
  h.byLabel("Email").fill("njeri@duka.example");
  h.button("Continue").click();
  h.byLabel("Password").fill("Karibu#2025");
  server.backend.hold();
  h.button("Sign In").click();
  // Waits until the login request has reached the backend. Going back earlier could cancel it
  // before it was sent, and there would be no late answer to test.
  ASSERT_TRUE(h.loop().runUntil([&] { return server.backend.count() == 1; }));
  h.button("Back").click();
  EXPECT_TRUE(h.sees("Enter your email to continue"));
  server.backend.release();
  // Gives the released answer time to arrive. Without it the checks below would pass before the
  // answer could do anything.
  h.settle();
  EXPECT_TRUE(h.sees("Enter your email to continue")) << "the late challenge opened nothing";
  EXPECT_FALSE(h.sees("Choose how to"));
}

TEST(SignIn, GoingBackFromTheCodeDiscardsTheChallenge) {
  Profile profile;
  ScriptedSignIn server(challengeExpiringAt(1765796589000 + 600000));
  AppRun run(profile, server.backend.url());
  auto& h = run.harness;
  run.startUp();
  reachCodeStep(h);
  ASSERT_TRUE(h.sees("Choose how to"));
  // The first Back leads from the channel choice to the password, the second from there to the
  // e-mail, which keeps its text.
  h.button("Back").click();
  EXPECT_TRUE(h.sees("Signing in as njeri@duka.example"));
  h.button("Back").click();
  EXPECT_TRUE(h.sees("Enter your email to continue"));
  EXPECT_EQ(h.byLabel("Email").value(), "njeri@duka.example") << "the address survives";
}

TEST(SignIn, TheLinksLeadToRegistrationAndPasswordReset) {
  Profile profile;
  TestBackend server;
  AppRun run(profile, server.url());
  auto& h = run.harness;
  run.startUp();
  h.open("/login");
  h.settle();
  h.button("Forgot password?").click();
  EXPECT_EQ(h.currentPath(), "/forgot-password");
  EXPECT_TRUE(h.sees("Forgot password"));
  // Password reset was opened on top of sign-in, so going back returns here. Registration below
  // takes the place of sign-in and leaves nothing to go back to.
  h.pageBack();
  EXPECT_EQ(h.currentPath(), "/login");
  h.button("Create an account").click();
  EXPECT_EQ(h.currentPath(), "/register");
  EXPECT_TRUE(h.sees("Create account"));
  EXPECT_FALSE(h.app().router().canGoBack()) << "registration replaced sign-in";
}

} // namespace
} // namespace vx::screens::auth
