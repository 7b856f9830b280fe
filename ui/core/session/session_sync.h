#pragma once

#include "ui/runtime/task.h"

#include <cstddef>
#include <string>

namespace vx::session {

// What a session asks of the offline sync engine: start it for an account, stop it, and leave
// nothing of the account behind at sign-out. An account is one person: the owner's seller id or
// the staff member's id, so that changes written by one are never sent under another's session.
class SessionSync {
public:
  virtual ~SessionSync() = default;

  // Every signed-in path: changes this account set aside at an earlier sign-out go back into the
  // queue, then the engine starts (and background sync is registered).
  virtual ui::Task<void> start(std::string accountId);
  // Stops the engine, waiting for its work in flight (and withdraws background sync).
  virtual ui::Task<void> stop();
  // Clears every synced table, the queue and the sync metadata. Queue entries the backend has not
  // accepted yet are set aside for `accountId` rather than lost.
  virtual ui::Task<void> clearAccountData(std::string accountId);
  // Changes the backend has not accepted yet (what signing out now would set aside).
  virtual std::size_t pendingForSignOut();
  // The token of a session restored without it (a locked keyring) is there now: sync begins.
  virtual void tokenArrived();
  // Pushes the queue now; true when nothing is left unsent.
  virtual ui::Task<bool> syncNow();
};

// The running interface's bridge (a Context service; tests may put one of their own).
SessionSync& sessionSync();

} // namespace vx::session
