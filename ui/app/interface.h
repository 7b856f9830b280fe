#pragma once

#include "ui/runtime/app.h"
#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/route_table.h"
#include "ui/runtime/view.h"

#include <memory>

namespace vx::app {

// The interface as one object, created on the interface thread: its services, its routes and
// the app rendering into a view. The host makes one for the desktop window or for --serve.
class Interface {
public:
  Interface(ui::Loop& loop, ui::View& view, ui::HostCommands::Dispatcher hostCommands);
  ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  ui::App& app() { return *app_; }
  // Ends `loop` once the session's token has reached its store (a sign-in just before quitting
  // is kept), or after `limitMs` when the store does not answer (a locked keyring).
  void stopSoon(ui::Loop& loop, ui::Millis limitMs);
  static constexpr ui::Millis kStopLimitMs = 5000;
  ui::Context& context() { return *context_; }

private:
  std::unique_ptr<ui::Context> context_;
  ui::RouteTable routes_;
  std::unique_ptr<ui::App> app_;
};

} // namespace vx::app
