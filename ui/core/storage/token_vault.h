#pragma once

#include "ui/core/storage/database.h"
#include "ui/core/storage/secret_backend.h"
#include "ui/core/storage/shared_pending.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/worker_pool.h"

#include <memory>
#include <optional>
#include <string>

namespace vx::storage {

// The session's bearer token (`auth_token`), a secret. Its home is the platform secret store
// (SecretBackend, one item per profile). The secret store can block, so it is only ever called
// on the worker pool: the token is read once in the background at start-up, held in memory, and
// written back or removed in the background. getToken() answers from memory, afresh on every
// call, so a sign-in or sign-out counts for the very next request.
//
// Where no secret store answers (no D-Bus session, no service, a refused or failed call) the
// token goes to the profile database under the plain key "auth_token", protected by the 0700
// mode of the profile directory, and one log line says so. The token itself is never logged.
//
// The profile database also settles which copy is current across restarts:
//   "auth_token" present                 it is newer than whatever the secret store holds;
//   "vendrix.auth_token.stale" present   the secret store's token is out of date (a sign-out or
//                                        a new token not yet written there), so it is ignored.
// Both are set on the interface thread at the moment of a change and dropped once the secret
// store has taken the latest state, so a crash or a failed call never brings back a token the
// person signed out of.
class TokenVault {
public:
  static constexpr std::string_view kTokenKey = "auth_token";
  static constexpr std::string_view kStaleKey = "vendrix.auth_token.stale";

  TokenVault(); // the running interface's Database and WorkerPool, the libsecret backend
  TokenVault(Database& db, ui::Loop& loop, ui::WorkerPool& pool,
             std::shared_ptr<SecretBackend> backend);
  ~TokenVault(); // a secret store call still waiting is cancelled
  TokenVault(const TokenVault&) = delete;
  TokenVault& operator=(const TokenVault&) = delete;

  // Starts the background read (once). The session restore at start-up awaits ensureLoaded();
  // every call made before the read completes waits for that same read.
  void startLoading();
  ui::Task<void> ensureLoaded();
  // The same read, waited for at most `limitMs` (a keyring waiting to be unlocked answers only
  // once the person types the password): true when it has finished. The read goes on either way.
  ui::Task<bool> loadedWithin(ui::Millis limitMs);
  bool isLoaded() const { return loaded_; }

  std::optional<std::string> getToken() const { return token_; }
  // Memory at once; the secret store in the background. A change made while the start-up read
  // runs is not overwritten by it.
  void setToken(std::string token);
  void clearToken();

  // Resolves when the background writes have caught up with memory (orderly stop, tests).
  ui::Task<void> flush();
  // True once a call to the secret store failed and the profile database is used instead.
  bool usesProfileDatabase() const { return fallback_; }

private:
  void changed();
  void scheduleWrite();
  void noteFallback(std::string reason, const std::optional<std::string>& token);
  ui::Task<void> loadOnce();
  ui::Task<void> resolveWhenLoaded(ui::Completion<bool>::Resolver resolver);
  ui::Task<void> writeLatest();

  Database* db_;
  ui::Loop* loop_;
  ui::WorkerPool* pool_;
  std::shared_ptr<SecretBackend> backend_;
  std::string profile_;

  std::optional<std::string> token_;
  bool loaded_ = false;
  bool changedBeforeLoad_ = false;
  std::unique_ptr<SharedPending> load_;
  bool writing_ = false;
  bool writeAgain_ = false;
  std::unique_ptr<SharedPending> written_;
  bool fallback_ = false;
  bool fallbackLogged_ = false;
  ui::Scope scope_; // last: its tasks end before the fields they use
};

} // namespace vx::storage
