#pragma once

#include "ui/core/storage/sync_persistence.h"
#include "ui/core/sync/row_map.h"
#include "ui/runtime/loop.h"
#include "ui/runtime/record_text.h"
#include "ui/runtime/signal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sync {

// The backend collections kept on this device, in this order.
inline constexpr std::array<std::string_view, 7> SYNC_TABLES = {
    "products", "orders", "customers", "staff", "suppliers", "purchase_orders", "segments"};
bool isSyncedTable(std::string_view name);

// What a table holds at one moment. A change makes a new snapshot; an old one never changes, so
// a screen that kept one can compare it by identity.
struct TableSnapshot {
  RowMap rows;
  std::uint64_t version = 0; // 0 until loaded; increases with every change
};
using SnapshotPtr = std::shared_ptr<const TableSnapshot>;

// One synced table: its rows in memory, the listeners, and the coalesced write of changed rows to
// the profile database. Rows are stored one by one: a change marks the ids it touched, and 200 ms
// after the first mark the rows of those ids (and no others) are written in one transaction. All
// on the interface thread; the database calls complete before they return, so writes and removals
// happen in the order requested without a chain of their own.
class TableStore {
public:
  static constexpr ui::Millis kWriteDelayMs = 200;

  TableStore(std::string name, storage::SyncPersistence& persistence, ui::Loop& loop);
  ~TableStore(); // writes what is still pending
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  const std::string& name() const { return name_; }
  SnapshotPtr getSnapshot() const { return snapshot_; }
  // Called after every change, until the subscription goes.
  ui::Subscription subscribe(std::function<void()> listener);

  // Loads the stored rows, only while the version is 0 (rows without a text `_id` are skipped).
  // Every change loads first, so a change made before the engine started cannot hide the rows
  // stored by an earlier run.
  void hydrate();

  // Backend rows: a row without `_id` is skipped; one with `deleted_at` removes the cached row;
  // any other replaces the cached row (whole) when there is none, when the cached one has no
  // `updated_at`, or when the incoming `updated_at` (missing: "") is >= the cached one as text.
  // Returns whether anything changed.
  bool applyRows(std::span<const nlohmann::json> rows);
  // The same, taking the rows over instead of copying them (a pull page).
  bool applyRows(std::vector<nlohmann::json>&& rows);
  bool applyRow(const nlohmann::json& row) { return applyRows(std::span(&row, 1)); }
  // The backend's answer to a change this device sent: it replaces the cached row (or, as a
  // deletion marker, removes it) whatever the times say. The cached row's `updated_at` came from
  // this device's clock, which may run ahead of the backend's; compared as text it would hide
  // the backend's row (and every later edit of it) until the backend's clock caught up.
  bool applySettledRow(const nlohmann::json& row);
  // The backend settled this device's change of that record without sending its row: the next
  // backend row of it wins whatever its time, for the same reason. A new local change of the
  // record takes this back (it is protected again until it is settled in turn).
  void yieldToBackend(const std::string& id);

  // A change made on this device: "delete" removes the row of `row._id`; "upsert" merges the
  // given fields over the cached row of that id (or creates it).
  void applyLocal(std::string_view op, const nlohmann::json& row);
  // The row applyLocal("upsert", fields) would leave, without changing anything.
  nlohmann::json mergedRow(const nlohmann::json& fields) const;
  // applyLocal for a change whose row the caller has already stored (in the same transaction
  // as its queue entry): memory and listeners only.
  void applyStoredLocal(std::string_view op, const nlohmann::json& row);
  // Removes the row of that id (backend rule: another id replaced it).
  bool removeRow(const std::string& id);

  // Empties the table, advances the version, notifies, and removes the stored rows.
  void clear();

  // Writes the pending rows now (orderly stop, tests, benchmarks).
  void flush();
  bool writePending() const { return !dirty_.empty(); }

private:
  template <class Rows> bool applyBackendRows(Rows& rows, bool take, bool settled = false);
  void commit(RowMap rows, std::set<std::string> touched, bool store);
  void scheduleWrite();
  void notify();

  std::string name_;
  storage::SyncPersistence* persistence_;
  ui::Loop* loop_;
  SnapshotPtr snapshot_;
  bool hydrated_ = false;
  std::set<std::string> dirty_;
  // Records whose cached row is this device's settled change (see yieldToBackend).
  std::set<std::string> yielding_;
  ui::TimerId writeTimer_ = 0;
  ui::Signal<> changed_;
};

// The seven table stores of one running interface, and the cache generation.
class SyncTables {
public:
  SyncTables(); // the running interface's database and loop
  SyncTables(storage::Database& db, ui::Loop& loop);
  SyncTables(const SyncTables&) = delete;
  SyncTables& operator=(const SyncTables&) = delete;

  // Throws std::invalid_argument for a name that is not a synced table.
  TableStore& get(std::string_view name);
  void hydrateAll();
  // Clears every table and advances the cache generation: work that began before must not write
  // into the tables any more (the product-write hand-off checks it).
  void clearAll();
  std::uint64_t generation() const { return generation_; }
  bool allEmpty();
  void flushAll();

private:
  storage::SyncPersistence persistence_;
  std::vector<std::unique_ptr<TableStore>> tables_;
  std::uint64_t generation_ = 0;
};

// The running interface's tables.
SyncTables& syncTables();
TableStore& getTableStore(std::string_view name);
void hydrateAll();
void clearAllTables();
// The rows of a table, in no particular order.
std::vector<nlohmann::json> readTable(std::string_view name);
std::uint64_t getCacheGeneration();

} // namespace vx::sync
