// The real `vendrix` window under a private X server and session bus.
#include "testing/desktop/desktop_fixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::testing::desktop {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Starts on a path that has no page, so the 404 view supplies known text, dark digits and a green
// button to look for. The checks go from the page's markup to the X window's properties and then
// to the pixels on the screen.
TEST_F(DesktopTest, TheWindowShowsTheInterface) {
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/no-such-page"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(shows(*app, "#app h1", "404")) << app->output();

  unsigned long window = mainWindow(*app);
  ASSERT_NE(window, 0u) << app->output();
  EXPECT_TRUE(windows_->viewable(window));
  int width = 0, height = 0;
  ASSERT_TRUE(windows_->size(window, width, height));
  // The window is as large as the fixture's default screen, 1280 by 800, so the pixel counts below
  // can treat the screenshot as the page.
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);
  // The page's title stays in the page; the window's own title is empty, and its class is what
  // a taskbar shows (and finds the launcher entry and icon by).
  EXPECT_EQ(windows_->title(window).value_or("(none)"), "");
  EXPECT_EQ(windows_->windowClass(window),
            (std::optional<std::pair<std::string, std::string>>({"vendrix", "Vendrix"})));
  bool has32 = false;
  EXPECT_GE(windows_->iconCount(window, 32, has32), 3);
  EXPECT_TRUE(has32);

  // What a person sees: the big dark "404" in the middle of a light page, and the green
  // button. The page is painted a little after its markup is in place, so look until it shows.
  // (The last screenshot stays in the test's working directory.)
  struct Seen {
    // Kept outside the lambda, so the failure message and the checks after the wait use the counts
    // of the last screenshot.
    int dark = 0, green = 0, light = 0, darkLeft = 0, darkRight = 0;
  } seen;
  auto look = [&] {
    auto shot = takeScreenshot(x_->display(), "TheWindowShowsTheInterface.png");
    // A screenshot that could not be taken, or one of another width, is just another reason to
    // look again.
    if (!shot || shot->width != 1280) return false;
    // Starts afresh for every look, or the counts of retries would add up. darkLeft begins at the
    // right edge and darkRight at 0, so the first dark pixel sets both.
    seen = Seen{0, 0, 0, shot->width, 0};
    for (int y = 0; y < shot->height; ++y) {
      for (int x = 0; x < shot->width; ++x) {
        int r = shot->at(x, y, 0), g = shot->at(x, y, 1), b = shot->at(x, y, 2);
        if (r < 60 && g < 60 && b < 60) {
          ++seen.dark;
          seen.darkLeft = std::min(seen.darkLeft, x);
          seen.darkRight = std::max(seen.darkRight, x);
        }
        // Each channel may be up to 11 away from the button's colour, so red passes from 113 to
        // 135 around 0x7c (124).
        if (std::abs(r - 0x7c) < 12 && std::abs(g - 0xc6) < 12 && std::abs(b - 0x44) < 12)
          ++seen.green;
        if (r > 225 && g > 225 && b > 225) ++seen.light;
      }
    }
    return seen.dark > 800 && seen.green > 800;
  };
  EXPECT_TRUE(waitUntil(look)) << "dark " << seen.dark << ", green " << seen.green;
  // More than half of the 1,024,000 pixels must be nearly white, which a dark or unpainted page
  // would miss.
  EXPECT_GT(seen.light, 1280 * 800 / 2);
  // The middle between the outermost dark pixels must lie from 580 to 700. Stray dark pixels near
  // one edge would pull it away and fail the check.
  EXPECT_NEAR((seen.darkLeft + seen.darkRight) / 2, 1280 / 2, 60);

  // SIGTERM stops it in order, like "Quit Vendrix".
  ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
  // An exit status of 0 means the process handled the signal and returned by itself. Death by
  // SIGTERM would read 143 here, and a process still running would give an empty value.
  EXPECT_EQ(app->waitExit(), 0) << app->output();
}

class SmallScreen : public DesktopTest {
protected:
  // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, which
  // starts Xvfb with this value.
  SmallScreen() { screen_ = "1366x768x24"; }
};

