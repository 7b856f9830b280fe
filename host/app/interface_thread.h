#pragma once

#include "host/platform/shell.h"
#include "ui/app/interface.h"
#include "ui/runtime/host_commands.h"

#include <functional>
#include <mutex>
#include <thread>

namespace vx::host {

// The interface on a thread of its own (its ui::Loop, its view in the desktop window), apart
// from the shell's event loop; the two talk only through posts.
class InterfaceThread {
public:
  InterfaceThread() = default;
  ~InterfaceThread() { stop(); }
  InterfaceThread(const InterfaceThread&) = delete;
  InterfaceThread& operator=(const InterfaceThread&) = delete;

  // Starts the interface, displayed in the shell's main window, and returns once its view is
  // connected to the shell (so the page's first message finds it). Throws what building the
  // interface threw.
  void start(platform::Shell& shell, ui::HostCommands::Dispatcher hostCommands);
  // Runs fn on the interface thread with the running interface (any thread); dropped once it
  // has stopped.
  void post(std::function<void(app::Interface&)> fn);
  // Ends the interface loop and joins the thread: the interface closes in order (its pending
  // writes flush, a sign-in token still on its way to the secret store gets a moment to land)
  // before this returns.
  void stop();

private:
  std::thread thread_;
  std::mutex mutex_;
  ui::Loop* loop_ = nullptr;
  app::Interface* interface_ = nullptr;
};

} // namespace vx::host
