// The road of a cash sale in the real desktop window: the backend stand-in runs in this process,
// the receipt printer is a loopback listener of this test's, and the desktop's notification
// service is played on the test's bus. The owner signs in, points the till at the printer on the
// settings screen, sells a scanned product for cash online and then in offline mode; the receipts
// (drawer kick included) reach the printer, both sales reach the backend once, and going online
// again raises "Offline sales synced". Screenshots of the two success views stay in the test's
// working directory.
#include "sandbox/sandbox.h"
#include "testing/desktop/desktop_fixture.h"
#include "testing/desktop/fake_notifications.h"

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <httplib.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::testing::desktop {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kOwner = "njeri@kilimani-corner.example";
constexpr const char* kPassword = "Desktop-Road-Pass-1!";
constexpr const char* kSugar = "6161234000014"; // White Sugar 1kg, KES 185

// A network receipt printer on 127.0.0.1: every connection is one print job, complete when the
// sender closes it.
class LoopbackPrinter {
public:
  LoopbackPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
        ::listen(listener_, 4))
      return;
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackPrinter() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }

  int port() const { return port_; }
  std::vector<std::string> jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

private:
  // Waits in short polls so that the destructor is noticed.
  bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stopping_) {
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  void serve() {
    while (readable(listener_)) {
      int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      std::string job;
      char buffer[4096];
      while (readable(connection)) {
        ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0) break;
        job.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> jobs_;
};

bool kicksTheDrawer(const std::string& bytes) {
  return bytes.find("\x1b\x70") != std::string::npos;
}

class SaleRoadTest : public DesktopTest {
protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sandbox::SandboxOptions options;
    options.demoPassword = kPassword;
    options.passwordIterations = 1000; // cheap hashing under the sanitizers
    options.etimsDelayMs = 1000;
    options.log = [](const std::string&) {};
    shop_ = std::make_unique<sandbox::Sandbox>(std::move(options));
    ASSERT_TRUE(shop_->start()) << shop_->error();
    ASSERT_TRUE(notifications_.ready());
    ASSERT_GT(printer_.port(), 0);
  }

  std::unique_ptr<VendrixProcess> open(const std::string& path) {
    return launch({}, {{"VENDRIX_API_URL", shop_->url()}, {"VENDRIX_TEST_START_PATH", path}});
  }

  // The counter sales the backend holds, as its test controls list them.
  std::vector<json> counterSales() {
    httplib::Client client("127.0.0.1", shop_->port());
    auto answer = client.Get("/__sandbox/orders", {{"X-Sandbox-Control", shop_->controlToken()}});
    std::vector<json> out;
    if (!answer || answer->status != 200) return out;
    const json body = json::parse(answer->body, nullptr, false);
    if (!body.is_object()) return out;
    for (const auto& order : body.value("orders", json::array()))
      if (order.value("platform", "") == "pos-offline") out.push_back(order);
    return out;
  }

  std::size_t syncedNotifications() {
    std::size_t n = 0;
    for (const auto& shown : notifications_.shown())
      n += shown.title == "Offline sales synced";
    return n;
  }

  bool clickButtonStarting(VendrixProcess& app, const std::string& scope, const std::string& text) {
    return clickOnce(app, "[...document.querySelectorAll(" + json(scope + " button").dump() +
                              ")].find((b) => !b.disabled && b.textContent.trim().startsWith(" +
                              json(text).dump() + "))");
  }

  // A hardware scanner on the page's clock: the code 10 ms a key, closed with Enter, once the
  // till listens for scans. Once only, even when an answer is late and the question is asked
  // again.
  bool scan(VendrixProcess& app, const std::string& code) {
    const std::string token = json("scan-" + std::to_string(++scans_)).dump();
    const std::string body =
        "const done = (window.__testScans = window.__testScans || {}); if (done[" + token +
        "]) return true; if (!document.querySelector('[data-on-scan]')) return false; done[" +
        token +
        "] = true; let t = performance.now(); performance.now = () => t;"
        "try { for (const key of [..." +
        json(code).dump() +
        ", 'Enter']) { t += 10; document.body.dispatchEvent(new KeyboardEvent('keydown', "
        "{key, bubbles: true, cancelable: true})); } } finally { delete performance.now; }"
        "return true;";
    return waitUntil([&] {
      auto done = app.probe().eval(body, 5s);
      return done && done->is_boolean() && done->get<bool>();
    });
  }

  // Waits until the page's expression `condition` holds.
  bool holds(VendrixProcess& app, const std::string& condition) {
    return waitUntil([&] {
      auto value = app.probe().eval("return Boolean(" + condition + ");", 5s);
      return value && value->is_boolean() && value->get<bool>();
    });
  }

  // No toast over the till and nothing moving: what a screenshot should show.
  bool settled(VendrixProcess& app) {
    return holds(app, "!document.querySelector('[data-testid=scan-toast]') && "
                      "document.getAnimations().every((a) => a.playState !== 'running')");
  }

  // The X screen once the page has painted its settled state: no toast and nothing moving in
  // the markup, two animation frames later on the screen, where the green "New sale" button of
  // the success view shows.
  void screenshotOfTheSettledView(VendrixProcess& app, const fs::path& png) {
    EXPECT_TRUE(settled(app));
    EXPECT_TRUE(app.probe().eval("await new Promise((r) => requestAnimationFrame(() => "
                                 "requestAnimationFrame(r))); return true;"));
    int green = 0;
    auto seen = [&] {
      auto shot = takeScreenshot(x_->display(), png);
      if (!shot) return false;
      green = 0;
      for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
          green += std::abs(shot->at(x, y, 0) - 0x7c) < 16 &&
                   std::abs(shot->at(x, y, 1) - 0xc6) < 16 &&
                   std::abs(shot->at(x, y, 2) - 0x44) < 16;
        }
      }
      return green > 5000;
    };
    EXPECT_TRUE(waitUntil(seen)) << "green pixels: " << green;
    std::cout << "success view: " << png.string() << std::endl;
  }

  std::string successNumber(VendrixProcess& app) {
    auto text = app.probe().eval(
        "const m = document.querySelector('[role=dialog][aria-label=Charge]')?.innerText"
        ".match(/Sale (\\S+)/); return m ? m[1] : '';");
    return text && text->is_string() ? text->get<std::string>() : std::string();
  }

  // From the shell into the till, one scanned bag of sugar paid in cash, up to the success view
  // (screenshot kept as `shot`). Answers the sale's number as the view shows it.
  std::string sellSugarForCash(VendrixProcess& app, const std::string& shot) {
    if (!click(app, "[aria-label='Point of sale']")) return "no till button";
    if (!waitUntil([&] { return route(app) == "/pos"; })) return "the till did not open";
    if (!scan(app, kSugar)) return "the till did not listen for scans";
    if (!holds(app, "document.querySelector('[data-testid=cart-line]')?.innerText"
                    ".includes('White Sugar 1kg')"))
      return "the scan added nothing";
    if (!click(app, ".pos-charge:not(:disabled)")) return "no charge button";
    const std::string sheet = "[role=dialog][aria-label=Charge]";
    if (!clickButtonStarting(app, sheet + " [aria-label='Payment method']", "Cash"))
      return "no cash tender";
    if (!clickButtonStarting(app, sheet, "Exact")) return "no Exact chip";
    if (!clickButtonStarting(app, sheet, "Confirm cash · Ksh 185")) return "no confirm button";
    if (!showsText(app, "New sale")) return "no success view";
    std::string number = successNumber(app);
    screenshotOfTheSettledView(app, fs::current_path() / shot);
    return number;
  }

  bool newSaleThenLeaveTheTill(VendrixProcess& app) {
    return clickButton(app, "New sale") &&
           holds(app, "!document.querySelector('[role=dialog][aria-label=Charge]')") &&
           holds(app, "!document.querySelector('[data-testid=cart-line]')") &&
           clickButton(app, "Exit") && waitUntil([&] { return !route(app).starts_with("/pos"); });
  }

  std::string route(VendrixProcess& app) {
    auto answer = app.probe().call("route", {}, 5s);
    return answer && (*answer)["value"].is_string() ? (*answer)["value"].get<std::string>()
                                                    : "/pos";
  }

  bool offlineModeIs(VendrixProcess& app, bool on) {
    return holds(app, std::string("document.querySelector('[data-testid=offline-toggle]')"
                                  "?.getAttribute('aria-checked') === '") +
                          (on ? "true" : "false") + "'");
  }

  int scans_ = 0;
  std::unique_ptr<sandbox::Sandbox> shop_;
  FakeNotifications notifications_;
  LoopbackPrinter printer_;
};

