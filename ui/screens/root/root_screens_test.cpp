#include "testing/screen_harness.h"
#include "ui/app/routes.h"
#include "ui/core/session/auth_store.h"

#include <gtest/gtest.h>

namespace vx::screens {
namespace {

using testing::ScreenHarness;

TEST(RootLayout, ShowsTheLoaderUntilTheSessionFontsAndWordmarkAreReady) {
  ScreenHarness h(app::defineRoutes);
  h.open("/");
  EXPECT_TRUE(h.byRole("status").exists()) << "the loader waits for the session";
  EXPECT_TRUE(h.bySelector("img", "src", "/images/wordmark.svg").exists());
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.idle();
  EXPECT_FALSE(h.byRole("status").exists());
  EXPECT_EQ(h.currentPath(), "/login");
}

TEST(RootLayout, SaysSoWhenTheWordmarkCannotLoad) {
  ScreenHarness h(app::defineRoutes);
  h.failImages("wordmark");
  h.open("/");
  EXPECT_TRUE(h.sees("Could not load the Vendrix logo."));
}

TEST(NotFound, AnUnknownPathShowsThePageAndGoToHomeLeadsToSignIn) {
  ScreenHarness h(app::defineRoutes);
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.open("/some/unknown/route");
  EXPECT_TRUE(h.sees("404"));
  EXPECT_TRUE(h.sees("Page not found"));
  EXPECT_TRUE(h.sees("The page you're looking for doesn't exist or has been moved."));
  EXPECT_EQ(h.currentPath(), "/some/unknown/route");
  h.button("Go to home").click();
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_FALSE(h.sees("Page not found"));
}

} // namespace
} // namespace vx::screens
