/*
 * Keeps JSON documents per seller in SQLite, next to small tables for settings, counters,
 * mutations and due receipts. Every document write takes the next number from the shared "seq"
 * counter, which orders list and lets changes be read in pages. Deleting leaves a tombstone that
 * get and list hide but changes still reports, so a reader learns of the removal. migrate must
 * have created the tables before the other methods run. No method opens a transaction, so a caller
 * that needs several calls to succeed or fail together must wrap them in one.
 */
#include "sandbox/store.h"

#include <algorithm>
#include <stdexcept>

namespace vx::sandbox {

// Decides the synced flag of a document when its row is first inserted. Later writes do not touch
// that flag, so adding a name here does not bring rows already stored into changes.
const std::vector<std::string>& syncedTables() {
  static const std::vector<std::string> tables = {
      "products", "orders", "customers", "staff", "suppliers", "purchase_orders", "segments"};
  return tables;
}

bool isSyncedTable(const std::string& name) {
  const auto& t = syncedTables();
  return std::find(t.begin(), t.end(), name) != t.end();
}

Store::Store(Database& db) : db_(db) {
}

void Store::migrate() {
  // IF NOT EXISTS makes this repeatable on a database that is already set up. It also means that
  // an existing table is left as it is: a column added to this text does not reach databases
  // created earlier.
  db_.exec(R"sql(
    CREATE TABLE IF NOT EXISTS documents (
      collection TEXT NOT NULL,
      seller_id  TEXT NOT NULL,
      id         TEXT NOT NULL,
      body       TEXT NOT NULL,
      synced     INTEGER NOT NULL,
      deleted_at TEXT,
      changed_at TEXT NOT NULL,
      seq        INTEGER NOT NULL,
      PRIMARY KEY (collection, seller_id, id)
    );
    CREATE INDEX IF NOT EXISTS documents_by_seq ON documents (seller_id, synced, seq);
    CREATE TABLE IF NOT EXISTS mutations (
      seller_id TEXT NOT NULL, id TEXT NOT NULL, table_name TEXT NOT NULL, row_id TEXT NOT NULL,
      status TEXT NOT NULL, at TEXT NOT NULL, PRIMARY KEY (seller_id, id));
    CREATE TABLE IF NOT EXISTS receipts_due (
      seller_id TEXT NOT NULL, order_id TEXT NOT NULL, due_ms INTEGER NOT NULL,
      PRIMARY KEY (seller_id, order_id));
    CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS users (
      id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL,
      seller_id TEXT NOT NULL, kind TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '',
      active INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL);
    CREATE TABLE IF NOT EXISTS challenges (
      id TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires_ms INTEGER NOT NULL,
      channel TEXT NOT NULL DEFAULT '', code_hash TEXT NOT NULL DEFAULT '',
      code_expires_ms INTEGER NOT NULL DEFAULT 0, sent_ms INTEGER NOT NULL DEFAULT 0,
      attempts INTEGER NOT NULL DEFAULT 0, used INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE IF NOT EXISTS email_codes (
      email TEXT NOT NULL, purpose TEXT NOT NULL, code_hash TEXT NOT NULL,
      expires_ms INTEGER NOT NULL, sent_ms INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (email, purpose));
    CREATE TABLE IF NOT EXISTS verified_emails (email TEXT PRIMARY KEY, at_ms INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS invitations (
      id TEXT PRIMARY KEY, seller_id TEXT NOT NULL, email TEXT NOT NULL, role TEXT NOT NULL,
      permissions TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE, status TEXT NOT NULL,
      expires_ms INTEGER NOT NULL, created_at TEXT NOT NULL);
  )sql");
}

std::optional<json> Store::get(const std::string& collection, const std::string& sellerId,
                               const std::string& id) {
  // A deleted document looks the same as one that never existed; isTombstone tells the two apart.
  auto q = db_.prepare("SELECT body FROM documents WHERE collection = ? AND seller_id = ? AND "
                       "id = ? AND deleted_at IS NULL");
  q.bindAll(collection, sellerId, id);
  if (!q.step()) return std::nullopt;
  return json::parse(q.text(0));
}

bool Store::isTombstone(const std::string& collection, const std::string& sellerId,
                        const std::string& id) {
  auto q = db_.prepare("SELECT 1 FROM documents WHERE collection = ? AND seller_id = ? AND "
                       "id = ? AND deleted_at IS NOT NULL");
  q.bindAll(collection, sellerId, id);
  return q.step();
}

std::vector<json> Store::list(const std::string& collection, const std::string& sellerId) {
  // seq changes with every write, so the order is that of the last change, not of creation: saving
  // A, B and then A again lists B, A.
  auto q = db_.prepare("SELECT body FROM documents WHERE collection = ? AND seller_id = ? AND "
                       "deleted_at IS NULL ORDER BY seq");
  q.bindAll(collection, sellerId);
  std::vector<json> out;
  while (q.step())
    out.push_back(json::parse(q.text(0)));
  return out;
}

void Store::put(const std::string& collection, const std::string& sellerId, const json& doc,
                const std::string& changedAt) {
  // Taken before the insert, so a write that fails afterwards leaves a gap in the numbers unless
  // the caller's transaction undoes both. Readers need rising numbers, not consecutive ones.
  std::int64_t seq = nextCounter("seq", 1);
  // Replaces the whole body instead of merging fields. Setting deleted_at to NULL brings a
  // tombstoned document back under the same id.
  auto q = db_.prepare(
      "INSERT INTO documents (collection, seller_id, id, body, synced, deleted_at, changed_at, "
      "seq) VALUES (?, ?, ?, ?, ?, NULL, ?, ?) ON CONFLICT (collection, seller_id, id) DO UPDATE "
      "SET body = excluded.body, deleted_at = NULL, changed_at = excluded.changed_at, "
      "seq = excluded.seq");
  // The document must carry a string _id, or this throws. The replace handler turns invalid UTF-8
  // into the replacement character, where the default dump would throw and lose the write.
  q.bindAll(collection, sellerId, doc.at("_id").get<std::string>(),
            doc.dump(-1, ' ', false, json::error_handler_t::replace),
            isSyncedTable(collection) ? 1 : 0, changedAt, seq);
  q.run();
}

void Store::tombstone(const std::string& collection, const std::string& sellerId,
                      const std::string& id, const std::string& deletedAt,
                      const std::string& changedAt) {
  std::int64_t seq = nextCounter("seq", 1);
  // The marker takes the place of the body, so the document's former content is gone and changes
  // hands out just the id and the times.
  json marker = {{"_id", id}, {"deleted_at", deletedAt}, {"updated_at", deletedAt}};
  // Also inserts when there is no such row, so a deletion is recorded even for a document this
  // store has not seen.
  auto q = db_.prepare(
      "INSERT INTO documents (collection, seller_id, id, body, synced, deleted_at, changed_at, "
      "seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (collection, seller_id, id) DO UPDATE "
      "SET body = excluded.body, deleted_at = excluded.deleted_at, "
      "changed_at = excluded.changed_at, seq = excluded.seq");
  // deletedAt tells when the document was deleted, while changedAt is what changes compares with
  // its since argument; the two may differ.
  q.bindAll(collection, sellerId, id, marker.dump(), isSyncedTable(collection) ? 1 : 0, deletedAt,
            changedAt, seq);
  q.run();
}

std::vector<Store::Change> Store::changes(const std::string& sellerId, const std::string& since,
                                          std::int64_t afterSeq, int limit) {
  // Deleted rows are included on purpose. changed_at is compared as text, which follows time as
  // long as all values share one ISO format. For the next page, pass the last seq received: with
  // rows 4, 7 and 9 and a limit of 2, afterSeq 0 gives 4 and 7, then afterSeq 7 gives 9.
  auto q = db_.prepare("SELECT collection, body, seq FROM documents WHERE seller_id = ? AND "
                       "synced = 1 AND changed_at > ? AND seq > ? ORDER BY seq LIMIT ?");
  q.bindAll(sellerId, since, afterSeq, limit);
  std::vector<Change> out;
  while (q.step())
    out.push_back({q.text(0), json::parse(q.text(1)), q.integer(2)});
  return out;
}

// Mutation ids are looked up per seller, so two sellers may use the same id without clashing.
bool Store::mutationSeen(const std::string& sellerId, const std::string& mutationId) {
  auto q = db_.prepare("SELECT 1 FROM mutations WHERE seller_id = ? AND id = ?");
  q.bindAll(sellerId, mutationId);
  return q.step();
}

void Store::recordMutation(const std::string& sellerId, const std::string& mutationId,
                           const std::string& table, const std::string& rowId,
                           const std::string& status, const std::string& at) {
  // A repeated id is ignored without an error, and the first recorded status stays.
  auto q = db_.prepare("INSERT OR IGNORE INTO mutations (seller_id, id, table_name, row_id, "
                       "status, at) VALUES (?, ?, ?, ?, ?, ?)");
  q.bindAll(sellerId, mutationId, table, rowId, status, at);
  q.run();
}

void Store::scheduleReceipt(const std::string& sellerId, const std::string& orderId,
                            std::int64_t dueMs) {
  // One row per order: scheduling again moves the due time and does not add a second receipt.
  auto q = db_.prepare("INSERT INTO receipts_due (seller_id, order_id, due_ms) VALUES (?, ?, ?) "
                       "ON CONFLICT (seller_id, order_id) DO UPDATE SET due_ms = excluded.due_ms");
  q.bindAll(sellerId, orderId, dueMs);
  q.run();
}

// Reads and removes in one go, so a receipt is handed out once; a caller that fails to deliver it
// has to schedule it again. With due times 100, 200 and 300, nowMs 200 returns the first two and
// leaves the third.
std::vector<Store::DueReceipt> Store::takeDueReceipts(std::int64_t nowMs) {
  std::vector<DueReceipt> out;
  {
    // The inner block finalizes the query before the delete starts. Both statements must use the
    // same nowMs, or rows could be deleted without having been returned.
    auto q = db_.prepare(
        "SELECT seller_id, order_id FROM receipts_due WHERE due_ms <= ? ORDER BY due_ms");
    q.bind(1, nowMs);
    while (q.step())
      out.push_back({q.text(0), q.text(1)});
  }
  auto del = db_.prepare("DELETE FROM receipts_due WHERE due_ms <= ?");
  del.bind(1, nowMs);
  del.run();
  return out;
}

std::optional<std::string> Store::setting(const std::string& key) {
  auto q = db_.prepare("SELECT value FROM settings WHERE key = ?");
  q.bind(1, key);
  // An absent key gives nullopt, which differs from a key stored with empty text.
  if (!q.step()) return std::nullopt;
  return q.text(0);
}

void Store::setSetting(const std::string& key, const std::string& value) {
  auto q = db_.prepare("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO "
                       "UPDATE SET value = excluded.value");
  q.bindAll(key, value);
  q.run();
}

std::int64_t Store::nextCounter(const std::string& name, std::int64_t first) {
  // The insert and the increment are one statement, so no other writer can slip between reading
  // and raising the value. `first` counts just when the counter is new: starting from 1, calls
  // return 1, 2, 3.
  auto q = db_.prepare("INSERT INTO counters (name, value) VALUES (?, ?) ON CONFLICT (name) DO "
                       "UPDATE SET value = value + 1 RETURNING value");
  q.bindAll(name, first);
  if (!q.step()) throw std::runtime_error("counter did not advance");
  std::int64_t value = q.integer(0);
  // Steps past the returned row so that the statement finishes here, and an error at that point
  // throws instead of being lost in the destructor.
  q.run();
  return value;
}

bool Store::hasAnySeller() {
  // Looks at owner accounts, not at seller documents; staff accounts do not count, and inactive
  // owners do.
  auto q = db_.prepare("SELECT 1 FROM users WHERE kind = 'owner' LIMIT 1");
  return q.step();
}

} // namespace vx::sandbox
