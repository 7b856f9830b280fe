/*
 * Opens the profile's SQLite database, recovers from a damaged file and wraps statements so that
 * SQLite error codes become StorageError. The constructor secures the folder, then open() connects
 * and configure() sets up the journal and the schema. A file reported as corrupt or not a database
 * goes through moveAsideAndRecover, which renames it, opens a fresh one and lets restore copy back
 * what was salvaged; other failures leave db_ null and openFailure_ filled. Transactions nest
 * through depth_, which begin, commit and rollback must keep in step with SQLite.
 */
#include "ui/core/storage/database.h"

#include "ui/core/storage/data_directory.h"
#include "ui/core/storage/keys.h"
#include "ui/core/storage/salvage.h"
#include "ui/core/storage/schema.h"
#include "ui/runtime/log.h"

#include <chrono>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vx::storage {
namespace {

// sqlite3_errmsg describes the latest call on the connection, so this must run before any other
// call on it.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "database not open"));
}

// The database file is created 0600 before SQLite opens it; its -wal and -shm files copy that
// mode. The directory's 0700 is the real fence, this keeps the file private if it is moved.
void createPrivateFile(const std::filesystem::path& file) {
  // Without O_TRUNC an existing database keeps its content. The 0600 applies only to a file
  // created here, so an older, looser file is corrected by the fchmod below.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return; // SQLite reports the reason when it tries itself
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) ::fchmod(fd, 0600);
  ::close(fd);
}

std::string describeFailure(int code, const std::filesystem::path& file) {
  switch (code) {
  case SQLITE_FULL:
    return "the disk is full";
  case SQLITE_READONLY:
  case SQLITE_PERM:
    return "the profile database " + file.string() + " cannot be written";
  case SQLITE_IOERR:
    return "the disk could not be written or read";
  case SQLITE_OK: // our own check failed (the WAL journal could not be set up)
    return "the profile database " + file.string() + " could not be set up";
  default:
    return "the profile database " + file.string() + " cannot be created or opened (" +
           sqlite3_errstr(code) + ")";
  }
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (!db) fail(db, "prepare");
  // The length is passed because a string_view need not end in a zero byte. The null tail pointer
  // means that only the first statement in the text is compiled.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK)
    fail(db, "prepare");
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

// The source is left with a null stmt_, which sqlite3_finalize accepts as a no-op, so the
// statement is finalized once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
  // before step().
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values; clearing them makes a parameter that is not bound
  // again NULL instead of the previous row's value.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int column) const {
  // The text is fetched before its byte count because fetching may convert the value and change
  // its length. NULL becomes an empty string; isNull() tells the two apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database() : Database(dataDirectory()) {
}

Database::Database(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::string error;
  if (!ensurePrivateDirectory(directory_, error)) {
    logFailureOnce("open", error);
    openFailure_ = "the profile folder " + directory_.string() + " cannot be used (" + error + ")";
    return;
  }
  if (open()) return;
  // The code must be read before the handle is closed. A null db_ means that open() already closed
  // it, and that counts as SQLITE_CANTOPEN.
  const int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  // Only damage to the file itself leads to moving it. A full disk or a read-only file leaves the
  // existing database where it is.
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    moveAsideAndRecover();
  } else {
    openFailure_ = describeFailure(code, file());
  }
}

void Database::moveAsideAndRecover() {
  // An unreadable file (not a database, damaged beyond use) is moved aside, not deleted, so it
  // can still be examined, and the profile starts afresh instead of never storing again.
  const auto stamp = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
  // All three files share one new base name, so the journal becomes vendrix.db.unreadable-N-wal
  // for stamp N. restore() builds the journal's path by that same rule.
  const std::filesystem::path aside = file().string() + ".unreadable-" + stamp;
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    auto from = file().string() + suffix;
    if (std::filesystem::exists(from, ec))
      std::filesystem::rename(from, aside.string() + suffix, ec);
  }
  logWarn("storage: the profile database could not be read; it was moved aside as {}",
          aside.string());
  if (!open()) {
    const int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openFailure_ = describeFailure(code, file());
  }
  // Runs even if the fresh database did not open: restore() then only counts what waits in the
  // file kept aside.
  restore(aside);
}

