/*
 * Keeps local changes waiting for a push in a list held both in memory and on disk, and shows each
 * queued change in its table. A change enters through enqueue; a push then takes copies with
 * nextBatch or nextBatchFor, marks them with markInFlight and settles them with removeByIds or
 * markFailed. Methods that read or edit the list call hydrateOutbox first, so the stored entries
 * load on first use. Account changes go through setAsideForAccount, restoreForAccount and
 * claimFor, which move entries in and out of the list by their account tag. The free functions at
 * the end forward to the running interface's instance.
 */
#include "ui/core/sync/outbox.h"

#include "ui/core/sync/ids.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <algorithm>

namespace vx::sync {

using nlohmann::json;
using RowChange = storage::SyncPersistence::RowChange;

Outbox::Outbox() : Outbox(ui::use<storage::Database>(), syncTables()) {
}

// Only a pointer to the tables is kept, so they must outlive the queue.
Outbox::Outbox(storage::Database& db, SyncTables& tables) : persistence_(db), tables_(&tables) {
}

void Outbox::hydrateOutbox() {
  if (hydrated_) return;
  // Set before loading, so a listener that calls back into the queue from notify() returns at once
  // instead of loading the entries a second time.
  hydrated_ = true;
  for (const auto& stored : persistence_.loadOutbox()) {
    // A stored value that fromJson rejects is skipped, and the rest still load.
    if (auto entry = QueueEntry::fromJson(stored)) entries_.push_back(std::move(*entry));
  }
  if (!entries_.empty()) notify();
}

// Walks from the newest entry to the oldest and stops at the first match. With p1 queued as A
// (sent) and then B (unsent), it returns B's index; with A alone it returns -1, and enqueue
// appends a new entry.
std::int64_t Outbox::indexOfPending(std::string_view table, std::string_view rowId) const {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    const auto& e = entries_[i];
    if (e.table != table || e.rowId() != rowId) continue;
    // The newest entry of the record decides: one that a push is sending, or that has been
    // sent before, is never rewritten.
    return e.sent || inFlight_.count(e.id) ? -1 : static_cast<std::int64_t>(i);
  }
  return -1;
}

// Checks the input, commits to disk, then changes memory, in that order: an exception from the
// checks or the commit leaves the list and the table's rows without the change.
QueueEntry Outbox::enqueue(const std::string& table, const std::string& op, json row,
                           std::optional<std::string> id) {
  if (!isSyncedTable(table)) throw std::invalid_argument("not a synced table: " + table);
  if (op != "upsert" && op != "delete") throw std::invalid_argument("unknown operation: " + op);
  // Read before the row is moved into the entry below; afterwards `row` no longer holds the id.
  const std::string rowId = textOf(row, "_id");
  if (rowId.empty()) throw std::invalid_argument("a queued row needs a text _id");
  hydrateOutbox();

  const std::int64_t now = wallNowMs();
  QueueEntry entry;
  entry.id = id && !id->empty() ? *id : mintId(now);
  entry.table = table;
  entry.op = op;
  entry.row = std::move(row);
  entry.clientTime = isoFromMillis(now);
  entry.enqueuedAt = now;
  entry.account = account_;

  const std::int64_t index = indexOfPending(table, rowId);
  // The pending entry's id wins even over an id the caller passed, so callers must use the id of
  // the returned entry. The remaining fields, account and times included, are those of the new
  // change.
  if (index >= 0) entry.id = entries_[static_cast<std::size_t>(index)].id;

  TableStore& store = tables_->get(table);
  store.hydrate();
  // The two stored forms differ: the queue entry carries the row as given, while the cached row is
  // that row merged into what the table already has. The store is hydrated first so that the merge
  // has the stored row to work on.
  const RowChange change =
      op == "delete" ? RowChange::remove(rowId) : RowChange::upsert(store.mergedRow(entry.row));
  if (!persistence_.recordChange(entry.toJson(), table, change)) throw DurableWriteError();

  // The index found earlier still holds, as nothing in between adds or removes entries. Assigning
  // in place keeps the record's position in the sending order.
  if (index >= 0) {
    entries_[static_cast<std::size_t>(index)] = entry;
  } else {
    entries_.push_back(entry);
  }
  store.applyStoredLocal(op, entry.row);
  // Comes after both the list and the table have changed, so listeners that look at either see the
  // new state.
  notify();
  return entry;
}

