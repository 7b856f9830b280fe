/*
 * Drives the invitation page through a test harness, once against a sandbox backend for the whole
 * way from invitation to staff session, and once against scripted answers for links that can't be
 * used. The long test depends on its order: the owner invites and signs out, then the cashier
 * opens the link, confirms the code, corrects a series of form mistakes and joins. Only then can
 * the used link and the new password be tried.
 */
#include "ui/core/api/staff_api.h"
#include "ui/core/api/test_backend.h"
#include "ui/core/session/permissions.h"
#include "ui/core/session/session_test_support.h"

#include <gtest/gtest.h>

namespace vx::screens::invite {
namespace {

using nlohmann::json;
using namespace session::testing;
using api::testing::TestBackend;

// The owner invites a cashier; the link's token, as the e-mail would carry it.
std::string inviteCashier(AppRun& run, QuickSandbox& backend, const std::string& email) {
  run.signIn(backend.sandbox, backend.ownerEmail(), backend.password());
  auto permissions = json::array({"manage_orders", "manage_inventory", "view_customers"});
  auto out = runTask(run.harness, api::staffAPI::invite(email, "staff", permissions));
  EXPECT_FALSE(out->error) << api::testing::messageOf(out->error);
  std::string link = out->value ? out->value->data.value("invite_link", "") : "";
  // The owner has to be signed out, since the caller checks that joining is what signs the cashier
  // in.
  runTask(run.harness, run.store().logout());
  // A failed invite gives an empty link. rfind then returns npos, npos + 1 wraps to 0 and substr
  // returns an empty token, which the caller asserts against.
  return link.substr(link.rfind('/') + 1);
}

TEST(Invitation, ACashierJoinsAndIsSignedInAsStaff) {
  QuickSandbox backend;
  Profile profile;
  AppRun run(profile, backend.sandbox.url());
  auto& h = run.harness;
  run.startUp();
  const std::string email = "mercy@kilimani-corner.example";
  std::string token = inviteCashier(run, backend, email);
  ASSERT_FALSE(token.empty());
  ASSERT_FALSE(run.store().state().isAuthenticated);

  // The invitation is slow to come, so its loading state can be seen.
  backend.sandbox.addLatency("GET /invites/*", std::chrono::milliseconds(400));
  h.open("/invite/" + token);
  // Checked before settle(), while the delayed answer is still on its way.
  EXPECT_TRUE(h.sees("Loading invitation...")) << h.visibleText();
  h.settle();
  backend.sandbox.clearFaults();
  EXPECT_TRUE(h.sees("Join Kilimani Corner Store"));
  EXPECT_TRUE(h.sees("Verify your email to get started"));
  EXPECT_TRUE(h.sees("You've been invited as Staff"));
  h.button("Send verification code").click();
  h.settle();
  EXPECT_TRUE(h.sees("We sent a code to " + email));
  EXPECT_TRUE(h.button("Resend code in 60s").exists());
  auto code = backend.sandbox.lastSignInCode(email);
  ASSERT_TRUE(code);
  // Pasting the whole code into the first box fills the rest and submits it; no button is pressed.
  h.byLabel("Digit 1").paste(*code);
  h.settle();

  ASSERT_TRUE(h.sees("Set up your staff account to get started")) << h.visibleText();
  // Looks the button up anew for each use, as the page is rendered again between clicks.
  auto joinButton = [&] { return h.button("Join Kilimani Corner Store"); };
  joinButton().click();
  EXPECT_EQ(h.byRole("alert").text(), "First and last name are required");
  // The blanks around the names are trimmed before sending: the session below holds "Mercy".
  h.byLabel("First name").fill(" Mercy ");
  h.byLabel("Last name").fill(" Achieng ");
  // Confirm password is still empty here, so these cases also show that the password's own rules
  // are reported before a mismatch.
  for (const auto& [password, problem] : std::vector<std::pair<std::string, std::string>>{
           {"short", "Password must be at least 8 characters"},
           {"lowercase1!", "Password must include an uppercase letter"},
           {"Karibu#Sana", "Password must include a number"},
       }) {
    h.byLabel("Password").fill(password);
    joinButton().click();
    EXPECT_EQ(h.byRole("alert").text(), problem);
  }
  h.byLabel("Password").fill("Karibu#2025");
  h.byLabel("Confirm password").fill("Karibu#2024");
  joinButton().click();
  EXPECT_EQ(h.byRole("alert").text(), "Passwords do not match");
  h.byLabel("Confirm password").fill("Karibu#2025");
  joinButton().click();
  h.settle();

  EXPECT_TRUE(h.sees("Redirecting to the dashboard..."));
  ASSERT_TRUE(run.store().state().isAuthenticated);
  EXPECT_TRUE(run.store().state().isStaff);
  EXPECT_EQ(run.store().state().staff["first_name"], "Mercy");
  EXPECT_TRUE(run.store().hasPermission(session::kManageOrders));
  EXPECT_FALSE(run.store().hasPermission(session::kManagePayouts));
  EXPECT_TRUE(run.item(session::kStaffDataKey));
  // The redirect delay is 1500 ms, so the notice still stands at 1499 and is gone one later.
  h.advance(1499);
  EXPECT_TRUE(h.sees("Redirecting to the dashboard..."));
  h.advance(1);
  // Route groups in parentheses don't appear in the path: "/(app)/(tabs)" is "/".
  EXPECT_EQ(h.currentPath(), "/");
  EXPECT_FALSE(h.sees("Redirecting to the dashboard..."));

  // The same link again.
  h.open("/invite/" + token);
  h.settle();
  EXPECT_TRUE(h.sees("Already"));
  EXPECT_TRUE(h.sees(
      "This invitation has already been accepted. Sign in with your credentials to continue."));

  // And the cashier signs in like anyone else.
  runTask(h, run.store().logout());
  run.signIn(backend.sandbox, email, "Karibu#2025");
  EXPECT_TRUE(run.store().state().isStaff);
}

TEST(Invitation, LinksThatCannotBeUsedSaySo) {
  struct Case {
    int status;
    json info;
    const char* title;
    const char* text;
  };
  // The expired case keeps the status "pending", as expiry is only looked at for pending
  // invitations. Titles are single words because the page breaks its headings over two lines.
  for (const auto& c : std::vector<Case>{
           {404, json{{"error", "Invitation not found"}}, "Invalid",
            "Invitation not found or the link is invalid."},
           {200, json{{"status", "revoked"}}, "Invalid", "This invitation is no longer valid."},
           {200, json{{"status", "pending"}, {"expired", true}, {"store_name", "Duka"}}, "expired",
            "This invitation has expired. Ask the store owner to send a new one."},
           {200, json{{"status", "accepted"}}, "Already",
            "This invitation has already been accepted. Sign in with your credentials to "
            "continue."},
       }) {
    Profile profile;
    TestBackend server;
    server.setHandler([c](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.info.dump(), "application/json");
    });
    AppRun run(profile, server.url());
    auto& h = run.harness;
    run.startUp();
    h.open("/invite/abc123");
    h.settle();
    EXPECT_TRUE(h.sees(c.title)) << c.text << "\n" << h.visibleText();
    EXPECT_TRUE(h.sees(c.text));
    EXPECT_EQ(server.last().path, "/api/v1/invites/abc123");
    h.button("Go to sign in").click();
    EXPECT_EQ(h.currentPath(), "/login");
  }
}

} // namespace
} // namespace vx::screens::invite