TEST_F(SmallScreen, TheFirstWindowFitsAScreenSmallerThanItsDefaultSize) {
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/no-such-page"}});
  ASSERT_TRUE(started(*app));
  unsigned long window = mainWindow(*app);
  ASSERT_NE(window, 0u) << app->output();
  int width = 0, height = 0;
  ASSERT_TRUE(windows_->size(window, width, height));
  // 1280 × 800 does not fit 768 rows: the height is the screen's less a margin.
  EXPECT_EQ(width, 1280);
  // Only the height gives way, to 720; the width of 1280 fits within 1366 and stays.
  EXPECT_EQ(height, 768 - 48);
  EXPECT_EQ(windows_->windowClass(window),
            (std::optional<std::pair<std::string, std::string>>({"vendrix", "Vendrix"})));
  bool has32 = false;
  EXPECT_GE(windows_->iconCount(window, 32, has32), 3);
  ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
  EXPECT_EQ(app->waitExit(), 0) << app->output();
}

TEST_F(DesktopTest, ClosingHidesIntoTheTrayAndATrayClickBringsTheSamePageBack) {
  // Declared before the application, so a tray is there when it starts, and destroyed after it,
  // since locals go in reverse order.
  FakeTrayHost tray;
  ASSERT_TRUE(tray.ready());
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/__dev/typing"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(trayShown(*app)) << app->output();
  // Text typed here reaches the echo element only through the input event and a new rendering, so
  // the next check proves the whole round trip.
  ASSERT_TRUE(type(*app, "#name", "Wanjiru"));
  ASSERT_TRUE(shows(*app, "[data-testid=echo]", "Typed: Wanjiru"));
  ASSERT_TRUE(app->probe().eval("window.__sameDocument = 42; return true;"));
  unsigned long window = mainWindow(*app);
  ASSERT_NE(window, 0u);

  ASSERT_TRUE(windows_->requestClose(window));
  // The request returns before the application has acted on it, so the window's state is polled.
  // The process must outlive the close.
  EXPECT_TRUE(waitUntil([&] { return !windows_->viewable(window); })) << app->output();
  EXPECT_TRUE(app->running());

  // The tray item as the desktop sees it.
  auto properties = tray.itemProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ((*properties)["tooltip"], "Vendrix - offline sync active");
  EXPECT_EQ((*properties)["Id"], "main-tray");
  EXPECT_EQ((*properties)["ItemIsMenu"], false);
  EXPECT_GE((*properties)["icons"].get<int>(), 1);

  // The menu gesture does not bring the window back; the primary click does, with the page
  // that was there (not a reload: the document's own variable is still set).
  ASSERT_TRUE(tray.contextMenu());
  // Waits for an answer from the process after the menu gesture, before the window is checked for
  // still being hidden.
  ASSERT_TRUE(app->probe().call("window"));
  EXPECT_FALSE(windows_->viewable(window));
  ASSERT_TRUE(tray.activate());
  EXPECT_TRUE(waitUntil([&] { return windows_->viewable(window); })) << app->output();
  // No answer becomes a JSON null, which is not 42, so a timeout fails the check too.
  EXPECT_EQ(app->probe().eval("return window.__sameDocument;").value_or(json()), 42);
  EXPECT_TRUE(shows(*app, "[data-testid=echo]", "Typed: Wanjiru"));

  // "Quit Vendrix" ends the process in order, with status 0.
  auto menu = tray.menu();
  ASSERT_TRUE(menu);
  // The id is looked up by label in the menu as it is served now. If the label is not found, -1
  // stops the test before any click is sent.
  int quitId = -1;
  for (const auto& entry : *menu)
    if (entry["label"] == "Quit Vendrix") quitId = entry["id"];
  ASSERT_NE(quitId, -1);
  ASSERT_TRUE(tray.clickMenuEntry(quitId));
  EXPECT_EQ(app->waitExit(), 0) << app->output();
}