QueueEntry Outbox::enqueueUpsert(const std::string& table, json row,
                                 std::optional<std::string> id) {
  // The object test comes first because indexing a null json by key would turn it into an object,
  // and indexing a text or number would throw. An explicit null counts as no timestamp.
  if (row.is_object() && (!row.contains("updated_at") || row["updated_at"].is_null()))
    row["updated_at"] = nowIso();
  return enqueue(table, "upsert", std::move(row), std::move(id));
}

QueueEntry Outbox::enqueueDelete(const std::string& table, const std::string& recordId,
                                 std::optional<std::string> id) {
  // Read once, so that both timestamps of the deletion are identical.
  const std::string now = nowIso();
  json row = json::object();
  row["_id"] = recordId;
  row["deleted_at"] = now;
  row["updated_at"] = now;
  return enqueue(table, "delete", std::move(row), std::move(id));
}

std::vector<QueueEntry> Outbox::outboxSnapshot() {
  hydrateOutbox();
  return entries_;
}

const std::vector<QueueEntry>& Outbox::entries() {
  hydrateOutbox();
  return entries_;
}

std::size_t Outbox::outboxSize() {
  hydrateOutbox();
  return entries_.size();
}

ui::Subscription Outbox::subscribeOutbox(Listener listener) {
  return changed_.connect(std::move(listener));
}

// A listener that throws is logged and does not fail the queue operation that called notify().
// Where the failure is no std::exception there is no text to quote, hence the second message.
void Outbox::notify() {
  changed_.emitGuarded(
      [](const std::exception* e) {
        if (e)
          logWarn("[sync] a queue listener failed: {}", e->what());
        else
          logWarn("[sync] a queue listener failed");
      },
      entries_);
  ui::notifyStateChanged();
}

std::vector<QueueEntry> Outbox::nextBatch(std::size_t n) {
  hydrateOutbox();
  // The clamp keeps the end iterator inside the list: asking for 25 of 2 entries gives 2. Accounts
  // are not looked at here, unlike in nextBatchFor.
  return {entries_.begin(),
          entries_.begin() + static_cast<std::ptrdiff_t>(std::min(n, entries_.size()))};
}

std::vector<QueueEntry> Outbox::nextBatchFor(std::size_t n, const std::string& account) {
  hydrateOutbox();
  std::vector<QueueEntry> batch;
  for (const auto& e : entries_) {
    // Tested before adding, so n = 0 gives an empty batch. Entries of other accounts are passed
    // over without using up a place.
    if (batch.size() == n) break;
    if (e.account.empty() || e.account == account) batch.push_back(e);
  }
  return batch;
}

void Outbox::removeByIds(std::span<const std::string> ids) {
  hydrateOutbox();
  if (ids.empty()) return;
  std::set<std::string> gone(ids.begin(), ids.end());
  std::erase_if(entries_, [&](const QueueEntry& e) { return gone.count(e.id) > 0; });
  for (const auto& id : ids)
    inFlight_.erase(id);
  // A removal that did not reach the disk only means the entry is sent again after a restart,
  // which the backend answers as a duplicate of the same mutation id.
  persistence_.removeOutboxEntries(ids);
  notify();
}

