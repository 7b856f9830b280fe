/*
 * Runs DesktopView against a fake shell and a loop on a virtual clock, with both threads played by
 * the test itself. A page message enters through the client the view registered with the shell,
 * waits on the loop and reaches the receiver once the loop is turned. An effect goes the other
 * way: the view posts work to the shell, and the reply comes when the posted work is run. Nothing
 * crosses either queue by itself, so a check made before the right queue is turned sees the old
 * state. Two tests put a real ui::App behind the view instead of the fixture's receiver.
 */
#include "host/platform/desktop_view.h"
#include "host/platform/fake_shell_test_support.h"
#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"
#include "ui/runtime/screen.h"

#include <gtest/gtest.h>

namespace vx::platform {
namespace {

using nlohmann::json;
using testing::FakeShell;

// A desktop view over a fake shell, on a loop the test turns.
struct Fixture {
  // Declared in order of dependence: the loop uses the clock, the view uses the loop and the
  // shell. Members are destroyed in reverse, so the view detaches while both still exist.
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  FakeShell shell;
  std::unique_ptr<DesktopView> view = std::make_unique<DesktopView>(loop, shell);
  std::vector<std::string> received;

  Fixture() {
    // The receiver captures this, so a fixture has to stay where it was built.
    view->setReceiver([this](std::string m) { received.push_back(std::move(m)); });
  }

  // The page posts a message through the web view's handler; answers whether it was admitted.
  bool pagePosts(const std::string& text) {
    // The answer is known at once, but delivery is a task on the loop; without the next line the
    // received list would still be empty.
    bool admitted = shell.client->pageMessage(text);
    loop.runUntilIdle();
    return admitted;
  }