TEST_F(DesktopTest, TheTrayMenuAndStartAtLoginFollowTheRegistration) {
  FakeTrayHost tray;
  ASSERT_TRUE(tray.ready());
  auto app = launch();
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(trayShown(*app)) << app->output();

  auto menu = tray.menu();
  ASSERT_TRUE(menu);
  // Fatal on purpose: the lines below index the entries by position.
  ASSERT_EQ(menu->size(), 5u) << menu->dump();
  EXPECT_EQ((*menu)[0]["label"], "Open Vendrix");
  EXPECT_EQ((*menu)[1]["type"], "separator");
  EXPECT_EQ((*menu)[2]["label"], "Start with Windows");
  EXPECT_EQ((*menu)[2]["toggleType"], "checkmark");
  EXPECT_EQ((*menu)[2]["toggleState"], 0);
  EXPECT_EQ((*menu)[3]["type"], "separator");
  EXPECT_EQ((*menu)[4]["label"], "Quit Vendrix");
  // The same id serves both clicks below, so the entry has to keep it when its check mark changes.
  const int autostartId = (*menu)[2]["id"];

  // Fetches the menu anew on each call. The -1 for a missing answer matches neither state, so the
  // waits below simply go on.
  auto checkState = [&] {
    auto now = tray.menu();
    return now ? (*now)[2]["toggleState"].get<int>() : -1;
  };
  ASSERT_TRUE(tray.clickMenuEntry(autostartId));
  // The file is read only after the menu shows the new state, so the entry must be on disk by the
  // time the check mark appears.
  ASSERT_TRUE(waitUntil([&] { return checkState() == 1; })) << app->output();
  std::ifstream entry(profile_.autostartEntry());
  std::stringstream text;
  text << entry.rdbuf();
  // The entry must hold the resolved path of the binary, in quotes, and nothing after --minimized
  // on that line.
  EXPECT_NE(
      text.str().find("Exec=\"" + fs::canonical(vendrixBinary()).string() + "\" --minimized\n"),
      std::string::npos)
      << text.str();

  ASSERT_TRUE(tray.clickMenuEntry(autostartId));
  ASSERT_TRUE(waitUntil([&] { return checkState() == 0; }));
  // Switching off must remove the file, not merely mark it as disabled.
  EXPECT_FALSE(fs::exists(profile_.autostartEntry()));
}

// No FakeTrayHost is created here, so the session bus offers no tray and closing must not hide the
// window.
TEST_F(DesktopTest, WithoutATrayClosingMinimisesAndTheWindowStaysReachable) {
  auto app = launch();
  ASSERT_TRUE(started(*app));
  unsigned long window = mainWindow(*app);
  ASSERT_NE(window, 0u);
  auto before = app->probe().call("window");
  ASSERT_TRUE(before);
  // The precondition of the test: with a tray the close would rightly hide the window and the
  // checks below would mean nothing.
  ASSERT_FALSE((*before)["tray"].get<bool>());

  ASSERT_TRUE(windows_->requestClose(window));
  // The close was handled (a later request is answered after it) and did not hide the window.
  // With no window manager here, the request to minimise has nobody to carry it out.
  ASSERT_TRUE(waitUntil([&] {
    auto now = app->probe().call("window", {}, 5s);
    return now && (*now)["visible"].get<bool>();
  }));
  EXPECT_TRUE(windows_->viewable(window));
  EXPECT_TRUE(app->running());
}

TEST_F(DesktopTest, AMinimizedStartShowsNoWindowAfterSetup) {
  FakeTrayHost tray;
  ASSERT_TRUE(tray.ready());
  auto app = launch({"--minimized"});
  ASSERT_TRUE(started(*app));
  auto state = app->probe().call("window");
  ASSERT_TRUE(state);
  EXPECT_FALSE((*state)["visible"].get<bool>());
  // Asks once instead of using mainWindow(), which would spend the full deadline waiting for a
  // window that need not exist. Zero is a valid answer here.
  unsigned long window = windows_->mainWindowOf(app->pid());
  if (window) {
    EXPECT_TRUE(waitUntil([&] { return !windows_->viewable(window); }));
  }
  ASSERT_TRUE(trayShown(*app));
  auto properties = tray.itemProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ((*properties)["tooltip"], "Vendrix - offline sync active");
  // Looked at again once the tray is up, so a window that appears late in the start is caught as
  // well.
  if (window) {
    EXPECT_FALSE(windows_->viewable(window));
  }
}

