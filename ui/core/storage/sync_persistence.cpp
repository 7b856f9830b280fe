/*
 * Keeps the synced rows, the write queue and the set-aside queue entries in SQLite, each as JSON
 * text beside the columns used to find it. Public calls open the transaction where several
 * statements belong together, and turn a StorageError into a log line and a false, nullopt or
 * empty result. The two Locked helpers do the shared writing and let errors through, so that the
 * caller's transaction ends as a whole. Queue order rests on seq alone: new entries go above the
 * highest, restored ones below the lowest.
 */
#include "ui/core/storage/sync_persistence.h"

#include "ui/runtime/context.h"
#include "ui/runtime/record_text.h"

#include <set>

namespace vx::storage {
namespace {

// Reads one stored JSON text; a damaged one is skipped (and logged once) rather than failing
// the whole table.
std::optional<nlohmann::json> parseStored(Database& db, const std::string& text,
                                          std::string_view where) {
  // With exceptions switched off, the parser reports bad text as a discarded value, which must be
  // tested before use.
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    db.logFailureOnce("read " + std::string(where), "a stored value is not JSON; skipped");
    return std::nullopt;
  }
  return value;
}

} // namespace

// Object keys come out sorted and without spacing, so equal values give equal text;
// writeRowsLocked relies on this to recognise an unchanged row.
std::string toStoredText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SyncPersistence::RowChange SyncPersistence::RowChange::upsert(nlohmann::json row) {
  // The id is read in its own statement because the next one moves the row away.
  auto id = textOf(row, "_id");
  return RowChange(std::move(id), std::move(row), false);
}

// The row stays null; writeRowsLocked looks only at the id of a removal.
SyncPersistence::RowChange SyncPersistence::RowChange::remove(std::string id) {
  return RowChange(std::move(id), nullptr, true);
}

SyncPersistence::SyncPersistence() : db_(&ui::use<Database>()) {
}

std::vector<nlohmann::json> SyncPersistence::loadTable(std::string_view table) {
  std::vector<nlohmann::json> rows;
  const std::string where = "table " + std::string(table);
  try {
    auto st = db_->prepare("SELECT json FROM sync_rows WHERE tbl = ?1");
    st.bind(1, table);
    while (st.step()) {
      if (auto row = parseStored(*db_, st.text(0), where)) rows.push_back(std::move(*row));
    }
  } catch (const StorageError& e) {
    db_->logFailureOnce("read " + where, e.what());
    // A failure halfway drops the rows already read, so the caller gets an empty table and not a
    // part of one that looks complete.
    rows.clear();
  }
  return rows;
}

// Must run inside the caller's transaction, as it opens none and lets StorageError escape. The
// changes apply in order, so for a repeated id the last one wins. Comparing json alone is enough
// to skip a row, since updated_at is taken from that same json.
std::size_t SyncPersistence::writeRowsLocked(std::string_view table,
                                             std::span<const RowChange> changes) {
  // The WHERE keeps an identical row from being rewritten: only changed rows reach the disk.
  auto upsert = db_->prepare(
      "INSERT INTO sync_rows (tbl, id, json, updated_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (tbl, id) DO UPDATE SET json = excluded.json, updated_at = excluded.updated_at "
      "WHERE sync_rows.json IS NOT excluded.json");
  auto remove = db_->prepare("DELETE FROM sync_rows WHERE tbl = ?1 AND id = ?2");
  std::size_t written = 0;
  for (const auto& change : changes) {
    if (change.id().empty()) continue;
    if (change.isRemoval()) {
      remove.bind(1, table).bind(2, change.id()).run();
      // Counts what the statement really touched: removing an id that is not stored adds 0, as
      // does an upsert of identical text below.
      written += db_->changes();
      remove.reset();
    } else {
      upsert.bind(1, table)
          .bind(2, change.id())
          .bind(3, toStoredText(change.row()))
          .bind(4, textOf(change.row(), "updated_at"))
          .run();
      written += db_->changes();
      upsert.reset();
    }
  }
  return written;
}

std::optional<std::size_t> SyncPersistence::writeRows(std::string_view table,
                                                      std::span<const RowChange> changes) {
  try {
    std::size_t written = 0;
    db_->transaction([&] { written = writeRowsLocked(table, changes); });
    return written;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write table " + std::string(table), e.what());
    return std::nullopt;
  }
}

