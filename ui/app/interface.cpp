#include "ui/app/interface.h"

#include "ui/app/routes.h"
#include "ui/core/session/auth_store.h"

namespace vx::app {

Interface::Interface(ui::Loop& loop, ui::View& view, ui::HostCommands::Dispatcher hostCommands)
    : context_(std::make_unique<ui::Context>()) {
  context_->get<ui::HostCommands>().setDispatcher(std::move(hostCommands));
  defineRoutes(routes_);
  app_ = std::make_unique<ui::App>(loop, view, routes_);
  // Nothing to restore yet: the session starts signed out and ready.
  session::useAuthStore().set([](session::AuthState& s) { s.isReady = true; });
}

Interface::~Interface() {
  app_.reset();
  context_.reset();
}

} // namespace vx::app
