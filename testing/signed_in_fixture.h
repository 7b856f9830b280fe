#pragma once

// Test-only: the one signed-in fixture for screen tests. The interface runs on the virtual clock
// with a profile of its own (its database, a token vault over a secret store in memory), against
// the in-process demo sandbox on 127.0.0.1; signIn() ends as the sign-in screen does (the
// session's token and seller handed to the auth store, the sync engine started, the first pull
// in the synced tables); open() shows a route through the screen harness.
//
// An area's fixture derives from it, gives the routes it tests and keeps its own helpers.

#include "sandbox/sandbox_test_support.h"
#include "sandbox/seed.h"
#include "testing/screen_harness.h"
#include "ui/core/session/session_test_support.h"
#include "ui/core/sync/sync.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::testing {

// Signs `email` in on one run of the interface as the sign-in screen ends (start-up restore, then
// the session's token, seller and staff record handed to the auth store), and waits for the first
// pull to bring the shop's products. Returns the token. For tests with runs of their own (a
// restart on the same profile); screen tests use SignedInFixture.
inline std::string signInRun(sandbox::testing::Harness& backend, session::testing::AppRun& run,
                             const std::string& email = sandbox::demo::kOwnerEmail) {
  nlohmann::json session = backend.signInSession(email);
  EXPECT_TRUE(session.contains("token")) << session;
  if (!session.contains("token")) return {};
  run.startUp();
  run.harness.settle();
  session::testing::runTask(run.harness,
                            run.store().completeLogin(session["token"], session["seller"],
                                                      session.value("staff", nlohmann::json())));
  for (int i = 0; i < 20 && sync::readTable("products").empty(); ++i)
    run.harness.settle();
  EXPECT_TRUE(session::useAuthStore().state().isAuthenticated) << run.harness.visibleText();
  EXPECT_FALSE(sync::readTable("products").empty()) << "the first pull did not arrive";
  return session["token"];
}

class SignedInFixture : public ::testing::Test {
protected:
  using Routes = std::function<void(ui::RouteTable&)>;

  explicit SignedInFixture(Routes routes)
      : run(profile, sandbox.sandbox.url(), std::move(routes)) {}
  ~SignedInFixture() override { sync::stopSync(); }

  // The demo owner, or a demo staff member (sandbox::demo::kCashierEmail, kManagerEmail), signs
  // in; returns once the first pull has brought the shop's products.
  void signIn(const std::string& email = sandbox::demo::kOwnerEmail) {
    token = signInRun(sandbox, run, email);
    ASSERT_FALSE(::testing::Test::HasFailure());
  }

  void open(const std::string& path, int width = 1280, int height = 900) {
    h.open(path, width, height);
    h.settle();
  }

  sandbox::testing::Harness sandbox; // first: it outlives the interface that talks to it
  session::testing::Profile profile;
  session::testing::AppRun run;
  ScreenHarness& h = run.harness;
  std::string token;
};

} // namespace vx::testing
