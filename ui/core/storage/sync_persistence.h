#pragma once

#include "ui/core/storage/database.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::storage {

// The sync engine's persistent data, stored row by row so that a change writes only what
// changed, and the outbox committed durably before a call returns.
//
// How the sync namespace's keys map onto the profile database:
//
//   logical key          stored key                    where it lives
//   "meta"               vendrix.sync.meta             local_kv row (JSON text); via storage
//   "forced_offline"     vendrix.sync.forced_offline   local_kv row (JSON text); via storage
//   "table.<name>"       vendrix.sync.table.<name>     sync_rows rows with tbl = <name>, one per
//                                                      record (_id), json = the whole row
//   "outbox"             vendrix.sync.outbox           outbox rows, one per queue entry (id),
//                                                      in seq order, json = the whole entry
//   (none)               (none)                        outbox_aside: entries of a signed-out
//                                                      account, kept for its next sign-in
//
// The key meanings stay as they were: "table.<name>" present means the table has rows, and
// clearTable(name) is what removing that key did; clearOutbox() is removing "outbox". Through
// `storage`, get(KEYS.table(n)) gives {"rows": [...]} (absent when the table has no rows) and
// get(KEYS.outbox) the entry array (absent when empty); set and remove of those keys replace or
// clear the whole table or queue. The engine uses the row-level calls below instead.
//
// Every write reports whether it was stored: false means nothing of it was (each call is one
// transaction), and the reason was logged once. Reads that fail come back empty. All calls are
// made on the interface thread and complete before they return.
class SyncPersistence {
public:
  // One change of a synced table: an upsert of a whole row (it must carry a text `_id`), or a
  // removal by id.
  class RowChange {
  public:
    static RowChange upsert(nlohmann::json row);
    static RowChange remove(std::string id);
    const std::string& id() const { return id_; }
    bool isRemoval() const { return removal_; }
    const nlohmann::json& row() const { return row_; }

  private:
    RowChange(std::string id, nlohmann::json row, bool removal)
        : id_(std::move(id)), row_(std::move(row)), removal_(removal) {}
    std::string id_;
    nlohmann::json row_;
    bool removal_;
  };

  SyncPersistence(); // the running interface's Database
  explicit SyncPersistence(Database& db) : db_(&db) {}

  // --- Synced tables -------------------------------------------------------------------------
  // Every stored row of `table`, in no particular order (an unreadable row is skipped).
  std::vector<nlohmann::json> loadTable(std::string_view table);
  // Applies the changes in one transaction. A row whose stored text is already identical is not
  // rewritten; an upsert without a text `_id` is skipped. Returns the number of rows actually
  // written or removed, or nullopt when nothing was stored.
  std::optional<std::size_t> writeRows(std::string_view table, std::span<const RowChange> changes);
  // Makes the table hold exactly `rows` (changed rows written, missing ones removed).
  std::optional<std::size_t> replaceTable(std::string_view table,
                                          std::span<const nlohmann::json> rows);
  bool clearTable(std::string_view table);
  bool clearAllTables();

  // --- Outbox --------------------------------------------------------------------------------
  // The queue entries in order.
  std::vector<nlohmann::json> loadOutbox();
  // Each entry must be an object with a text `id`. An entry whose id is already queued replaces
  // it in its place; a new id goes to the end. Committed with synchronous=FULL before returning.
  bool putOutboxEntries(std::span<const nlohmann::json> entries);
  bool putOutboxEntry(const nlohmann::json& entry);
  bool removeOutboxEntries(std::span<const std::string> ids);
  bool clearOutbox();
  // Makes the queue exactly `entries`, in that order.
  bool replaceOutbox(std::span<const nlohmann::json> entries);
  // A change made on this device: the queue entry and the cached row in ONE transaction, so
  // after a crash both are stored or neither is (a recorded sale is never half there).
  bool recordChange(const nlohmann::json& entry, std::string_view table, const RowChange& change);

  // --- Entries kept across sign-out ----------------------------------------------------------
  // Moves every queued entry aside for `account` (say, the seller id) and empties the queue, in
  // one transaction. Returns how many were moved, or nullopt when nothing changed.
  std::optional<std::size_t> setAsideOutbox(std::string_view account, std::int64_t nowMs);
  // At that account's next sign-in: puts its entries back at the front of the queue, in their
  // order (an id already queued is not duplicated), and forgets them. Another account's entries
  // are never touched. Returns how many came back.
  std::optional<std::size_t> restoreSetAside(std::string_view account);
  std::size_t setAsideCount(std::string_view account);
  bool discardSetAside(std::string_view account);

  Database& database() { return *db_; }

private:
  std::size_t writeRowsLocked(std::string_view table, std::span<const RowChange> changes);
  void putEntriesLocked(std::span<const nlohmann::json> entries);
  Database* db_;
};

// The text stored for a JSON value. Invalid UTF-8 inside strings is replaced rather than
// failing the write.
std::string toStoredText(const nlohmann::json& value);

} // namespace vx::storage
