#pragma once

#include "ui/core/storage/sync_persistence.h"
#include "ui/core/sync/queue_entry.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx::sync {

// A change could not be stored durably on this device. Nothing of it was kept, in memory or on
// disk, so the caller must not report it as recorded.
class DurableWriteError : public std::runtime_error {
public:
  DurableWriteError() : std::runtime_error("This change could not be saved on this device") {}
};

// The persistent write queue. Every entry is its own row of the profile database's outbox
// table, committed with synchronous=FULL before enqueue returns, together with the cached row it
// changes (one transaction): after a crash or a power cut, a change that was reported queued is
// both in the queue and in its table.
//
// One pending entry per record: a change of a record that already has an entry replaces that
// entry's fields, keeping its id and place. The exception is an entry that a push has sent (one in
// flight, or one sent before whose answer never came): it is left alone and the change becomes a
// second entry for the record, sent after the first settles, so neither the settle of the first
// nor the backend's duplicate check of its mutation id can drop the newer change.
class Outbox {
public:
  using Listener = std::function<void(const std::vector<QueueEntry>&)>;

  Outbox(); // the running interface's database and tables
  Outbox(storage::Database& db, SyncTables& tables);
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  void hydrateOutbox();
  bool isHydrated() const { return hydrated_; }

  // Queues a change and applies it to its table at once. `row` needs a text `_id`; `table` must
  // be a synced table (std::invalid_argument otherwise). Throws DurableWriteError when the entry
  // could not be committed: then nothing changed. Returns the entry as queued.
  QueueEntry enqueue(const std::string& table, const std::string& op, nlohmann::json row,
                     std::optional<std::string> id = std::nullopt);
  // `updated_at` is set to now unless the row has one.
  QueueEntry enqueueUpsert(const std::string& table, nlohmann::json row,
                           std::optional<std::string> id = std::nullopt);
  // Queues `_id`, `deleted_at` now and `updated_at` now.
  QueueEntry enqueueDelete(const std::string& table, const std::string& recordId,
                           std::optional<std::string> id = std::nullopt);

  std::vector<QueueEntry> outboxSnapshot();
  // The entries themselves, without a copy (valid until the queue next changes).
  const std::vector<QueueEntry>& entries();
  std::size_t outboxSize();
  // The listener gets the entries after every change, until the subscription goes.
  ui::Subscription subscribeOutbox(Listener listener);
  // The first n entries.
  std::vector<QueueEntry> nextBatch(std::size_t n);
  // The first n entries that may be sent under `account` (its own and untagged ones).
  std::vector<QueueEntry> nextBatchFor(std::size_t n, const std::string& account);
  void removeByIds(std::span<const std::string> ids);
  // tries + 1 and last_error = reason for each of these ids.
  void markFailed(std::span<const std::string> ids, const std::string& reason);
  void clearOutbox();

  // The newest pending entry of a record, or nullopt.
  std::optional<QueueEntry> latestFor(std::string_view table, std::string_view rowId);
  bool hasEntryFor(std::string_view table, std::string_view rowId);

  // Entries a push is about to send (the engine marks them): they count as sent from now on.
  void markInFlight(std::span<const QueueEntry> entries);
  void clearInFlight() { inFlight_.clear(); }
  bool isInFlight(const std::string& id) const { return inFlight_.count(id) > 0; }

  // The account new entries are made under ("" when none is signed in).
  void setAccount(std::string account) { account_ = std::move(account); }
  const std::string& account() const { return account_; }

  // Sign-out: moves every queued entry aside for the account it belongs to (untagged ones for
  // `account`) and empties the queue; one transaction. Returns how many were moved, nullopt when
  // nothing could be stored (then the queue is unchanged).
  std::optional<std::size_t> setAsideForAccount(const std::string& account);
  // Sign-in: puts that account's set-aside entries back in front of the queue and shows their
  // rows in the tables again. Returns how many came back.
  std::size_t restoreForAccount(const std::string& account);
  // Start of a session for `account`: untagged entries become its own; entries of any other
  // account are set aside for that account, so they are never sent under this one's token.
  void claimFor(const std::string& account);

  storage::SyncPersistence& persistence() { return persistence_; }

private:
  void notify();
  std::int64_t indexOfPending(std::string_view table, std::string_view rowId) const;
  bool setAsideGroupsLocked(const std::map<std::string, std::vector<nlohmann::json>>& groups);

  storage::SyncPersistence persistence_;
  SyncTables* tables_;
  std::vector<QueueEntry> entries_;
  bool hydrated_ = false;
  std::set<std::string> inFlight_;
  std::string account_;
  ui::Signal<const std::vector<QueueEntry>&> changed_;
};

// The running interface's queue, under the names the screens use.
Outbox& outbox();
QueueEntry enqueue(const std::string& table, const std::string& op, nlohmann::json row,
                   std::optional<std::string> id = std::nullopt);
QueueEntry enqueueUpsert(const std::string& table, nlohmann::json row,
                         std::optional<std::string> id = std::nullopt);
QueueEntry enqueueDelete(const std::string& table, const std::string& recordId,
                         std::optional<std::string> id = std::nullopt);
void hydrateOutbox();
std::vector<QueueEntry> outboxSnapshot();
std::size_t outboxSize();
ui::Subscription subscribeOutbox(Outbox::Listener listener);
std::vector<QueueEntry> nextBatch(std::size_t n);
void removeByIds(std::span<const std::string> ids);
void markFailed(std::span<const std::string> ids, const std::string& reason);
void clearOutbox();

} // namespace vx::sync
