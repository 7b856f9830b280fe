// "Quit Vendrix" while a form has unsaved changes: the interface asks in the page first.
#include "testing/desktop/desktop_fixture.h"

namespace vx::testing::desktop {
namespace {

TEST_F(DesktopTest, QuitWithUnsavedChangesAsksInTheWindowAndQuitsOnlyWhenTold) {
  FakeTrayHost tray;
  ASSERT_TRUE(tray.ready());
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/__dev/typing"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(trayShown(*app)) << app->output();
  ASSERT_TRUE(shows(*app, "[data-testid=echo]", "Typed: "));
  auto dirty = app->probe().call("unsaved", {{"dirty", true}});
  ASSERT_TRUE(dirty && (*dirty)["ok"].get<bool>());

  auto menu = tray.menu();
  ASSERT_TRUE(menu);
  int quitId = -1;
  for (const auto& entry : *menu)
    if (entry["label"] == "Quit Vendrix") quitId = entry["id"];
  ASSERT_NE(quitId, -1);

  // Closed into the tray: the question needs the window, so it comes back.
  unsigned long window = mainWindow(*app);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(windows_->requestClose(window));
  ASSERT_TRUE(waitUntil([&] { return !windows_->viewable(window); }));

  ASSERT_TRUE(tray.clickMenuEntry(quitId));
  ASSERT_TRUE(showsText(*app, "Quit Vendrix?")) << app->output();
  EXPECT_TRUE(showsText(*app, "You have unsaved changes. If you quit now they will be lost."));
  EXPECT_TRUE(waitUntil([&] { return windows_->viewable(window); }));
  // A second "Quit Vendrix" while it asks does not stack another question.
  ASSERT_TRUE(tray.clickMenuEntry(quitId));
  ASSERT_TRUE(app->probe().call("route"));
  EXPECT_EQ(app->probe()
                .eval("return document.querySelectorAll('#app [role=dialog], #app "
                      "[role=alertdialog]').length;")
                .value_or(nlohmann::json(-1)),
            1);

  ASSERT_TRUE(clickButton(*app, "Keep editing"));
  ASSERT_TRUE(waitUntil([&] {
    auto open = app->probe().eval("return document.body.innerText.includes('Quit Vendrix?');");
    return open && *open == false;
  }));
  ASSERT_TRUE(app->probe().call("window")); // the shell has handled the answer
  EXPECT_TRUE(app->running());

  ASSERT_TRUE(tray.clickMenuEntry(quitId));
  ASSERT_TRUE(showsText(*app, "Quit Vendrix?"));
  // The click ends the process, which may take the page's answer to the click with it.
  clickButton(*app, "Quit anyway");
  EXPECT_EQ(app->waitExit(), 0) << app->output();
}

} // namespace
} // namespace vx::testing::desktop
