#include "ui/app/interface.h"

#include "ui/app/routes.h"
#include "ui/core/api/requester.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/token_vault.h"
#include "ui/screens/shell/page_title.h"

namespace vx::app {

Interface::Interface(ui::Loop& loop, ui::View& view, ui::HostCommands::Dispatcher hostCommands)
    : context_(std::make_unique<ui::Context>()) {
  context_->get<ui::HostCommands>().setDispatcher(std::move(hostCommands));
  defineRoutes(routes_);
  app_ = std::make_unique<ui::App>(loop, view, routes_);
  shell::installPageTitle(*app_);
  // Offline mode refuses requests: the requester reads the persisted flag.
  api::api().setIsForcedOffline([] { return storage::isForcedOffline(); });
  api::api().setEnsureForcedOfflineHydrated([] { return storage::ensureForcedOfflineHydrated(); });
  // The session: the token is read from the secret store in the background from now on; the
  // restore waits a few seconds for that read at most (a locked keyring may never answer), and
  // the root layout shows the loader until it is ready.
  context_->get<storage::TokenVault>().startLoading();
  app_->spawn(session::useAuthStore().initialize());
}

namespace {

ui::Task<void> quitWhenWritten(storage::TokenVault& vault, ui::Loop& loop) {
  co_await vault.flush();
  loop.quit(0);
}

} // namespace

void Interface::stopSoon(ui::Loop& loop, ui::Millis limitMs) {
  loop.setTimeout(limitMs, [&loop] { loop.quit(0); });
  app_->spawn(quitWhenWritten(context_->get<storage::TokenVault>(), loop));
}

Interface::~Interface() {
  app_.reset();
  context_.reset();
}

} // namespace vx::app