void Database::restore(const std::filesystem::path& damaged) {
  const SalvagedProfile found = salvageProfile(damaged, damaged.string() + "-wal");
  Recovery report;
  report.keptAs = damaged;
  report.unreadable = found.unreadableOutboxRows;
  if (db_) {
    try {
      // One transaction for all three tables: a failure part-way leaves the new database without
      // any of the salvaged rows.
      transaction([&] {
        auto queue = prepare("INSERT OR IGNORE INTO outbox (seq, id, json) VALUES (?, ?, ?)");
        for (const auto& row : found.outbox) {
          // The salvaged seq is written back unchanged, so entries keep their queue numbers.
          queue.bind(1, row.seq).bind(2, row.id).bind(3, row.json);
          queue.run();
          queue.reset();
          // With exceptions off, unparsable text gives a discarded value that is not an object, so
          // that row counts as another change, not as a sale.
          auto entry = nlohmann::json::parse(row.json, nullptr, false);
          const bool sale = entry.is_object() && entry.value("table", "") == "orders";
          ++(sale ? report.queuedSales : report.queuedChanges);
        }
        auto aside = prepare("INSERT OR IGNORE INTO outbox_aside (account, id, json, set_aside_at) "
                             "VALUES (?, ?, ?, ?)");
        for (const auto& row : found.aside) {
          aside.bind(1, row.account).bind(2, row.id).bind(3, row.json).bind(4, row.setAsideAt);
          aside.run();
          aside.reset();
          ++report.keptForAccounts;
        }
        auto kv = prepare("INSERT OR IGNORE INTO local_kv (key, value) VALUES (?, ?)");
        for (const auto& [key, value] : found.keyValues) {
          // The synced tables are not taken back, so their pull time must not be either: the
          // next pull is a full one.
          if (key == syncStoredKey(KEYS.meta)) continue;
          kv.bind(1, key).bind(2, value);
          kv.run();
          kv.reset();
          ++report.settings;
        }
      });
      // Reached only once transaction() has returned, that is, after the commit succeeded.
      report.restored = true;
    } catch (const StorageError& e) {
      logFailureOnce("recover", e.what());
      // The rollback undid the inserts, so the counts made on the way no longer hold. If the third
      // row failed, the two before it are gone too and everything but `unreadable` returns to
      // zero.
      report = Recovery{damaged, 0, 0, 0, 0, found.unreadableOutboxRows, false};
    }
  }
  if (!report.restored) {
    // Nothing could be written: say how much is waiting in the file kept aside.
    report.queuedSales = report.queuedChanges = 0;
    for (const auto& row : found.outbox) {
      auto entry = nlohmann::json::parse(row.json, nullptr, false);
      ++(entry.is_object() && entry.value("table", "") == "orders" ? report.queuedSales
                                                                   : report.queuedChanges);
    }
  }
  logWarn("storage: from the damaged database {} queued sale(s), {} other queued change(s), {} "
          "set-aside change(s) and {} setting(s) were {}; {} queued row(s) could not be read "
          "({} of {} pages parsed)",
          report.queuedSales, report.queuedChanges, report.keptForAccounts, report.settings,
          report.restored ? "put back" : "found but could not be stored", report.unreadable,
          found.pagesRead, found.pagesRead + found.pagesSkipped);
  // Set whether or not the rows could be stored; `restored` tells which.
  recovery_ = std::move(report);
}

Database::~Database() {
  // With statements still alive, sqlite3_close_v2 postpones the real close until the last one is
  // finalized, where sqlite3_close would refuse.
  if (db_) sqlite3_close_v2(db_);
}

// Failure has two forms: db_ is null when the connection itself failed, and still open when
// configure() threw.
bool Database::open() {
  createPrivateFile(file());
  if (sqlite3_open_v2(file().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    logFailureOnce("open", db_ ? sqlite3_errmsg(db_) : "out of memory");
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  try {
    // SQLite reads the file lazily, so a damaged one typically passes sqlite3_open_v2 and is first
    // noticed here.
    configure();
    return true;
  } catch (const StorageError& e) {
    logFailureOnce("open", e.what());
    return false; // db_ stays open so the caller can read the error code
  }
}

void Database::configure() {
  // Another Vendrix on the same profile may hold the write lock for a moment.
  sqlite3_busy_timeout(db_, 1000);
  {
    auto st = prepare("PRAGMA journal_mode = WAL");
    if (!st.step() || st.text(0) != "wal") throw StorageError("open: WAL journal not available");
  }
  exec("PRAGMA synchronous = FULL");
  // Runs last, so that the schema's own writes already go through the WAL journal with full sync.
  migrate(*this);
}

// 0 stands for a closed database as well as for a new one, since SQLite starts user_version at 0.
int Database::schemaVersion() const {
  if (!db_) return 0;
  Statement st(db_, "PRAGMA user_version");
  return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

Statement Database::prepare(std::string_view sql) {
  return Statement(db_, sql);
}

std::size_t Database::changes() const {
  return db_ ? static_cast<std::size_t>(sqlite3_changes(db_)) : 0;
}

void Database::exec(std::string_view sql) {
  if (!db_) fail(db_, "exec");
  // sqlite3_exec needs zero-terminated text, which a string_view does not promise.
  std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is copied first because SQLite allocated it and the next line frees it.
    std::string reason = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StorageError("exec: " + reason);
  }
}

void Database::begin() {
  // IMMEDIATE takes the write lock up front, so a transaction never fails half-way for a lock.
  exec(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
  // Counted only after the statement succeeded. A begin() that throws leaves depth_ as it was, and
  // transaction() calls it outside its try block, so no rollback follows.
  ++depth_;
}

void Database::commit() {
  --depth_;
  try {
    // Every inner level uses the same savepoint name; SQLite picks the most recent match, which is
    // the level being closed. At depth 2 the decrement gives 1 and releases; at depth 1 it gives 0
    // and commits.
    exec(depth_ == 0 ? "COMMIT" : "RELEASE nested");
  } catch (...) {
    // Puts the level back because rollback() takes it off again itself.
    ++depth_;
    rollback();
    throw;
  }
}

void Database::rollback() {
  --depth_;
  if (!db_) return;
  if (depth_ == 0) {
    // Autocommit is back on when SQLite has already rolled back by itself, as it may on a full
    // disk; a second ROLLBACK would be an error. Results are ignored here because an exception is
    // already on its way.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE takes it
    // off.
    sqlite3_exec(db_, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
  }
}

void Database::logFailureOnce(std::string_view what, std::string_view detail) {
  // Only `what` is compared, so a second "open" failure with another reason is not logged by this
  // object.
  if (logged_.find(what) != logged_.end()) return;
  logged_.emplace(what);
  logWarn("storage: {} failed: {}", what, detail);
}

} // namespace vx::storage