// Both launches use the same profile, display and session bus, which is what lets the second one
// find the first.
TEST_F(DesktopTest, ASecondLaunchEndsAtOnceAndTheFirstShowsItsWindow) {
  auto first = launch({"--minimized"});
  ASSERT_TRUE(started(*first));
  auto hidden = first->probe().call("window");
  ASSERT_TRUE(hidden);
  // The first window must be hidden now, or its being visible later would not prove that the
  // second launch raised it.
  ASSERT_FALSE((*hidden)["visible"].get<bool>());

  auto second = launch();
  EXPECT_EQ(second->waitExit(), 0) << second->output();
  EXPECT_FALSE(second->probe().waitEvent("setup", 1ms)); // it never set anything up
  // The second process may be gone before the first has acted on its request, so the state is
  // polled.
  EXPECT_TRUE(waitUntil([&] {
    auto now = first->probe().call("window", {}, 5s);
    return now && (*now)["visible"].get<bool>();
  })) << first->output();
  unsigned long window = mainWindow(*first);
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(waitUntil([&] { return windows_->viewable(window); }));
}

TEST_F(DesktopTest, ADownloadIsWrittenWhereChosenAndACancelIsReported) {
  auto app = launch();
  ASSERT_TRUE(started(*app));
  fs::path chosen = profile_.root() / "out" / "orders export.csv";
  // One answer for each of the three saves below, in order: a path to write, null for a dialog
  // that was cancelled, and a path whose directory does not exist.
  json answers = json::array({chosen.string(), nullptr, "/nonexistent-dir/x.csv"});
  ASSERT_TRUE(app->probe().call("chooser", {{"answers", answers}}));

  const std::string bytes = "order,total\nOFF-A1B2C3,1234.50\n";
  // The suggested name points one directory up on purpose. The file must land at the chosen path,
  // whatever name the page proposed.
  auto save = [&] {
    return app->probe().call(
        "effect",
        {{"kind", "save"}, {"name", "../orders.csv"}, {"mime", "text/csv"}, {"text", bytes}});
  };
  auto saved = save();
  ASSERT_TRUE(saved) << app->output();
  EXPECT_EQ((*saved)["value"], "saved") << app->output();
  std::ifstream in(chosen, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  // Compared byte for byte, with the file opened as binary, so a changed line ending or a lost
  // last newline would show.
  EXPECT_EQ(written.str(), bytes);

  auto cancelled = save();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ((*cancelled)["value"], "cancelled");

  // The third answer cannot be opened for writing, and that must be told apart from a cancel.
  auto failed = save();
  ASSERT_TRUE(failed);
  EXPECT_EQ((*failed)["value"], "failed");
}

TEST_F(DesktopTest, WhenThePageProcessDiesTheInterfaceRendersItsStateAgain) {
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/__dev/typing"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(type(*app, "#name", "Achieng"));
  ASSERT_TRUE(shows(*app, "[data-testid=echo]", "Typed: Achieng"));
  ASSERT_TRUE(app->probe().eval("window.__sameDocument = 1; return true;"));

  pid_t web = app->webProcess();
  // Guards the kill below: webProcess() gives 0 when it finds nothing, and kill with 0 would
  // signal the test's own process group.
  ASSERT_GT(web, 0);
  ASSERT_EQ(::kill(web, SIGKILL), 0);
  ASSERT_TRUE(app->probe().waitEvent("pageRestarting")) << app->output();
  // started() has already taken the first "loaded" event, so this one can only come from the page
  // that was loaded again.
  ASSERT_TRUE(app->probe().waitEvent("loaded")) << app->output();

  // A new document (its variable is gone), showing what the interface kept.
  EXPECT_TRUE(shows(*app, "[data-testid=echo]", "Typed: Achieng")) << app->output();
  EXPECT_EQ(app->probe().eval("return document.querySelector('#name').value;").value_or(json()),
            "Achieng");
  // The script turns an undefined variable into null. The fallback is 1 and not the usual null, so
  // that a missing answer cannot pass for a new document.
  EXPECT_EQ(app->probe().eval("return window.__sameDocument ?? null;").value_or(json(1)), nullptr);
  auto route = app->probe().call("route");
  ASSERT_TRUE(route);
  EXPECT_EQ((*route)["value"], "/__dev/typing");
  EXPECT_NE(app->webProcess(), web);
}

TEST_F(DesktopTest, ThePageCannotCallHostCommands) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The system completes connections into the backlog without an accept, so even a brief one would
  // be waiting when the test looks at the end.
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  // The address was bound with port 0, so the system chose a free port and getsockname reports
  // which.
  const int port = ntohs(address.sin_port);

  auto app = launch();
  ASSERT_TRUE(started(*app));
  json args = {{"host", "127.0.0.1"}, {"port", port}, {"bytes", {27, 64}}};
  // The same print request in several shapes: as an invoke envelope, as a message type, as a bare
  // command and as a plain string. The last entry asks for another command, a search for printers.
  const json attempts[] = {
      {{"t", "invoke"}, {"cmd", "print_escpos"}, {"args", args}},
      {{"t", "print_escpos"}, {"host", "127.0.0.1"}, {"port", port}, {"bytes", {27, 64}}},
      {{"cmd", "print_escpos"}, {"args", args}},
      json("print_escpos"),
      {{"t", "discover_printers"}, {"scanLan", true}},
  };
  for (const auto& attempt : attempts) {
    // Encoded twice: the inner dump makes the JSON text of the message, the outer one makes that
    // text a string literal for the script.
    std::string body = "return window.webkit.messageHandlers.vendrix.postMessage(" +
                       json(attempt.dump()).dump() +
                       ").then(() => 'accepted', (e) => 'refused: ' + e.message);";
    // The first "refused" is the script's own prefix and the second is the handler's message, so
    // an error of another kind does not match. The view message sent after the loop is accepted,
    // which shows that the handler itself works.
    EXPECT_EQ(app->probe().eval(body).value_or(json()), "refused: refused") << attempt.dump();
  }
  // A view message goes through the same handler.
  EXPECT_EQ(app->probe()
                .eval("return window.webkit.messageHandlers.vendrix.postMessage("
                      "JSON.stringify({t: 'pointer'})).then(() => 'accepted');")
                .value_or(json()),
            "accepted");
  // The interface has handled everything the page sent before this answer.
  ASSERT_TRUE(app->probe().call("route"));
  // The listener does not block, so with no connection waiting this returns -1 at once.
  int connection = ::accept(listener, nullptr, nullptr);
  EXPECT_LT(connection, 0) << "something connected to the printer port";
  if (connection >= 0) ::close(connection);
  ::close(listener);
}

