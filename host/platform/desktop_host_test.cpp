/*
 * Drives DesktopHost over a fake shell that writes the requests it gets into a log, so a test can
 * compare both what was asked for and in which order. Failures, a missing tray or window and the
 * answers of the start-at-login query are set on the fake before the call. Work the host posts
 * waits until the test calls runPosted, which makes visible what has to happen on the shell's
 * thread.
 */
#include "host/platform/desktop_host.h"
#include "host/platform/fake_shell_test_support.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

using testing::FakeShell;
using Log = std::vector<std::string>;

TEST(DesktopHost, SetupBuildsTheTrayFromTheMenuTableCheckedAsTheQueryAnswers) {
  struct Case {
    std::optional<bool> query;
    // The third case is a query that fails: setup turns the missing answer into false, so the item
    // starts unchecked.
    bool checked;
  } cases[] = {{true, true}, {false, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    FakeShell shell;
    shell.registration.scriptedQueries = {c.query};
    DesktopHost host(shell, false);
    ASSERT_EQ(host.setup(), "");
    ASSERT_TRUE(shell.trayConfig);
    const TrayConfig& tray = *shell.trayConfig;
    EXPECT_EQ(tray.id, "main-tray");
    EXPECT_EQ(tray.tooltip, "Vendrix - offline sync active");
    EXPECT_FALSE(tray.menuOnLeftClick);
    using Kind = TrayMenuEntry::Kind;
    struct Row {
      Kind kind;
      std::string id, label;
      bool checked;
    } expected[] = {{Kind::Item, "open", "Open Vendrix", false},
                    {Kind::Separator, "", "", false},
                    {Kind::CheckItem, "autostart", "Start with Windows", c.checked},
                    {Kind::Separator, "", "", false},
                    {Kind::Item, "quit", "Quit Vendrix", false}};
    // An ASSERT, because the loop below indexes expected by the size of the menu and would run
    // past its end if the menu were longer.
    ASSERT_EQ(tray.menu.size(), std::size(expected));
    for (std::size_t i = 0; i < tray.menu.size(); ++i) {
      EXPECT_EQ(tray.menu[i].kind, expected[i].kind) << i;
      EXPECT_EQ(tray.menu[i].id, expected[i].id) << i;
      EXPECT_EQ(tray.menu[i].label, expected[i].label) << i;
      EXPECT_TRUE(tray.menu[i].enabled) << i;
      EXPECT_EQ(tray.menu[i].checked, expected[i].checked) << i;
    }
  }
}

TEST(DesktopHost, MinimizedHidesTheMainWindowAfterTheTrayIsBuilt) {
  FakeShell minimized;
  ASSERT_EQ(DesktopHost(minimized, true).setup(), "");
  // The tray comes first because setup returns early when it fails; the window is hidden only once
  // there is an icon to bring it back.
  EXPECT_EQ(minimized.log, (Log{"tray", "hide main"}));

  FakeShell plain;
  ASSERT_EQ(DesktopHost(plain, false).setup(), "");
  EXPECT_EQ(plain.log, (Log{"tray"}));

  // A failure to hide is not a failure of the start-up.
  FakeShell stubborn;
  stubborn.failingRequests = {"hide"};
  EXPECT_EQ(DesktopHost(stubborn, true).setup(), "");
}

TEST(DesktopHost, ATrayThatCannotBeBuiltEndsTheStartUp) {
  FakeShell shell;
  shell.trayError = "could not create the tray menu";
  // Started with minimized set, yet the log below ends at "tray": the error returns before the
  // hide, so the window stays visible.
  EXPECT_EQ(DesktopHost(shell, true).setup(), "could not create the tray menu");
  EXPECT_EQ(shell.log, (Log{"tray"}));
}

TEST(DesktopHost, TogglingStartAtLoginTwiceReturnsToTheFirstState) {
  for (bool first : {false, true}) {
    FakeShell shell;
    shell.registration.enabled = first;
    DesktopHost host(shell, false);
    host.onTrayMenu("autostart");
    EXPECT_EQ(shell.registration.enabled, !first);
    host.onTrayMenu("autostart");
    EXPECT_EQ(shell.registration.enabled, first);
    // The mark shows the state after each click. Starting from false, the first click enables and
    // logs 1, the second disables and logs 0.
    std::string a = first ? "0" : "1", b = first ? "1" : "0";
    EXPECT_EQ(shell.log, (Log{"checked autostart " + a, "checked autostart " + b}));
  }
}

TEST(DesktopHost, TheCheckMarkFollowsTheSecondQueryNotTheClick) {
  // Enabling fails: the registration stays off and so does the mark.
  FakeShell refused;
  // The first query answers false, so the host tries to enable; that fails, the second query still
  // answers false and the mark is 0.
  refused.registration.enableFails = true;
  DesktopHost(refused, false).onTrayMenu("autostart");
  EXPECT_EQ(refused.log, (Log{"checked autostart 0"}));

  // The second query fails: not checked, whatever the change did.
  FakeShell unreadable;
  // One answer for each query of the toggle: false makes the host enable, and the missing second
  // answer is shown as unchecked, although the registration is now on.
  unreadable.registration.scriptedQueries = {false, std::nullopt};
  DesktopHost(unreadable, false).onTrayMenu("autostart");
  EXPECT_TRUE(unreadable.registration.enabled);
  EXPECT_EQ(unreadable.log, (Log{"checked autostart 0"}));
}

TEST(DesktopHost, AFailedQueryLeadsOneToggleToEnable) {
  FakeShell shell;
  shell.registration.enabled = true; // what is really there cannot be read first
  shell.registration.scriptedQueries = {std::nullopt};
  DesktopHost(shell, false).onTrayMenu("autostart");
  // A query without an answer counts as off, so the host enables what was already enabled instead
  // of disabling it. The one scripted answer is then used up, and the second query reads the real
  // state, which gives the mark 1.
  EXPECT_EQ(shell.registration.calls, (Log{"query", "enable", "query"}));
  EXPECT_EQ(shell.log, (Log{"checked autostart 1"}));
}

TEST(DesktopHost, OnlyAReleasedPrimaryClickShowsTheWindow) {
  using E = TrayIconEvent;
  struct Case {
    E::Type type;
    E::Button button;
    E::State state;
    bool shows;
  } cases[] = {
      {E::Type::Click, E::Button::Primary, E::State::Released, true},
      {E::Type::Click, E::Button::Primary, E::State::Pressed, false}, // a press without release
      {E::Type::Click, E::Button::Secondary, E::State::Released, false},
      {E::Type::Click, E::Button::Secondary, E::State::Pressed, false},
      {E::Type::Click, E::Button::Middle, E::State::Released, false},
      {E::Type::DoubleClick, E::Button::Primary, E::State::Released, false},
      {E::Type::Enter, E::Button::Primary, E::State::Released, false},
      {E::Type::Move, E::Button::Primary, E::State::Released, false},
      {E::Type::Leave, E::Button::Primary, E::State::Released, false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    // The braces fill the event in the order type, button, state. Each row uses a new shell, so
    // its log holds only what that one event caused.
    DesktopHost(shell, false).onTrayIcon({c.type, c.button, c.state});
    const Log shown = {"show main", "unminimize main", "focus main"};
    EXPECT_EQ(shell.log, c.shows ? shown : Log())
        << static_cast<int>(c.type) << " " << static_cast<int>(c.button) << " "
        << static_cast<int>(c.state);
  }
}

TEST(DesktopHost, ShowMainWindowAsksInOrderAndGoesOnAfterAFailure) {
  FakeShell shell;
  // Failed requests are logged too, so the log shows that the host went on to the focus request
  // after two failures.
  shell.failingRequests = {"show", "unminimize"};
  show_main_window(shell);
  EXPECT_EQ(shell.log, (Log{"show main", "unminimize main", "focus main"}));

  FakeShell windowless;
  windowless.windowExists = false;
  show_main_window(windowless);
  EXPECT_TRUE(windowless.log.empty());
}

TEST(DesktopHost, ACloseRequestHidesIntoTheTrayOrMinimisesWithoutOne) {
  FakeShell withTray;
  DesktopHost(withTray, false).onWindowEvent("main", WindowEvent::CloseRequested);
  EXPECT_EQ(withTray.log, (Log{"hide main"}));

  FakeShell withoutTray;
  // The fake now reports no tray, so the host minimises: a hidden window would have no icon to
  // bring it back.
  withoutTray.tray = false;
  DesktopHost(withoutTray, false).onWindowEvent("main", WindowEvent::CloseRequested);
  EXPECT_EQ(withoutTray.log, (Log{"minimize main"}));
}

TEST(DesktopHost, MenuItemsAndASecondLaunch) {
  FakeShell shell;
  DesktopHost host(shell, false);
  // The handlers hold a pointer to host, so host has to outlive them.
  auto handlers = host.handlers();
  handlers.trayMenu("open");
  EXPECT_EQ(shell.log, (Log{"show main", "unminimize main", "focus main"}));
  shell.log.clear();
  handlers.trayMenu("settings"); // not an item of this menu
  EXPECT_TRUE(shell.log.empty());
  handlers.launchedAgain();
  EXPECT_EQ(shell.log, (Log{"show main", "unminimize main", "focus main"}));
  shell.log.clear();
  // No confirmation is set here, so the quit reaches the shell directly, without a posted step to
  // run.
  handlers.trayMenu("quit");
  EXPECT_EQ(shell.log, (Log{"quit 0"}));
}

TEST(DesktopHost, QuitWaitsForTheConfirmationAndQuitsOnlyOnYes) {
  FakeShell shell;
  DesktopHost host(shell, false);
  // Keeping the answers here keeps the question open; if the last copy were destroyed unanswered,
  // that would count as yes.
  std::vector<std::function<void(bool)>> asked;
  host.setQuitConfirmation([&](std::function<void(bool)> answer) { asked.push_back(answer); });

  host.onTrayMenu("quit");
  ASSERT_EQ(asked.size(), 1u);
  host.onTrayMenu("quit"); // while the question is open
  EXPECT_EQ(asked.size(), 1u) << "asked twice";
  EXPECT_FALSE(shell.quitCode);

  asked[0](false); // "Keep editing"
  // The host clears its asking flag in the posted step, so without this call the next "quit" would
  // be ignored.
  shell.runPosted();
  EXPECT_FALSE(shell.quitCode);
  // Destroys the first answer. Its destructor would say yes, but it was already used, so no quit
  // follows.
  asked.clear();

  host.onTrayMenu("quit"); // a new question once the last was answered
  ASSERT_EQ(asked.size(), 1u);
  asked[0](true);
  EXPECT_FALSE(shell.quitCode) << "the answer is handled on the shell's thread";
  shell.runPosted();
  EXPECT_EQ(shell.quitCode, 0);
  asked[0](false); // a late second answer changes nothing
  shell.runPosted();
  EXPECT_EQ(shell.log, (Log{"quit 0"}));
}

TEST(DesktopHost, AConfirmationThatCanNoLongerAnswerLetsTheQuitGoAhead) {
  // The interface stopped: its pending question is dropped without an answer.
  FakeShell shell;
  DesktopHost host(shell, false);
  // The answer is taken and ignored, so its last copy is gone by the time onTrayMenu returns. Its
  // destructor then says yes, which posts the quit that runPosted carries out.
  host.setQuitConfirmation([](std::function<void(bool)>) {});
  host.onTrayMenu("quit");
  shell.runPosted();
  EXPECT_EQ(shell.quitCode, 0);
}

} // namespace
} // namespace vx::platform
