#pragma once

// The fixture of the desktop tests: a private X server (skipped with a message where Xvfb is
// missing), a profile of its own, and ways to launch `vendrix` and ask its page.
#include "testing/desktop/desktop_harness.h"
#include "testing/desktop/fake_tray_host.h"
#include "testing/desktop/x11_windows.h"

#include <gtest/gtest.h>

namespace vx::testing::desktop {

class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string whyNot;
    x_ = XServer::start(whyNot, screen_);
    if (!x_) GTEST_SKIP() << "no desktop tests: " << whyNot;
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "run under dbus-run-session, so that the bus is the test's own";
    windows_ = std::make_unique<X11Windows>(x_->display());
    ASSERT_TRUE(windows_->connected());
  }

  std::unique_ptr<VendrixProcess>
  launch(std::vector<std::string> args = {},
         std::vector<std::pair<std::string, std::string>> env = {}) {
    VendrixProcess::Options options;
    options.args = std::move(args);
    options.env = std::move(env);
    return std::make_unique<VendrixProcess>(profile_, x_->display(), std::move(options));
  }

  // Set up, the page loaded and rendered by the interface (the root's markup is in #app).
  ::testing::AssertionResult started(VendrixProcess& app) {
    if (!app.probe().waitEvent("setup")) return failure(app, "setup did not finish");
    if (!app.probe().waitEvent("loaded")) return failure(app, "the page did not load");
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult failure(VendrixProcess& app, const std::string& what) {
    return ::testing::AssertionFailure() << what << "\n--- vendrix said:\n" << app.output();
  }

  // Waits until the page shows `text` in the element.
  bool shows(VendrixProcess& app, const std::string& selector, const std::string& text) {
    std::string body = "const el = document.querySelector(" + nlohmann::json(selector).dump() +
                       "); return el ? el.textContent : null;";
    return waitUntil([&] {
      auto value = app.probe().eval(body, 5s);
      return value && value->is_string() && value->get<std::string>() == text;
    });
  }

  // Types as the page reports typing (the field's value and its input event), once the
  // interface has rendered the field.
  bool type(VendrixProcess& app, const std::string& selector, const std::string& text) {
    std::string body =
        "const el = document.querySelector(" + nlohmann::json(selector).dump() +
        "); if (!el) return false; el.focus(); el.value = " + nlohmann::json(text).dump() +
        "; el.dispatchEvent(new Event('input', {bubbles: true})); return true;";
    return waitUntil([&] {
      auto value = app.probe().eval(body, 5s);
      return value && value->is_boolean() && value->get<bool>();
    });
  }

  // Clicks the element as the page reports a click, once the interface has rendered it. Once
  // only, even when an answer is late and the question is asked again; and after the answer, which
  // a click that ends the application would otherwise cut off.
  bool click(VendrixProcess& app, const std::string& selector) {
    return clickOnce(app, "document.querySelector(" + nlohmann::json(selector).dump() + ")");
  }

  // The same for the button in #app whose text is `label`.
  bool clickButton(VendrixProcess& app, const std::string& label) {
    return clickOnce(app, "[...document.querySelectorAll('#app button')].find((b) => "
                          "b.textContent.trim() === " +
                              nlohmann::json(label).dump() + ")");
  }

  bool clickOnce(VendrixProcess& app, const std::string& find) {
    const std::string token = nlohmann::json("click-" + std::to_string(++clicks_)).dump();
    std::string body = "const done = (window.__testClicks = window.__testClicks || {}); if (done[" +
                       token + "]) return true; const el = " + find +
                       "; if (!el) return false; done[" + token +
                       "] = true; setTimeout(() => el.click()); return true;";
    return waitUntil([&] {
      auto value = app.probe().eval(body, 5s);
      return value && value->is_boolean() && value->get<bool>();
    });
  }

  // Waits until the page's visible text contains `text`.
  bool showsText(VendrixProcess& app, const std::string& text) {
    std::string body =
        "return document.body.innerText.includes(" + nlohmann::json(text).dump() + ");";
    return waitUntil([&] {
      auto value = app.probe().eval(body, 5s);
      return value && value->is_boolean() && value->get<bool>();
    });
  }

  unsigned long mainWindow(VendrixProcess& app) {
    unsigned long window = 0;
    waitUntil([&] { return (window = windows_->mainWindowOf(app.pid())) != 0; });
    return window;
  }

  bool trayShown(VendrixProcess& app) {
    return waitUntil([&] {
      auto reply = app.probe().call("window", {}, 5s);
      return reply && reply->value("tray", false);
    });
  }

  int clicks_ = 0;
  std::string screen_ = "1280x800x24"; // a fixture for another screen sets it before SetUp
  std::unique_ptr<XServer> x_;
  std::unique_ptr<X11Windows> windows_;
  TestProfile profile_;
};

} // namespace vx::testing::desktop
