/*
 * Checks that a purchase order link opens without signing in and keeps its path.
 */
#include "testing/screen_harness.h"
#include "ui/app/routes.h"
#include "ui/core/session/auth_store.h"

#include <gtest/gtest.h>

namespace vx::screens {
namespace {

TEST(PurchaseOrderLink, OpensSignedOutAndSaysItIsNotAvailableYet) {
  ::vx::testing::ScreenHarness h(app::defineRoutes);
  // The root layout shows its loader instead of the route until the session is ready.
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.open("/po/3f9a0c7e21");
  EXPECT_EQ(h.currentPath(), "/po/3f9a0c7e21");
  EXPECT_TRUE(h.sees("Purchase Order"));
  EXPECT_TRUE(h.sees("Shared purchase orders are not available in this version of Vendrix yet."));
}

} // namespace
} // namespace vx::screens
