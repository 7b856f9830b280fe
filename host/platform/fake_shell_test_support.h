/*
 * Replaces the desktop with plain members, so tests need no window system or second thread. Work
 * given to post() waits in a queue until the test calls runPosted(), which runs it on the test's
 * own thread. Window, tray and quit requests go into one shared log, where their relative order
 * can be checked; page messages and effects are kept in lists of their own. The answers are read
 * when a request arrives, so a test may change them between requests.
 */
#pragma once

// A Shell for tests: it records every request in order and answers as the test sets it up.

#include "host/platform/shell.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::platform::testing {

// A start-at-login registration held in memory. Calls are recorded before their outcome is
// decided, so failed attempts appear in the list too.
class FakeStartAtLogin final : public StartAtLogin {
public:
  bool enabled = false;
  // Answers of the next queries, before the real state is answered (nothing: the query fails).
  std::deque<std::optional<bool>> scriptedQueries;
  // A failing enable or disable leaves the enabled state as it was, which a later query will show.
  bool enableFails = false;
  bool disableFails = false;
  std::vector<std::string> calls;

  std::optional<bool> query() override {
    calls.push_back("query");
    // Scripted answers are used up from the front and do not change the real state. With {nothing,
    // true} queued and enabled false, three queries give nothing, true, false.
    if (!scriptedQueries.empty()) {
      auto answer = scriptedQueries.front();
      scriptedQueries.pop_front();
      return answer;
    }
    return enabled;
  }
  bool enable() override {
    calls.push_back("enable");
    if (enableFails) return false;
    enabled = true;
    return true;
  }
  bool disable() override {
    calls.push_back("disable");
    if (disableFails) return false;
    enabled = false;
    return true;
  }
};

class FakeShell final : public Shell {
public:
  // Set up by the test.
  bool windowExists = true;
  // Read only by trayAvailable(); whether createTray() succeeds depends on trayError instead.
  bool tray = true;
  std::string trayError;
  std::vector<std::string> failingRequests; // e.g. "show": the request answers false
  bool notificationServer = true;
  bool notificationShows = true;
  bool opens = true;
  std::optional<SaveOutcome> saveOutcome = SaveOutcome::Saved; // nothing: held
  bool prints = true;

  // What happened, in order: "show main", "hide main", "tray", "checked autostart 1", …
  std::vector<std::string> log;
  std::optional<TrayConfig> trayConfig;
  std::vector<std::string> toPage;
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> notifications;
  std::vector<std::string> savedNames, savedBytes;
  std::vector<std::pair<std::string, std::string>> printed;
  std::vector<bool> cameraAllowed;
  std::shared_ptr<PageClient> client;
  std::optional<int> quitCode;
  std::deque<std::function<void()>> posted;
  // Filled when saveOutcome is empty. Calling it plays the user closing the dialog.
  std::function<void(SaveOutcome)> heldSave;
  FakeStartAtLogin registration;

  // Runs what was posted to the shell's thread.
  void runPosted() {
    // Taken off the queue before it runs, so a function may post more work; that work is run in
    // the same call.
    while (!posted.empty()) {
      auto fn = std::move(posted.front());
      posted.pop_front();
      fn();
    }
  }

  int run(const ShellConfig&, Handlers, bool) override { return 0; }
  void quit(int code) override {
    quitCode = code;
    log.push_back("quit " + std::to_string(code));
  }
  void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }

  bool hasWindow(std::string_view label) override { return windowExists && label == "main"; }
  bool showWindow(std::string_view label) override { return request("show", label); }
  bool unminimizeWindow(std::string_view label) override { return request("unminimize", label); }
  bool focusWindow(std::string_view label) override { return request("focus", label); }
  bool hideWindow(std::string_view label) override { return request("hide", label); }
  bool minimizeWindow(std::string_view label) override { return request("minimize", label); }

  std::string createTray(const TrayConfig& config) override {
    log.push_back("tray");
    // The attempt is already logged, but the configuration is kept only on success. An empty text
    // means success.
    if (!trayError.empty()) return trayError;
    trayConfig = config;
    return {};
  }
  bool trayAvailable() override { return tray; }
  bool setTrayItemChecked(std::string_view id, bool checked) override {
    log.push_back("checked " + std::string(id) + " " + (checked ? "1" : "0"));
    return true;
  }

  StartAtLogin& startAtLogin() override { return registration; }

  void setPageClient(std::shared_ptr<PageClient> c) override { client = std::move(c); }
  void postToPage(std::string message) override { toPage.push_back(std::move(message)); }
  void setCameraAllowed(bool allowed) override { cameraAllowed.push_back(allowed); }

  bool notificationsAvailable() override { return notificationServer; }
  bool showNotification(const std::string& title, const std::string& body) override {
    notifications.emplace_back(title, body);
    return notificationShows;
  }
  bool openExternal(const std::string& url) override {
    // Recorded even when the answer will be false, so a test can tell a failed request from one
    // that was not made.
    opened.push_back(url);
    return opens;
  }
  bool copyText(const std::string&) override { return true; }
  // The type is ignored. The callback runs before this returns unless the outcome is held, so a
  // caller must be ready for an immediate answer.
  void saveFile(std::string name, std::string, std::string bytes,
                std::function<void(SaveOutcome)> done) override {
    savedNames.push_back(std::move(name));
    savedBytes.push_back(std::move(bytes));
    if (saveOutcome) {
      done(*saveOutcome);
    } else {
      heldSave = std::move(done);
    }
  }
  void printDocument(std::string html, std::string paper, std::function<void(bool)> done) override {
    printed.emplace_back(std::move(html), std::move(paper));
    done(prints);
  }

private:
  // Logs first, then answers false for a label other than "main", for a missing window, or for a
  // request named in failingRequests. With "show" listed, showWindow("main") logs "show main" and
  // fails, while hideWindow("main") still succeeds.
  bool request(const char* what, std::string_view label) {
    log.push_back(std::string(what) + " " + std::string(label));
    if (!hasWindow(label)) return false;
    return std::find(failingRequests.begin(), failingRequests.end(), what) == failingRequests.end();
  }
};

} // namespace vx::platform::testing