  // The interface asks for an effect; answers what the view replied (null: nothing yet).
  json effect(const json& e, bool* handled = nullptr) {
    // Shared with the callback rather than captured by reference, because a reply the shell holds
    // back can come after this function has returned.
    auto reply = std::make_shared<json>();
    bool h = view->handleEffect(e, [reply](json r) { *reply = std::move(r); });
    if (handled) *handled = h;
    // Refused links and undecodable files are answered inside handleEffect; the other replies come
    // only when the shell's queue is run here.
    shell.runPosted();
    return *reply;
  }
};

TEST(DesktopView, ThePageCanOnlySendViewMessages) {
  struct Case {
    std::string text;
    bool admitted;
  } cases[] = {
      {R"({"t":"hello","path":"/","width":1280,"height":800,"front":true})", true},
      {R"({"t":"event","n":1,"h":"h3","type":"click"})", true},
      {R"({"t":"ack","seq":1})", true},
      {R"({"t":"effectResult","id":2,"ok":true,"value":null})", true},
      {R"({"t":"file","transfer":"f1","seq":0,"last":true,"data":""})", true},
      {R"({"t":"print_escpos","host":"127.0.0.1","port":9100,"bytes":[27,64]})", false},
      {R"({"t":"invoke","cmd":"print_escpos","args":{"host":"127.0.0.1","port":9100}})", false},
      {R"({"cmd":"discover_printers","args":{"scanLan":true}})", false},
      {R"({"t":"reload"})", false}, // interface → page only
      {R"({"t":7})", false},
      {R"("print_escpos")", false},
      {R"([{"t":"hello"}])", false},
      {"not json", false},
      {"{\"t\":\"error\",\"message\":\"" + std::string(3 * 1024 * 1024, 'x') + "\"}", false},
  };
  // A fresh fixture for each case keeps the count of received messages to that one message. The
  // last case is well-formed JSON around 3 * 1024 * 1024 = 3145728 letters, and it is still
  // expected to be turned away.
  for (const auto& c : cases) {
    Fixture f;
    EXPECT_EQ(f.pagePosts(c.text), c.admitted) << c.text.substr(0, 80);
    EXPECT_EQ(f.received.size(), c.admitted ? 1u : 0u) << c.text.substr(0, 80);
  }
}

// Even a view message that names a host command reaches only the interface's event handling,
// which never calls the host's commands on the page's behalf.
TEST(DesktopView, NoPageMessageReachesTheHostCommands) {
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  FakeShell shell;
  ui::Context context;
  int commands = 0;
  // Counts calls and answers with success, so a command that got through would show up as a number
  // and not as an error.
  context.get<ui::HostCommands>().setDispatcher([&](const std::string&, const json&) {
    ++commands;
    return ui::HostAnswer{true, nullptr, ""};
  });
  ui::RouteTable routes;
  routes.add("index", [](const ui::RouteMatch&) {
    struct Home final : ui::Screen {
      html::Node render() override { return html::p("Home"); }
    };
    return std::make_unique<Home>();
  });
  DesktopView view(loop, shell);
  ui::App app(loop, view, routes);
  // A mix on purpose: hello, event and effectResult are types the view admits, while print_escpos
  // and invoke are stopped at admission. Both the filter and the interface behind it are
  // exercised.
  const char* messages[] = {
      R"({"t":"hello","path":"/","width":1280,"height":800,"front":true})",
      R"({"t":"print_escpos","host":"127.0.0.1","port":9100,"bytes":[27,64]})",
      R"({"t":"invoke","cmd":"print_escpos","args":{"host":"127.0.0.1","port":9100,"bytes":[1]}})",
      R"({"t":"event","n":1,"h":"print_escpos","type":"click"})",
      R"({"t":"effectResult","id":1,"ok":true,"value":"discover_printers"})",
  };
  for (const char* m : messages)
    shell.client->pageMessage(m);
  loop.runUntilIdle();
  loop.runUntilIdle();
  // Zero calls would also be the result if nothing had been delivered; the check after it shows
  // that the interface was running and handling messages.
  EXPECT_EQ(commands, 0);
  EXPECT_FALSE(shell.toPage.empty()); // the hello was answered with a render
}

// The window's page takes the same road as a browser's: a message whose fields do not fit is
// dropped by the interface, which answers the next one.
TEST(DesktopView, AMalformedPageMessageLeavesTheInterfaceAnswering) {
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  FakeShell shell;
  ui::Context context;
  ui::RouteTable routes;
  routes.add("index", [](const ui::RouteMatch&) {
    struct Home final : ui::Screen {
      html::Node render() override { return html::p("Home"); }
    };
    return std::make_unique<Home>();
  });
  DesktopView view(loop, shell);
  ui::App app(loop, view, routes);
  // The types are admitted ones and only a field has the wrong kind, such as text for a width, so
  // admission passes them on.
  for (const char* m : {R"({"t":"size","width":"x"})", R"({"t":"hello","path":5})",
                        R"({"t":"ack","seq":"1"})", R"({"t":"visibility","front":"no"})"}) {
    EXPECT_TRUE(shell.client->pageMessage(m)) << m; // a view message: the interface judges it
  }
  loop.runUntilIdle();
  // No usable hello has arrived yet, so there is nothing to render for.
  EXPECT_TRUE(shell.toPage.empty());
  shell.client->pageMessage(R"({"t":"hello","path":"/","width":1280,"height":800})");
  loop.runUntilIdle();
  ASSERT_FALSE(shell.toPage.empty());
  EXPECT_NE(shell.toPage.back().find("Home"), std::string::npos);
  // The width comes from the good hello, which shows that the earlier "x" left nothing behind.
  EXPECT_EQ(app.page().state().width, 1280);
}

// The link starts without knowing the focus, so the first false counts as a change and is sent.
// The second equals the stored value and returns early, leaving one message.
TEST(DesktopView, TheWindowsFocusIsWhatThePageSeesAsFront) {
  Fixture f;
  f.shell.client->windowFront(false);
  f.shell.client->windowFront(false); // no change, no message
  f.loop.runUntilIdle();
  ASSERT_EQ(f.received.size(), 1u);
  EXPECT_EQ(json::parse(f.received[0]), (json{{"t", "visibility"}, {"front", false}}));
  // A page that loads while the window is in the back says it is in front; the host knows.
  ASSERT_TRUE(f.pagePosts(R"({"t":"hello","path":"/","front":true})"));
  // Index 1, because the visibility message is at 0. The page claimed true, and the link replaced
  // it with the stored false before passing the hello on.
  EXPECT_EQ(json::parse(f.received[1])["front"], false);
}

// A refused link is answered before anything is posted, so the shell's list stays empty. The
// application's own vendrix scheme is refused here too.
TEST(DesktopView, TheHostOpensOnlyLinksOfTheAllowedSchemes) {
  struct Case {
    std::string url;
    bool passed;
  } cases[] = {{"https://wa.me/254700000001", true}, {"mailto:orders@example.co.ke", true},
               {"tel:+254700000001", true},          {"whatsapp://send?phone=254700000001", true},
               {"javascript:alert(1)", false},       {"file:///etc/passwd", false},
               {"vendrix://app/orders", false}};
  for (const auto& c : cases) {
    Fixture f;
    json reply = f.effect({{"kind", "open"}, {"url", c.url}});
    EXPECT_EQ(f.shell.opened.size(), c.passed ? 1u : 0u) << c.url;
    EXPECT_EQ(reply["ok"], c.passed) << c.url;
    if (!c.passed) {
      EXPECT_EQ(reply["value"], "refused") << c.url;
    }
  }
  Fixture failing;
  // An allowed link that the shell fails to open also gives ok false, but with a null value
  // instead of "refused".
  failing.shell.opens = false;
  EXPECT_EQ(failing.effect({{"kind", "open"}, {"url", "https://example.com"}})["ok"], false);
}

// Cancelling is a choice of the user and not an error, so it reports ok true with the value
// "cancelled"; only Failed turns ok to false.
TEST(DesktopView, SavingReportsWhatTheChooserAndTheDiskDid) {
  struct Case {
    SaveOutcome outcome;
    bool ok;
    std::string value;
  } cases[] = {{SaveOutcome::Saved, true, "saved"},
               {SaveOutcome::Cancelled, true, "cancelled"},
               {SaveOutcome::Failed, false, "failed"}};
  for (const auto& c : cases) {
    Fixture f;
    f.shell.saveOutcome = c.outcome;
    json reply = f.effect({{"kind", "save"},
                           {"name", "orders.csv"},
                           {"mime", "text/csv"},
                           {"base64", "b3JkZXIsdG90YWwK"}});
    EXPECT_EQ(reply, (json{{"ok", c.ok}, {"value", c.value}}));
    ASSERT_EQ(f.shell.savedBytes.size(), 1u);
    // The 16 base64 characters decode to 12 bytes: the shell receives the file's content, not its
    // encoding.
    EXPECT_EQ(f.shell.savedBytes[0], "order,total\n");
    EXPECT_EQ(f.shell.savedNames[0], "orders.csv");
  }
  Fixture garbled;
  // Text that does not decode is answered with "failed" before the shell is asked, so no save is
  // recorded.
  EXPECT_EQ(garbled.effect({{"kind", "save"}, {"name", "x"}, {"base64", "!!!"}})["value"],
            "failed");
  EXPECT_TRUE(garbled.shell.savedBytes.empty());
}

// Without a server the two permission questions still succeed and carry "denied" as their value,
// while notify itself gives ok false and never reaches showNotification.
TEST(DesktopView, NotificationsArePermittedExactlyWhenTheDesktopCanShowThem) {
  for (bool server : {true, false}) {
    Fixture f;
    f.shell.notificationServer = server;
    EXPECT_EQ(f.effect({{"kind", "notifyPermission"}})["value"], server ? "granted" : "denied");
    EXPECT_EQ(f.effect({{"kind", "notifyRequest"}})["value"], server ? "granted" : "denied");
    json shown = f.effect({{"kind", "notify"}, {"title", "Offline sales synced"}, {"body", ""}});
    EXPECT_EQ(shown["ok"], server);
    EXPECT_EQ(f.shell.notifications.size(), server ? 1u : 0u);
  }
  Fixture failing;
  // The server is there but showing fails, so the false comes from showNotification and not from
  // the availability check.
  failing.shell.notificationShows = false;
  EXPECT_EQ(failing.effect({{"kind", "notify"}, {"title", "t"}, {"body", "b"}})["ok"], false);
}

TEST(DesktopView, PrintingAndTheCameraGoThroughTheShell) {
  Fixture f;
  json printed = f.effect({{"kind", "print"}, {"html", "<p>Receipt</p>"}, {"paper", "80mm"}});
  EXPECT_EQ(printed["ok"], true);
  ASSERT_EQ(f.shell.printed.size(), 1u);
  EXPECT_EQ(f.shell.printed[0].second, "80mm");

  // The page runs the camera; the shell only learns whether it may.
  bool handled = true;
  // False means the page must still carry out the effect itself. The permission is posted to the
  // shell all the same, and no reply is made from here.
  f.effect({{"kind", "camera"}, {"on", true}}, &handled);
  EXPECT_FALSE(handled);
  f.effect({{"kind", "camera"}, {"on", false}}, &handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(f.shell.cameraAllowed, (std::vector<bool>{true, false}));

  // Effects of the page itself are left to it.
  EXPECT_FALSE(f.view->handleEffect({{"kind", "focus"}, {"selector", "#name"}}, nullptr));
  EXPECT_FALSE(f.view->handleEffect({{"kind", "sound"}, {"name", "beep.mp3"}}, nullptr));
}

// The save is left open, the view is destroyed, and only then does the dialog answer. The shell
// still holds the link, which the view's destructor has detached, so the late answer finds no loop
// and is dropped.
TEST(DesktopView, AnswersAfterTheViewIsGoneAreDropped) {
  Fixture f;
  f.shell.saveOutcome = std::nullopt; // the dialog stays open
  bool answered = false;
  f.view->handleEffect({{"kind", "save"}, {"name", "x"}, {"base64", ""}},
                       [&](json) { answered = true; });
  f.shell.runPosted();
  ASSERT_TRUE(f.shell.heldSave);
  auto client = f.shell.client;
  f.view.reset();
  f.shell.heldSave(SaveOutcome::Saved);
  EXPECT_FALSE(answered);
  // The detached link refuses even a message of an admitted type, so the caller learns that it
  // went nowhere.
  EXPECT_FALSE(client->pageMessage(R"({"t":"ack","seq":1})"));
  f.loop.runUntilIdle();
  EXPECT_TRUE(f.received.empty());
}

} // namespace
} // namespace vx::platform
