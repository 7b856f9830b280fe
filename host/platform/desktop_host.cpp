#include "host/platform/desktop_host.h"

#include <atomic>
#include <memory>

namespace vx::platform {

void show_main_window(Shell& shell) {
  if (!shell.hasWindow(kMainWindow)) return;
  // Each request's failure is ignored and does not stop the next.
  (void)shell.showWindow(kMainWindow);
  (void)shell.unminimizeWindow(kMainWindow);
  (void)shell.focusWindow(kMainWindow);
}

std::string DesktopHost::setup() {
  // A failed query counts as not enabled.
  bool autostart = shell_.startAtLogin().query().value_or(false);
  TrayConfig tray;
  tray.id = kTrayId;
  tray.tooltip = kTrayTooltip;
  tray.menu = trayMenu(autostart);
  tray.menuOnLeftClick = false;
  std::string error = shell_.createTray(tray);
  if (!error.empty()) return error;
  if (minimized_) (void)shell_.hideWindow(kMainWindow);
  return {};
}

void DesktopHost::onWindowEvent(const std::string& label, WindowEvent event) {
  if (event != WindowEvent::CloseRequested) return;
  if (shell_.trayAvailable()) {
    (void)shell_.hideWindow(label);
  } else {
    (void)shell_.minimizeWindow(label);
  }
}

void DesktopHost::onTrayMenu(const std::string& itemId) {
  if (itemId == kTrayOpenId) {
    show_main_window(shell_);
  } else if (itemId == kTrayQuitId) {
    quitWhenConfirmed();
  } else if (itemId == kTrayAutostartId) {
    toggleStartAtLogin();
  }
}

namespace {

// Calls the host back once with the confirmation's answer; dropped unanswered, it says yes.
class QuitAnswer {
public:
  explicit QuitAnswer(std::function<void(bool)> deliver) : deliver_(std::move(deliver)) {}
  ~QuitAnswer() { give(true); }
  void give(bool quit) {
    if (!given_.exchange(true)) deliver_(quit);
  }

private:
  std::function<void(bool)> deliver_;
  std::atomic<bool> given_ = false;
};

} // namespace

void DesktopHost::quitWhenConfirmed() {
  if (!confirmQuit_) {
    shell_.quit(0);
    return;
  }
  if (askingToQuit_) return;
  askingToQuit_ = true;
  Shell* shell = &shell_;
  auto answer = std::make_shared<QuitAnswer>([this, shell](bool quit) {
    // Back on the shell's thread, where the flag lives.
    shell->post([this, shell, quit] {
      askingToQuit_ = false;
      if (quit) shell->quit(0);
    });
  });
  confirmQuit_([answer](bool quit) { answer->give(quit); });
}

void DesktopHost::toggleStartAtLogin() {
  StartAtLogin& registration = shell_.startAtLogin();
  // Enabled → disable; otherwise, a failed query included, enable. The change's own result is
  // not trusted: the check mark shows what a second query answers.
  if (registration.query().value_or(false)) {
    (void)registration.disable();
  } else {
    (void)registration.enable();
  }
  (void)shell_.setTrayItemChecked(kTrayAutostartId, registration.query().value_or(false));
}

void DesktopHost::onTrayIcon(const TrayIconEvent& event) {
  if (event.type == TrayIconEvent::Type::Click && event.button == TrayIconEvent::Button::Primary &&
      event.state == TrayIconEvent::State::Released) {
    show_main_window(shell_);
  }
}

Shell::Handlers DesktopHost::handlers() {
  Shell::Handlers h;
  h.setup = [this] { return setup(); };
  h.windowEvent = [this](const std::string& label, WindowEvent e) { onWindowEvent(label, e); };
  h.trayMenu = [this](const std::string& id) { onTrayMenu(id); };
  h.trayIcon = [this](const TrayIconEvent& e) { onTrayIcon(e); };
  h.launchedAgain = [this] { show_main_window(shell_); };
  return h;
}

} // namespace vx::platform