// Ids no longer in the queue are ignored. The entry keeps its place and its sent flag, so a later
// edit of that record still becomes a second entry rather than rewriting this one.
void Outbox::markFailed(std::span<const std::string> ids, const std::string& reason) {
  hydrateOutbox();
  std::set<std::string> failed(ids.begin(), ids.end());
  std::vector<json> changed;
  for (auto& e : entries_) {
    if (!failed.count(e.id)) continue;
    ++e.tries;
    e.lastError = reason;
    changed.push_back(e.toJson());
  }
  if (changed.empty()) return;
  persistence_.putOutboxEntries(changed);
  notify();
}

void Outbox::clearOutbox() {
  // Counts as loaded without reading the disk, since whatever is stored there is being dropped as
  // well.
  hydrated_ = true;
  entries_.clear();
  inFlight_.clear();
  persistence_.clearOutbox();
  notify();
}

// Unlike indexOfPending, this also returns an entry that is sent or in flight. The result is a
// copy, so changing it does not change the queue.
std::optional<QueueEntry> Outbox::latestFor(std::string_view table, std::string_view rowId) {
  hydrateOutbox();
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].table == table && entries_[i].rowId() == rowId) return entries_[i];
  }
  return std::nullopt;
}

bool Outbox::hasEntryFor(std::string_view table, std::string_view rowId) {
  return latestFor(table, rowId).has_value();
}

// The caller holds copies from a batch, so the queue's own entries are found again by id. The
// in-flight mark lives in memory only, while `sent` is also stored; entries already sent are not
// written again.
void Outbox::markInFlight(std::span<const QueueEntry> entries) {
  std::set<std::string> ids;
  for (const auto& e : entries) {
    inFlight_.insert(e.id);
    ids.insert(e.id);
  }
  std::vector<json> changed;
  for (auto& e : entries_) {
    if (!ids.count(e.id) || e.sent) continue;
    e.sent = true;
    changed.push_back(e.toJson());
  }
  // Stored before the push goes out, so that after a crash the entry is still known as sent.
  if (!changed.empty()) persistence_.putOutboxEntries(changed);
}

// setAsideOutbox is given an owner but no entries, so each group is first written as the whole
// stored queue and then moved away. The throw turns a false result into an abort of the one
// transaction around all groups.
bool Outbox::setAsideGroupsLocked(const std::map<std::string, std::vector<json>>& groups) {
  auto& db = persistence_.database();
  const std::int64_t now = wallNowMs();
  try {
    db.transaction([&] {
      for (const auto& [owner, entries] : groups) {
        if (!persistence_.replaceOutbox(entries) || !persistence_.setAsideOutbox(owner, now))
          throw storage::StorageError("setting the queue aside failed");
      }
    });
    return true;
  } catch (const storage::StorageError&) {
    return false;
  }
}

std::optional<std::size_t> Outbox::setAsideForAccount(const std::string& account) {
  hydrateOutbox();
  if (account.empty()) return std::nullopt;
  std::map<std::string, std::vector<json>> groups;
  // For account "a", an untagged entry, one of "a" and one of "b" make two groups: "a" with two
  // entries and "b" with one. Each keeps its queue order.
  for (const auto& e : entries_)
    groups[e.account.empty() ? account : e.account].push_back(e.toJson());
  const std::size_t count = entries_.size();
  if (count == 0) return 0;
  if (!setAsideGroupsLocked(groups)) return std::nullopt;
  // Memory is emptied only once the disk has the groups; on failure the return above leaves the
  // list and the marks as they were.
  entries_.clear();
  inFlight_.clear();
  notify();
  return count;
}

std::size_t Outbox::restoreForAccount(const std::string& account) {
  hydrateOutbox();
  if (account.empty()) return 0;
  auto restored = persistence_.restoreSetAside(account);
  if (!restored || *restored == 0) return 0;
  // Ids queued before the restore. Their changes are already in the tables, so only entries
  // outside this set are applied below.
  std::set<std::string> before;
  for (const auto& e : entries_)
    before.insert(e.id);
  // The list is rebuilt from disk rather than extended, so that its order matches the stored one.
  entries_.clear();
  for (const auto& stored : persistence_.loadOutbox()) {
    if (auto entry = QueueEntry::fromJson(stored)) entries_.push_back(std::move(*entry));
  }
  // The tables were cleared at sign-out: show the restored changes again (a sale made offline
  // is back in the orders list).
  for (const auto& e : entries_) {
    // An entry whose table is not synced stays in the queue but has no table to be shown in.
    if (before.count(e.id) || !isSyncedTable(e.table)) continue;
    tables_->get(e.table).applyLocal(e.op, e.row);
  }
  notify();
  return *restored;
}

