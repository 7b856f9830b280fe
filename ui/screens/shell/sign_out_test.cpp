#include "ui/core/session/session_test_support.h"
#include "ui/core/sync/sync.h"
#include "ui/screens/shell/sign_out.h"

#include <gtest/gtest.h>

namespace vx::session {
namespace {

using namespace testing;

const std::string kCashier = "brian@kilimani-corner.example";

void sellTwoBottlesOfWater(AuthStore& store) {
  sync::OfflineOrderInput sale;
  sale.sellerId = store.state().seller["_id"].get<std::string>();
  sale.items.emplace_back("Drinking Water 500ml", 50, 2);
  sale.paymentMethod = "cash";
  sync::createOfflineOrder(sale);
}

// Dialogs are drawn above the page: the last button of that name is the dialog's.
::vx::testing::Locator dialogButton(::vx::testing::ScreenHarness& h, const std::string& name) {
  auto all = h.button(name);
  return all.nth(all.count() == 0 ? 0 : all.count() - 1);
}

// Lets the engine push what it wants to: answers, and the back-off timers, on the loop's clock.
void letSyncRun(::vx::testing::ScreenHarness& h) {
  for (int i = 0; i < 4; ++i) {
    h.settle();
    h.advance(5000);
  }
  h.settle();
}

TEST(SignOut, TextsCountTheUnsentChanges) {
  EXPECT_EQ(unsentChangesText(1), "1 change hasn't reached the server yet");
  EXPECT_EQ(unsentChangesText(3), "3 changes haven't reached the server yet");
}

TEST(SignOut, UnsentSalesWaitForTheirOwnAccountAndAreSentOnceWhenItSignsInAgain) {
  QuickSandbox backend;
  auto& sb = backend.sandbox;
  Profile profile;
  AppRun run(profile, sb.url());
  auto& h = run.harness;
  run.startUp();
  run.signIn(sb, backend.ownerEmail(), backend.password());
  if (HasFatalFailure()) return;

  // The backend turns pushes away for now: the two counter sales stay queued.
  sb.failNext("POST /sync/push", 1000, 503);
  sellTwoBottlesOfWater(run.store());
  sellTwoBottlesOfWater(run.store());
  letSyncRun(h);
  ASSERT_EQ(sync::pendingForSignOut(), 2u);
  const auto before = sb.counts();

  h.app().spawn(confirmAndLogout());
  h.idle();
  EXPECT_TRUE(h.sees("Are you sure you want to log out?"));
  EXPECT_TRUE(h.sees("2 changes haven't reached the server yet."));
  dialogButton(h, "Log out anyway").click();
  h.settle();
  ASSERT_FALSE(run.store().state().isAuthenticated);
  EXPECT_EQ(sync::outboxSize(), 0u);
  EXPECT_TRUE(sync::readTable("orders").empty());
  EXPECT_EQ(h.currentPath(), "/login");

  // Another person signs in on this device (a staff member of the same business, whose token
  // the backend would accept the sales under): nothing of the owner's is sent.
  sb.clearFaults();
  run.signIn(sb, kCashier, backend.password());
  if (HasFatalFailure()) return;
  letSyncRun(h);
  EXPECT_EQ(sb.counts().mutationsReceived, before.mutationsReceived);
  EXPECT_EQ(sb.counts().ordersCreated, before.ordersCreated);
  EXPECT_EQ(sync::pendingForSignOut(), 0u);

  h.app().spawn(confirmAndLogout());
  h.idle();
  EXPECT_FALSE(h.sees("haven't reached the server")) << "the cashier has nothing unsent";
  dialogButton(h, "Log out").click();
  h.settle();
  ASSERT_FALSE(run.store().state().isAuthenticated);

  // The owner again: both sales go, once.
  run.signIn(sb, backend.ownerEmail(), backend.password());
  if (HasFatalFailure()) return;
  letSyncRun(h);
  EXPECT_EQ(sb.counts().ordersCreated, before.ordersCreated + 2);
  EXPECT_EQ(sb.counts().mutationsReceived, before.mutationsReceived + 2);
  EXPECT_EQ(sync::pendingForSignOut(), 0u);
  h.advance(120000);
  letSyncRun(h);
  EXPECT_EQ(sb.counts().mutationsReceived, before.mutationsReceived + 2) << "sent once";
}

TEST(SignOut, SyncFirstSendsTheChangesBeforeSigningOut) {
  QuickSandbox backend;
  auto& sb = backend.sandbox;
  Profile profile;
  AppRun run(profile, sb.url());
  auto& h = run.harness;
  run.startUp();
  run.signIn(sb, backend.ownerEmail(), backend.password());
  if (HasFatalFailure()) return;
  sb.failNext("POST /sync/push", 1000, 503);
  sellTwoBottlesOfWater(run.store());
  letSyncRun(h);
  ASSERT_EQ(sync::pendingForSignOut(), 1u);
  const auto before = sb.counts();

  h.app().spawn(confirmAndLogout());
  h.idle();
  EXPECT_TRUE(h.sees("1 change hasn't reached the server yet."));
  dialogButton(h, "Sync first").click();
  h.settle();
  // Still refused: the person is asked again, and told.
  EXPECT_TRUE(run.store().state().isAuthenticated);
  EXPECT_TRUE(h.sees("They could not be sent just now."));
  sb.clearFaults();
  dialogButton(h, "Sync first").click();
  letSyncRun(h);
  EXPECT_FALSE(run.store().state().isAuthenticated);
  EXPECT_EQ(sb.counts().ordersCreated, before.ordersCreated + 1);

  // Cancel keeps the session.
  run.signIn(sb, backend.ownerEmail(), backend.password());
  if (HasFatalFailure()) return;
  h.app().spawn(confirmAndLogout());
  h.idle();
  dialogButton(h, "Cancel").click();
  h.idle();
  EXPECT_TRUE(run.store().state().isAuthenticated);
}

} // namespace
} // namespace vx::session