TEST_F(DesktopTest, ThePageNeverLeavesTheApplication) {
  auto app = launch({}, {{"VENDRIX_TEST_START_PATH", "/__dev/typing"}});
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(shows(*app, "[data-testid=echo]", "Typed: "));
  // Addresses that are neither the application's nor openable outside (so nothing is launched).
  for (const char* target : {"file:///etc/hostname", "ftp://127.0.0.1/", "data:text/html,hi"}) {
    // Assigning location.href only starts a navigation, so the script still gets to return its
    // value.
    std::string go = std::string("location.href = ") + json(target).dump() + "; return true;";
    ASSERT_TRUE(app->probe().eval(go));
    // A refused window.open gives null. The fallback "opened" makes a missing answer fail instead
    // of looking like a refusal.
    EXPECT_EQ(app->probe()
                  .eval("return window.open(" + json(target).dump() + ");")
                  .value_or(json("opened")),
              nullptr);
  }
  // The refused navigations left the same document where it was.
  ASSERT_TRUE(app->probe().call("route"));
  EXPECT_EQ(app->probe().eval("return location.href;").value_or(json()),
            "vendrix://app/__dev/typing");
  EXPECT_TRUE(shows(*app, "[data-testid=echo]", "Typed: "));
}

TEST_F(DesktopTest, DocumentsPrintOnThePaperOfTheirKind) {
  auto app = launch();
  ASSERT_TRUE(started(*app));
  // The document asks for A4 itself: this WebKitGTK ignores @page, the host sets the paper.
  const std::string receipt =
      "<!doctype html><html><head><style>@page{size:A4;margin:30mm} html,body{margin:0}"
      "</style></head><body><div style=\"height:400px\">Receipt</div>"
      "<script>document.body.textContent='scripts ran'</script></body></html>";
  struct Case {
    std::string paper;
    double width, height; // points; 0: a roll's length, checked below
  } cases[] = {{"a4", 595, 842},
               {"letter", 612, 792},
               {"4x6", 288, 432},
               {"80mm", 227, 0},
               {"58mm", 164, 0}};
  int n = 0;
  for (const auto& c : cases) {
    fs::path pdf = profile_.root() / "out" / ("print-" + std::to_string(++n) + ".pdf");
    // Sent before each print with a new file name, so a case cannot be judged by the PDF of the
    // one before.
    ASSERT_TRUE(app->probe().call("printToPdf", {{"path", pdf.string()}})) << app->output();
    auto printed =
        app->probe().call("effect", {{"kind", "print"}, {"paper", c.paper}, {"html", receipt}});
    ASSERT_TRUE(printed) << app->output();
    EXPECT_EQ((*printed)["value"], true) << c.paper << "\n" << app->output();
    auto pages = pdfPageSizes(pdf);
    ASSERT_FALSE(pages.empty()) << c.paper;
    // The expected sizes are whole points, hence the tolerance: A4 is 210 mm wide, which is 595.28
    // pt, and an 80 mm roll is 226.77 pt.
    EXPECT_NEAR(pages[0].first, c.width, 1.5) << c.paper;
    if (c.height > 0) {
      EXPECT_NEAR(pages[0].second, c.height, 1.5) << c.paper;
    } else {
      // As long as the document (400 CSS px print as 320 pt, 113 mm) and a little feed, on
      // one page.
      EXPECT_EQ(pages.size(), 1u) << c.paper;
      // Points become millimetres at 72 points and 25.4 mm to the inch. The length must be from
      // 115 to 119 mm, about 4 mm more than the document.
      EXPECT_NEAR(pages[0].second / 72 * 25.4, 117, 2) << c.paper;
    }
  }
}

