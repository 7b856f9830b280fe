/*
 * Runs the app's real routes in a screen harness to check the root layout's loader, the notice
 * about a damaged profile and the page for unknown paths. Tests that need to get past the loader
 * set isReady on the auth store; none signs anyone in, so they end at "/login".
 */
#include "testing/screen_harness.h"
#include "ui/app/routes.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/database.h"
#include "ui/core/storage/sync_persistence.h"
#include "ui/core/storage/test_profile.h"

#include <gtest/gtest.h>

namespace vx::screens {
namespace {

using testing::ScreenHarness;

TEST(RootLayout, ShowsTheLoaderUntilTheSessionFontsAndWordmarkAreReady) {
  ScreenHarness h(app::defineRoutes);
  h.open("/");
  EXPECT_TRUE(h.byRole("status").exists()) << "the loader waits for the session";
  EXPECT_TRUE(h.bySelector("img", "src", "/images/wordmark.svg").exists());
  // Only the session was still awaited as far as this test controls it; idle then lets the harness
  // settle before the loader is looked for again.
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.idle();
  EXPECT_FALSE(h.byRole("status").exists());
  EXPECT_EQ(h.currentPath(), "/login");
}

TEST(RootLayout, SaysSoWhenTheWordmarkCannotLoad) {
  ScreenHarness h(app::defineRoutes);
  // Set before opening, so the wordmark's first load already fails.
  h.failImages("wordmark");
  h.open("/");
  // The session is never made ready here, which keeps the loader and its message on screen.
  EXPECT_TRUE(h.sees("Could not load the Vendrix logo."));
}

// A profile whose queue held two sales and a long product change (it runs over overflow pages,
// which are the last pages of the file), cut in half: the sales come back, the change's row is
// found without its rest.
TEST(RootLayout, TellsWhatWasRecoveredFromADamagedProfileUntilDismissed) {
  storage::testing::TempProfile tmp;
  {
    // The inner scope ends this Database before its file is cut and opened again below.
    storage::Database db(tmp.dir());
    std::vector<nlohmann::json> entries;
    for (const char* id : {"m-1", "m-2"})
      entries.push_back(
          {{"id", id}, {"table", "orders"}, {"op", "upsert"}, {"row", {{"_id", id}}}});
    entries.push_back({{"id", "m-3"},
                       {"table", "products"},
                       {"op", "upsert"},
                       {"row", {{"_id", "p"}, {"description", std::string(20000, 'd')}}}});
    ASSERT_TRUE(storage::SyncPersistence(db).putOutboxEntries(entries));
  }
  const auto file = tmp.dir() / storage::Database::kFileName;
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);

  ScreenHarness h(app::defineRoutes);
  // Reopens the cut file and places it in the app's context before the first route is drawn.
  auto& db = h.context().put(std::make_shared<storage::Database>(tmp.dir()));
  // Stops the test here if nothing was recovered, since recovery() is dereferenced further down.
  ASSERT_TRUE(db.recovery().has_value());
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.open("/");
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_TRUE(h.sees("Vendrix's data on this computer was damaged")) << h.visibleText();
  // The two sales are m-1 and m-2; the one lost entry below is m-3, whose 20,000-character
  // description was cut off.
  EXPECT_TRUE(h.sees("Recovered and queued again: 2 unsent sales. They are sent as soon as "
                     "Vendrix is online."));
  EXPECT_TRUE(h.sees("1 queued sale or change could not be read and is lost."));
  EXPECT_TRUE(h.sees("The damaged file was kept as " + db.recovery()->keptAs.filename().string()));
  EXPECT_TRUE(h.byLabel("Email").exists()) << "the sign-in screen is still there beneath it";
  h.button("OK").click();
  EXPECT_FALSE(h.sees("was damaged"));
}

TEST(NotFound, AnUnknownPathShowsThePageAndGoToHomeLeadsToSignIn) {
  ScreenHarness h(app::defineRoutes);
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
  h.open("/some/unknown/route");
  EXPECT_TRUE(h.sees("404"));
  EXPECT_TRUE(h.sees("Page not found"));
  EXPECT_TRUE(h.sees("The page you're looking for doesn't exist or has been moved."));
  // The page is shown in place: the unknown path stays until the button is clicked.
  EXPECT_EQ(h.currentPath(), "/some/unknown/route");
  h.button("Go to home").click();
  // The button resets to "/(auth)/login", but the reported path leaves out the group in
  // parentheses.
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_FALSE(h.sees("Page not found"));
}

} // namespace
} // namespace vx::screens
