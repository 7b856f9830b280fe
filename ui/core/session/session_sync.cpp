#include "ui/core/session/session_sync.h"

#include "ui/core/api/requester.h"
#include "ui/core/storage/token_vault.h"
#include "ui/core/sync/sync.h"
#include "ui/runtime/context.h"
#include "ui/runtime/log.h"

namespace vx::session {

ui::Task<void> SessionSync::start(std::string accountId) {
  sync::SyncOptions options;
  storage::TokenVault* vault = &ui::use<storage::TokenVault>();
  options.getToken = [vault] { return vault->getToken(); };
  options.getBaseURL = [] { return api::getBaseURL(); };
  // The engine puts this account's set-aside changes back and sets aside any other account's.
  options.accountId = std::move(accountId);
  sync::startSync(std::move(options));
  sync::registerBackgroundSync();
  co_return;
}

ui::Task<void> SessionSync::stop() {
  // No request of the ending session runs or starts after this.
  sync::stopSync();
  sync::unregisterBackgroundSync();
  co_return;
}

ui::Task<void> SessionSync::clearAccountData(std::string accountId) {
  // Unsent changes wait for this account's next sign-in. When they cannot be put aside they stay
  // queued, tagged with their account, and are never sent under another one.
  bool setAside = sync::setAsideQueueForAccount(accountId);
  sync::clearAllTables();
  if (setAside) {
    sync::clearOutbox();
  } else {
    logError("[session] Unsent changes could not be set aside at sign-out; they stay queued");
  }
  sync::clearSyncMeta();
  co_return;
}

void SessionSync::tokenArrived() {
  sync::tokenArrived();
}

std::size_t SessionSync::pendingForSignOut() {
  return sync::pendingForSignOut();
}

ui::Task<bool> SessionSync::syncNow() {
  co_return co_await sync::syncNow();
}

SessionSync& sessionSync() {
  return ui::use<SessionSync>();
}

} // namespace vx::session
