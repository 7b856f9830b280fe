#pragma once

#include "host/platform/shell.h"

#include <functional>
#include <string>

namespace vx::platform {

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kTrayId = "main-tray";
inline constexpr const char* kTrayTooltip = "Vendrix - offline sync active";

// Shows the window labelled "main", takes it out of the minimised state and gives it the
// keyboard focus, in that order; a failed request does not stop the next. Without such a
// window nothing happens.
void show_main_window(Shell& shell);

// The host's handlers of the window, the tray and its menu, over any Shell.
class DesktopHost {
public:
  // Asks whether quitting may go ahead (the interface, when a form has unsaved changes, asks
  // the person in the page) and calls `answer` once, from any thread. An `answer` that is
  // destroyed without being called counts as yes, so a stopped interface cannot keep the
  // application from quitting.
  using QuitConfirmation = std::function<void(std::function<void(bool quit)> answer)>;

  DesktopHost(Shell& shell, bool minimized) : shell_(shell), minimized_(minimized) {}

  // Without one, "Quit Vendrix" quits at once.
  void setQuitConfirmation(QuitConfirmation confirm) { confirmQuit_ = std::move(confirm); }

  // Builds the tray and its menu (the check item follows the start-at-login query) and hides
  // the main window when started with --minimized. Returns an error text that ends the
  // start-up, or an empty string.
  std::string setup();
  // A close request hides the window into the tray, or minimises it where the desktop shows
  // no tray, so that it can always be reached again; the window is never destroyed.
  void onWindowEvent(const std::string& label, WindowEvent event);
  // "Quit Vendrix" quits only once the confirmation says yes; while it is asking, another
  // "Quit Vendrix" asks nothing more. (Signals quit without asking.)
  void onTrayMenu(const std::string& itemId);
  // A released primary click shows the main window; nothing else does.
  void onTrayIcon(const TrayIconEvent& event);

  // The four handlers, for Shell::run.
  Shell::Handlers handlers();

private:
  void toggleStartAtLogin();
  void quitWhenConfirmed();

  Shell& shell_;
  bool minimized_;
  QuitConfirmation confirmQuit_;
  bool askingToQuit_ = false; // on the shell's thread
};

} // namespace vx::platform