// For account "a" with an untagged entry, one of "a" and one of "b", the first is tagged "a", the
// last is set aside for "b", and two remain. An empty account changes nothing.
void Outbox::claimFor(const std::string& account) {
  hydrateOutbox();
  if (account.empty()) return;
  std::map<std::string, std::vector<json>> foreign;
  std::vector<json> adopted;
  for (auto& e : entries_) {
    if (e.account.empty()) {
      e.account = account;
      adopted.push_back(e.toJson());
    } else if (e.account != account) {
      foreign[e.account].push_back(e.toJson());
    }
  }
  if (!adopted.empty()) persistence_.putOutboxEntries(adopted);
  if (foreign.empty()) return;
  // Collected after the tagging above, so newly adopted entries are included.
  std::vector<json> own;
  for (const auto& e : entries_) {
    if (e.account == account) own.push_back(e.toJson());
  }
  auto& db = persistence_.database();
  const std::int64_t now = wallNowMs();
  bool moved = false;
  try {
    db.transaction([&] {
      for (const auto& [owner, entries] : foreign) {
        if (!persistence_.replaceOutbox(entries) || !persistence_.setAsideOutbox(owner, now))
          throw storage::StorageError("setting another account's entries aside failed");
      }
      // Must come last: the loop used the stored queue to hand over each foreign group, so this
      // account's entries have to be written back before the commit.
      if (!persistence_.replaceOutbox(own))
        throw storage::StorageError("restoring the queue failed");
    });
    moved = true;
  } catch (const storage::StorageError&) {
    logWarn("[sync] could not set aside another account's queued changes; they stay unsent");
  }
  // If the move failed, foreign entries stay in the list, where nextBatchFor passes them over for
  // this account.
  if (moved) {
    std::erase_if(entries_, [&](const QueueEntry& e) { return e.account != account; });
    logInfo("[sync] set aside queued changes of another account until it signs in again");
  }
  notify();
}

// Looked up on each call, so the functions below hold no queue of their own.
Outbox& outbox() {
  return ui::use<Outbox>();
}

QueueEntry enqueue(const std::string& table, const std::string& op, json row,
                   std::optional<std::string> id) {
  return outbox().enqueue(table, op, std::move(row), std::move(id));
}

QueueEntry enqueueUpsert(const std::string& table, json row, std::optional<std::string> id) {
  return outbox().enqueueUpsert(table, std::move(row), std::move(id));
}

QueueEntry enqueueDelete(const std::string& table, const std::string& recordId,
                         std::optional<std::string> id) {
  return outbox().enqueueDelete(table, recordId, std::move(id));
}

void hydrateOutbox() {
  outbox().hydrateOutbox();
}

std::vector<QueueEntry> outboxSnapshot() {
  return outbox().outboxSnapshot();
}

std::size_t outboxSize() {
  return outbox().outboxSize();
}

ui::Subscription subscribeOutbox(Outbox::Listener listener) {
  return outbox().subscribeOutbox(std::move(listener));
}

std::vector<QueueEntry> nextBatch(std::size_t n) {
  return outbox().nextBatch(n);
}

void removeByIds(std::span<const std::string> ids) {
  outbox().removeByIds(ids);
}

void markFailed(std::span<const std::string> ids, const std::string& reason) {
  outbox().markFailed(ids, reason);
}

void clearOutbox() {
  outbox().clearOutbox();
}

} // namespace vx::sync
