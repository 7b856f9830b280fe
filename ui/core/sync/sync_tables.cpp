/*
 * Keeps each synced table in memory as a snapshot that is replaced, not edited, with a delayed
 * write to disk behind it. A row change builds a new map from the current snapshot; commit() swaps
 * it in, marks the touched ids dirty when they need storing, arms the write timer and tells the
 * listeners. flush() then writes whatever state those ids have by that time. Backend rows are
 * normally weighed against the cached row by time, while local changes apply at once. Rows load
 * from disk on first use, so row changes call hydrate() first.
 */
#include "ui/core/sync/sync_tables.h"

#include "ui/runtime/context.h"
#include "ui/runtime/invalidate.h"
#include "ui/runtime/log.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace vx::sync {

using nlohmann::json;

bool isSyncedTable(std::string_view name) {
  return std::find(SYNC_TABLES.begin(), SYNC_TABLES.end(), name) != SYNC_TABLES.end();
}

namespace {

bool hasDeletedAt(const json& row) {
  auto it = row.find("deleted_at");
  return it != row.end() && !it->is_null();
}

} // namespace

TableStore::TableStore(std::string name, storage::SyncPersistence& persistence, ui::Loop& loop)
    : name_(std::move(name)), persistence_(&persistence), loop_(&loop),
      snapshot_(std::make_shared<TableSnapshot>()) {
}

// Listeners go first; then rows still inside the write delay get their write without waiting for
// the timer.
TableStore::~TableStore() {
  changed_.disconnectAll();
  flush();
}

ui::Subscription TableStore::subscribe(std::function<void()> listener) {
  return changed_.connect(std::move(listener));
}

void TableStore::notify() {
  changed_.emitGuarded([this](const std::exception* e) {
    logWarn("[sync] a listener of table {} failed: {}", name_, e ? e->what() : "unknown error");
  });
  ui::notifyStateChanged();
}

void TableStore::hydrate() {
  if (hydrated_) return;
  // Set before loading, so a listener that hydrates again from notify() returns at once.
  hydrated_ = true;
  if (snapshot_->version != 0) return;
  RowMap::Builder rows{RowMap()};
  for (auto& row : persistence_->loadTable(name_)) {
    std::string id = textOf(row, "_id");
    if (id.empty()) continue;
    rows.set(id, std::make_shared<const json>(std::move(row)));
  }
  auto next = std::make_shared<TableSnapshot>();
  next->rows = std::move(rows).build();
  // Version 0 means nothing was loaded or changed yet; loading moves it to 1 even when the table
  // is empty.
  next->version = 1;
  snapshot_ = std::move(next);
  notify();
}

void TableStore::commit(RowMap rows, std::set<std::string> touched, bool store) {
  auto next = std::make_shared<TableSnapshot>();
  next->rows = std::move(rows);
  next->version = snapshot_->version + 1;
  // Swapped before notify(), so listeners read the new rows. Whoever still holds the old snapshot
  // keeps a consistent view of it.
  snapshot_ = std::move(next);
  if (store) {
    dirty_.merge(touched);
    scheduleWrite();
  }
  notify();
}

// Works on a builder, so a record that appears twice in one call is compared with its earlier row,
// not just with the old snapshot. Returns true when at least one row changed.
template <class Rows> bool TableStore::applyBackendRows(Rows& rows, bool take, bool settled) {
  hydrate();
  RowMap::Builder next(snapshot_->rows);
  std::set<std::string> touched;
  for (auto& row : rows) {
    std::string id = textOf(row, "_id");
    if (id.empty()) continue;
    // Once the backend has answered this device's change, its row of the record is the truth.
    const bool wins = settled || yielding_.erase(id) > 0;
    // A deletion is not compared by time: it removes the cached row even when that row has a later
    // updated_at.
    if (hasDeletedAt(row)) {
      if (next.erase(id)) touched.insert(id);
      continue;
    }
    RowPtr cached = next.find(id);
    if (cached) {
      // The times are compared as text, so both sides need a format that sorts in time order. A
      // row is skipped only when strictly older; with equal times it goes on to the equality check
      // below.
      auto at = cached->find("updated_at");
      const bool cachedHasTime = at != cached->end() && !at->is_null();
      if (!wins && cachedHasTime && textOf(row, "updated_at") < textOf(*cached, "updated_at"))
        continue;
      if (*cached == row) continue; // the same row again changes nothing
    }
    if constexpr (std::is_const_v<std::remove_reference_t<decltype(row)>>) {
      (void)take;
      next.set(id, std::make_shared<const json>(row));
    } else {
      // Moving empties the caller's row, which is why the id was read out beforehand.
      next.set(id, take ? std::make_shared<const json>(std::move(row))
                        : std::make_shared<const json>(row));
    }
    touched.insert(std::move(id));
  }
  // Without a real change there is no new version, no write and no notification, so repeated pulls
  // of the same rows stay quiet.
  if (touched.empty()) return false;
  commit(std::move(next).build(), std::move(touched), true);
  return true;
}

bool TableStore::applyRows(std::span<const json> rows) {
  return applyBackendRows(rows, false);
}

bool TableStore::applyRows(std::vector<json>&& rows) {
  return applyBackendRows(rows, true);
}

bool TableStore::applySettledRow(const json& row) {
  std::span<const json> rows(&row, 1);
  return applyBackendRows(rows, false, true);
}

// The mark lets the next backend row for this id win even if the cached updated_at is later, for
// example when this device's clock runs ahead. A local change made before then takes the mark
// away.
void TableStore::yieldToBackend(const std::string& id) {
  if (!id.empty()) yielding_.insert(id);
}