// Works out the difference from what is stored. With a, b and c stored and a unchanged, b edited
// and d new in rows, the changes are upserts of a, b and d and a removal of c; the result is 3, as
// a is not rewritten. Empty rows empty the table.
std::optional<std::size_t> SyncPersistence::replaceTable(std::string_view table,
                                                         std::span<const nlohmann::json> rows) {
  std::vector<RowChange> changes;
  std::set<std::string, std::less<>> keep;
  for (const auto& row : rows) {
    changes.push_back(RowChange::upsert(row));
    keep.insert(changes.back().id());
  }
  try {
    std::size_t written = 0;
    db_->transaction([&] {
      auto ids = db_->prepare("SELECT id FROM sync_rows WHERE tbl = ?1");
      ids.bind(1, table);
      while (ids.step()) {
        auto id = ids.text(0);
        // The removals are only collected here; writing starts once the id query has run to its
        // end, so rows are not deleted under an open read.
        if (!keep.count(id)) changes.push_back(RowChange::remove(std::move(id)));
      }
      written = writeRowsLocked(table, changes);
    });
    return written;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write table " + std::string(table), e.what());
    return std::nullopt;
  }
}

bool SyncPersistence::clearTable(std::string_view table) {
  try {
    auto st = db_->prepare("DELETE FROM sync_rows WHERE tbl = ?1");
    st.bind(1, table).run();
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("clear table " + std::string(table), e.what());
    return false;
  }
}

bool SyncPersistence::clearAllTables() {
  try {
    db_->exec("DELETE FROM sync_rows");
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("clear tables", e.what());
    return false;
  }
}

// An entry that does not parse is left out of the result but stays in the table, so the list can
// be shorter than the stored queue.
std::vector<nlohmann::json> SyncPersistence::loadOutbox() {
  std::vector<nlohmann::json> entries;
  try {
    auto st = db_->prepare("SELECT json FROM outbox ORDER BY seq");
    while (st.step()) {
      if (auto entry = parseStored(*db_, st.text(0), "outbox"))
        entries.push_back(std::move(*entry));
    }
  } catch (const StorageError& e) {
    db_->logFailureOnce("read outbox", e.what());
    entries.clear();
  }
  return entries;
}

// Needs the caller's transaction, like writeRowsLocked. A new entry gets the highest seq plus one:
// 1 in an empty queue, 4 after 1, 2 and 3. The subquery runs anew for each entry, so a batch keeps
// its given order.
void SyncPersistence::putEntriesLocked(std::span<const nlohmann::json> entries) {
  // A replaced entry keeps its seq, so its place in the queue.
  auto st = db_->prepare("INSERT INTO outbox (seq, id, json) "
                         "VALUES ((SELECT coalesce(max(seq), 0) + 1 FROM outbox), ?1, ?2) "
                         "ON CONFLICT (id) DO UPDATE SET json = excluded.json");
  for (const auto& entry : entries) {
    auto id = textOf(entry, "id");
    // Throwing gives up the whole batch, where writeRowsLocked would skip the item: a queue entry
    // must not vanish while the caller is told it was stored.
    if (id.empty()) throw StorageError("a queue entry without a text id");
    st.bind(1, id).bind(2, toStoredText(entry)).run();
    st.reset();
  }
}

bool SyncPersistence::putOutboxEntries(std::span<const nlohmann::json> entries) {
  try {
    db_->transaction([&] { putEntriesLocked(entries); });
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write outbox", e.what());
    return false;
  }
}

bool SyncPersistence::putOutboxEntry(const nlohmann::json& entry) {
  return putOutboxEntries(std::span(&entry, 1));
}

// Ids that are not queued delete nothing and still count as success.
bool SyncPersistence::removeOutboxEntries(std::span<const std::string> ids) {
  try {
    db_->transaction([&] {
      auto st = db_->prepare("DELETE FROM outbox WHERE id = ?1");
      for (const auto& id : ids) {
        st.bind(1, id).run();
        st.reset();
      }
    });
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write outbox", e.what());
    return false;
  }
}

bool SyncPersistence::clearOutbox() {
  try {
    db_->exec("DELETE FROM outbox");
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("clear outbox", e.what());
    return false;
  }
}

bool SyncPersistence::replaceOutbox(std::span<const nlohmann::json> entries) {
  try {
    // Deleting first makes the numbering start at 1 again, so the given order becomes the queue
    // order. Both steps share the transaction, so the old queue is not lost without the new one
    // being stored.
    db_->transaction([&] {
      db_->exec("DELETE FROM outbox");
      putEntriesLocked(entries);
    });
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write outbox", e.what());
    return false;
  }
}