TEST_F(SaleRoadTest, ACashSalePrintsWithItsDrawerKickAndReachesTheBackendOnlineAndOffline) {
  // Signing in; the session stays on the profile.
  {
    auto app = open("/");
    ASSERT_TRUE(started(*app));
    ASSERT_TRUE(type(*app, "#email", kOwner)) << app->output();
    ASSERT_TRUE(clickButton(*app, "Continue"));
    ASSERT_TRUE(type(*app, "#password", kPassword));
    ASSERT_TRUE(clickButton(*app, "Sign In"));
    ASSERT_TRUE(showsText(*app, "Choose a delivery method, then send your verification code."))
        << app->output();
    ASSERT_TRUE(clickButton(*app, "Send code"));
    ASSERT_TRUE(waitUntil([&] { return shop_->lastSignInCode(kOwner).has_value(); }));
    ASSERT_TRUE(type(*app, "#code-1", *shop_->lastSignInCode(kOwner)));
    ASSERT_TRUE(showsText(*app, "Kilimani Corner Store")) << app->output();
    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    ASSERT_EQ(app->waitExit(), 0) << app->output();
  }

  // Opened again at the printer settings (a start path is taken on a fresh start).
  auto app = open("/settings/printer");
  ASSERT_TRUE(started(*app));
  ASSERT_TRUE(showsText(*app, "Receipt printer")) << app->output();
  ASSERT_TRUE(click(*app, ".printer-disclosure"));
  ASSERT_TRUE(type(*app, "#printer-host", "127.0.0.1"));
  ASSERT_TRUE(type(*app, "#printer-port", std::to_string(printer_.port())));
  ASSERT_TRUE(click(*app, "input[aria-label='Silent printing']"));
  ASSERT_TRUE(
      click(*app, "input[aria-label='Auto-print receipt after every sale']:not(:disabled)"));
  ASSERT_TRUE(showsText(*app, "Network - 127.0.0.1"));
  ASSERT_TRUE(clickButton(*app, "Print test page"));
  ASSERT_TRUE(showsText(*app, "Test page sent. Check the printer.")) << app->output();
  ASSERT_TRUE(waitUntil([&] { return printer_.jobs().size() == 1; }));
  EXPECT_NE(printer_.jobs()[0].find("Vendrix POS test"), std::string::npos);
  EXPECT_FALSE(kicksTheDrawer(printer_.jobs()[0]));

  // Online: the receipt prints at once with the drawer kick; the sale goes through the queue.
  const std::string online = sellSugarForCash(*app, "SaleRoad-online-success.png");
  EXPECT_TRUE(std::regex_match(online, std::regex("OFF-[0-9A-Z]{6}|#[0-9]+"))) << online;
  ASSERT_TRUE(waitUntil([&] { return printer_.jobs().size() == 2; })) << app->output();
  EXPECT_TRUE(kicksTheDrawer(printer_.jobs()[1]));
  EXPECT_NE(printer_.jobs()[1].find("White Sugar 1kg"), std::string::npos);
  ASSERT_TRUE(waitUntil([&] { return counterSales().size() == 1; })) << app->output();
  const json first = counterSales()[0];
  EXPECT_EQ(first["payment"]["method"], "cash");
  EXPECT_EQ(first["total"], 185);
  ASSERT_TRUE(waitUntil([&] { return syncedNotifications() == 1; })) << app->output();
  ASSERT_TRUE(newSaleThenLeaveTheTill(*app)) << app->output();

  // Offline mode: the sale waits on the device with an "OFF-" number and still prints.
  ASSERT_TRUE(click(*app, "[data-testid=offline-toggle]"));
  ASSERT_TRUE(offlineModeIs(*app, true));
  const std::string offline = sellSugarForCash(*app, "SaleRoad-offline-success.png");
  EXPECT_TRUE(std::regex_match(offline, std::regex("OFF-[0-9A-Z]{6}"))) << offline;
  EXPECT_TRUE(showsText(*app, "Saved on this device - it will sync and get its KRA eTIMS receipt "
                              "when you're back online."));
  ASSERT_TRUE(waitUntil([&] { return printer_.jobs().size() == 3; })) << app->output();
  EXPECT_TRUE(kicksTheDrawer(printer_.jobs()[2]));
  ASSERT_TRUE(newSaleThenLeaveTheTill(*app)) << app->output();
  EXPECT_TRUE(shows(*app, "[data-testid=offline-badge]", "1"));
  EXPECT_EQ(counterSales().size(), 1u) << "nothing is sent while offline";

  // Online again: the queued sale arrives once, and the person is told.
  ASSERT_TRUE(click(*app, "[data-testid=offline-toggle]"));
  ASSERT_TRUE(offlineModeIs(*app, false));
  ASSERT_TRUE(waitUntil([&] { return counterSales().size() == 2; })) << app->output();
  ASSERT_TRUE(waitUntil([&] { return syncedNotifications() == 2; })) << app->output();
  auto shown = notifications_.shown();
  EXPECT_EQ(shown.back().body, "1 sale reached the server - its KRA receipt is being generated.");
  ASSERT_TRUE(waitUntil([&] {
    auto sales = counterSales();
    return std::all_of(sales.begin(), sales.end(),
                       [](const json& o) { return o.value("etims_sync_status", "") == "synced"; });
  }));
  auto sales = counterSales();
  ASSERT_EQ(sales.size(), 2u) << "nothing arrived twice";
  if (sales[0]["client_uuid"] != first["client_uuid"]) std::swap(sales[0], sales[1]);
  EXPECT_EQ(sales[0]["client_uuid"], first["client_uuid"]);
  EXPECT_NE(sales[1]["client_uuid"], first["client_uuid"]) << "two sales, each its own";
  EXPECT_EQ(sales[1]["offline_order_number"], offline);
  EXPECT_NE(sales[0]["etims_invoice_number"], sales[1]["etims_invoice_number"]);
  EXPECT_EQ(printer_.jobs().size(), 3u) << "nothing printed twice";
}

} // namespace
} // namespace vx::testing::desktop
