// One Vendrix per profile, whichever way it runs: a window hands over to the running window
// (same session bus), anything else meets the profile's lock and says so.
#include "testing/desktop/desktop_fixture.h"

#include <csignal>

namespace vx::testing::desktop {
namespace {

constexpr const char* kHeld = "Vendrix is already running with the profile in ";
constexpr const char* kDemoShop = "Vendrix demo shop:";

bool says(VendrixProcess& app, const std::string& text) {
  return waitUntil([&] { return app.output().find(text) != std::string::npos; });
}

TEST_F(DesktopTest, ASecondLaunchOnAProfileThatIsServedEndsWithAClearMessage) {
  auto served = launch({"--serve"});
  ASSERT_TRUE(says(*served, "Vendrix is ready.")) << served->output();

  auto second = launch({"--serve"});
  EXPECT_EQ(second->waitExit(), 1) << second->output();
  EXPECT_NE(second->output().find(std::string("vendrix: ") + kHeld +
                                  (profile_.root() / "profile").string()),
            std::string::npos)
      << second->output();

  // A window on the same profile: it is the first window on this bus, so there is nobody to
  // hand over to; the lock stops it before any window is made.
  auto window = launch();
  EXPECT_EQ(window->waitExit(), 1) << window->output();
  EXPECT_NE(window->output().find(kHeld), std::string::npos) << window->output();
  EXPECT_FALSE(window->probe().waitEvent("setup", 1ms));

  // Once the served one has quit, the profile is free again (no stale lock).
  ASSERT_EQ(::kill(served->pid(), SIGTERM), 0);
  ASSERT_EQ(served->waitExit(), 0) << served->output();
  auto desktop = launch();
  ASSERT_TRUE(started(*desktop));

  auto third = launch({"--serve"});
  EXPECT_EQ(third->waitExit(), 1) << third->output();
  EXPECT_NE(third->output().find(kHeld), std::string::npos) << third->output();
}

TEST_F(DesktopTest, ASecondDemoLaunchHandsOverWithoutStartingAShop) {
  auto first = launch({"--demo", "--minimized"});
  ASSERT_TRUE(started(*first));
  ASSERT_TRUE(says(*first, kDemoShop)) << first->output();
  EXPECT_TRUE(says(*first, "Sign in as:  njeri@kilimani-corner.example"));

  auto again = launch({"--demo"});
  EXPECT_EQ(again->waitExit(), 0) << again->output();
  EXPECT_EQ(again->output().find(kDemoShop), std::string::npos) << again->output();
  EXPECT_TRUE(waitUntil([&] {
    auto now = first->probe().call("window", {}, 5s);
    return now && (*now)["visible"].get<bool>();
  })) << first->output();

  // Served on the same profile, it stops at the lock, before a shop of its own.
  auto served = launch({"--demo", "--serve"});
  EXPECT_EQ(served->waitExit(), 1) << served->output();
  EXPECT_NE(served->output().find(kHeld), std::string::npos) << served->output();
  EXPECT_EQ(served->output().find(kDemoShop), std::string::npos) << served->output();
  EXPECT_TRUE(first->running());
}

} // namespace
} // namespace vx::testing::desktop