bool SyncPersistence::recordChange(const nlohmann::json& entry, std::string_view table,
                                   const RowChange& change) {
  try {
    // Checked up front because writeRowsLocked passes over an empty id silently, which would queue
    // the entry without its cached row.
    if (change.id().empty()) throw StorageError("the changed row has no text _id");
    db_->transaction([&] {
      putEntriesLocked(std::span(&entry, 1));
      writeRowsLocked(table, std::span(&change, 1));
    });
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("write outbox", e.what());
    return false;
  }
}

std::optional<std::size_t> SyncPersistence::setAsideOutbox(std::string_view account,
                                                           std::int64_t nowMs) {
  if (account.empty()) return std::nullopt;
  try {
    std::size_t moved = 0;
    db_->transaction([&] {
      // Texts are copied as stored, without parsing, so an entry that loadOutbox would skip is
      // moved too.
      auto read = db_->prepare("SELECT id, json FROM outbox ORDER BY seq");
      // An id already set aside for this account takes the new text and time but keeps its old
      // seq, and with it its place at restore. It still counts as moved.
      auto keep = db_->prepare(
          "INSERT INTO outbox_aside (account, id, json, set_aside_at) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (account, id) DO UPDATE SET json = excluded.json, "
          "set_aside_at = excluded.set_aside_at");
      while (read.step()) {
        keep.bind(1, account).bind(2, read.text(0)).bind(3, read.text(1)).bind(4, nowMs).run();
        keep.reset();
        ++moved;
      }
      db_->exec("DELETE FROM outbox");
    });
    return moved;
  } catch (const StorageError& e) {
    db_->logFailureOnce("set aside outbox", e.what());
    return std::nullopt;
  }
}

std::optional<std::size_t> SyncPersistence::restoreSetAside(std::string_view account) {
  try {
    std::size_t restored = 0;
    db_->transaction([&] {
      // All entries are gathered first because their number decides the seq of the first one.
      std::vector<std::pair<std::string, std::string>> kept;
      auto read = db_->prepare("SELECT id, json FROM outbox_aside WHERE account = ?1 ORDER BY seq");
      read.bind(1, account);
      while (read.step())
        kept.emplace_back(read.text(0), read.text(1));
      // They were queued before anything queued since: they go in front, in their own order.
      std::int64_t front = 1;
      {
        auto min = db_->prepare("SELECT coalesce(min(seq), 1) FROM outbox");
        if (min.step()) front = min.integer(0);
      }
      auto put = db_->prepare("INSERT INTO outbox (seq, id, json) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT (id) DO NOTHING");
      // The block ends just below the queue's lowest seq: three entries before a queue starting at
      // 5 get 2, 3 and 4. Before an empty queue they get -2, -1 and 0, and the next new entry gets
      // 1. Seq may therefore be zero or negative. Staying below the minimum also rules out a clash
      // on seq, which the conflict clause for id would not cover.
      std::int64_t seq = front - static_cast<std::int64_t>(kept.size());
      for (const auto& [id, json] : kept) {
        put.bind(1, seq++).bind(2, id).bind(3, json).run();
        // Adds 0 when the id is already queued. The queued text then wins, its set-aside copy is
        // dropped by the delete below, and the unused seq leaves a harmless gap.
        restored += db_->changes();
        put.reset();
      }
      auto forget = db_->prepare("DELETE FROM outbox_aside WHERE account = ?1");
      forget.bind(1, account).run();
    });
    return restored;
  } catch (const StorageError& e) {
    db_->logFailureOnce("restore outbox", e.what());
    return std::nullopt;
  }
}

// A failed read also gives 0, so 0 does not prove that nothing is set aside.
std::size_t SyncPersistence::setAsideCount(std::string_view account) {
  try {
    auto st = db_->prepare("SELECT count(*) FROM outbox_aside WHERE account = ?1");
    st.bind(1, account);
    return st.step() ? static_cast<std::size_t>(st.integer(0)) : 0;
  } catch (const StorageError& e) {
    db_->logFailureOnce("read outbox aside", e.what());
    return 0;
  }
}

// Succeeds as well when the account has nothing set aside; true means the delete ran, not that
// entries were removed.
bool SyncPersistence::discardSetAside(std::string_view account) {
  try {
    auto st = db_->prepare("DELETE FROM outbox_aside WHERE account = ?1");
    st.bind(1, account).run();
    return true;
  } catch (const StorageError& e) {
    db_->logFailureOnce("discard outbox aside", e.what());
    return false;
  }
}

} // namespace vx::storage