// Fields given replace the cached ones and the rest stay: cached {a:1, b:2} with {b:3} gives {a:1,
// b:3}.
json TableStore::mergedRow(const json& fields) const {
  std::string id = textOf(fields, "_id");
  RowPtr cached = snapshot_->rows.find(id);
  json merged = cached && cached->is_object() ? *cached : json::object();
  if (fields.is_object()) {
    for (const auto& [key, value] : fields.items())
      merged[key] = value;
  }
  return merged;
}

void TableStore::applyLocal(std::string_view op, const json& row) {
  hydrate();
  std::string id = textOf(row, "_id");
  if (id.empty()) return;
  // A new local change must not be overwritten by an older backend row on the strength of an
  // earlier mark.
  yielding_.erase(id);
  RowMap::Builder next(snapshot_->rows);
  if (op == "delete") {
    next.erase(id);
  } else {
    next.set(id, std::make_shared<const json>(mergedRow(row)));
  }
  commit(std::move(next).build(), {id}, true);
}

void TableStore::applyStoredLocal(std::string_view op, const json& row) {
  hydrate();
  std::string id = textOf(row, "_id");
  if (id.empty()) return;
  yielding_.erase(id);
  RowMap::Builder next(snapshot_->rows);
  if (op == "delete") {
    next.erase(id);
  } else {
    next.set(id, std::make_shared<const json>(mergedRow(row)));
  }
  // Unlike applyLocal(), this marks no id dirty and arms no write: only memory and listeners see
  // the change.
  commit(std::move(next).build(), {}, false);
}

bool TableStore::removeRow(const std::string& id) {
  hydrate();
  RowMap::Builder next(snapshot_->rows);
  if (!next.erase(id)) return false;
  commit(std::move(next).build(), {id}, true);
  return true;
}

void TableStore::clear() {
  hydrated_ = true;
  yielding_.clear();
  // Pending writes are dropped along with their ids, since they belong to the rows being cleared.
  // The version still goes up, so it does not repeat an earlier one.
  if (writeTimer_) loop_->cancel(writeTimer_);
  writeTimer_ = 0;
  dirty_.clear();
  auto next = std::make_shared<TableSnapshot>();
  next->version = snapshot_->version + 1;
  snapshot_ = std::move(next);
  notify();
  persistence_->clearTable(name_);
}

void TableStore::scheduleWrite() {
  // A running timer is not restarted, so steady changes cannot keep pushing the write back; they
  // join the one already due.
  if (writeTimer_ || dirty_.empty()) return;
  writeTimer_ = loop_->setTimeout(kWriteDelayMs, [this] {
    writeTimer_ = 0;
    flush();
  });
}

void TableStore::flush() {
  if (writeTimer_) loop_->cancel(writeTimer_);
  writeTimer_ = 0;
  if (dirty_.empty()) return;
  std::vector<storage::SyncPersistence::RowChange> changes;
  changes.reserve(dirty_.size());
  for (const auto& id : dirty_) {
    // Looks at the current snapshot, not at the change that marked the id: a row edited and then
    // deleted within the delay becomes one removal.
    if (RowPtr row = snapshot_->rows.find(id)) {
      changes.push_back(storage::SyncPersistence::RowChange::upsert(*row));
    } else {
      changes.push_back(storage::SyncPersistence::RowChange::remove(id));
    }
  }
  // A failed write keeps the ids marked, so the next write tries them again; memory stays right.
  if (persistence_->writeRows(name_, changes)) dirty_.clear();
}

SyncTables::SyncTables() : SyncTables(ui::use<storage::Database>(), *ui::Loop::current()) {
}

SyncTables::SyncTables(storage::Database& db, ui::Loop& loop) : persistence_(db) {
  for (auto name : SYNC_TABLES)
    tables_.push_back(std::make_unique<TableStore>(std::string(name), persistence_, loop));
}

TableStore& SyncTables::get(std::string_view name) {
  for (auto& table : tables_) {
    if (table->name() == name) return *table;
  }
  throw std::invalid_argument("not a synced table: " + std::string(name));
}

void SyncTables::hydrateAll() {
  for (auto& table : tables_)
    table->hydrate();
}

void SyncTables::clearAll() {
  // Raised before the tables are cleared, so listeners called during clearing already see the new
  // generation.
  ++generation_;
  for (auto& table : tables_)
    table->clear();
}

bool SyncTables::allEmpty() {
  for (auto& table : tables_) {
    table->hydrate();
    if (!table->getSnapshot()->rows.empty()) return false;
  }
  return true;
}

void SyncTables::flushAll() {
  for (auto& table : tables_)
    table->flush();
}

SyncTables& syncTables() {
  return ui::use<SyncTables>();
}

TableStore& getTableStore(std::string_view name) {
  return syncTables().get(name);
}

void hydrateAll() {
  syncTables().hydrateAll();
}

void clearAllTables() {
  syncTables().clearAll();
}

std::vector<json> readTable(std::string_view name) {
  auto& table = getTableStore(name);
  table.hydrate();
  std::vector<json> rows;
  auto snapshot = table.getSnapshot();
  rows.reserve(snapshot->rows.size());
  snapshot->rows.forEach([&](const std::string&, const RowPtr& row) { rows.push_back(*row); });
  return rows;
}

std::uint64_t getCacheGeneration() {
  return syncTables().generation();
}

} // namespace vx::sync