TEST_F(DesktopTest, TheCameraIsGrantedOnlyWhileTheScannerIsOpen) {
  // With mock capture devices the outcome depends on the permission and not on the machine having
  // a camera.
  auto app = launch({}, {{"VENDRIX_MOCK_CAPTURE_DEVICES", "1"}});
  ASSERT_TRUE(started(*app));
  // Gives "granted" or the name of the error. The tracks are stopped at once, so a later call does
  // not find a stream still running from this one.
  auto camera = [&](const char* constraints) {
    return app->probe()
        .eval(std::string("try { const s = await navigator.mediaDevices.getUserMedia(") +
              constraints +
              "); s.getTracks().forEach((t) => t.stop()); return 'granted'; }"
              " catch (e) { return e.name; }")
        .value_or(json());
  };
  EXPECT_EQ(camera("{video: true}"), "NotAllowedError");
  ASSERT_TRUE(app->probe().call("effect", {{"kind", "camera"}, {"on", true}}));
  EXPECT_EQ(camera("{video: true}"), "granted");
  // Opening the scanner allows video alone; the microphone stays refused while the camera is
  // granted.
  EXPECT_EQ(camera("{audio: true}"), "NotAllowedError");
  ASSERT_TRUE(app->probe().call("effect", {{"kind", "camera"}, {"on", false}}));
  // The grant ends with the scanner: the same request that succeeded above is refused again, in
  // the same page.
  EXPECT_EQ(camera("{video: true}"), "NotAllowedError");
}

} // namespace
} // namespace vx::testing::desktop
