/*
 * Opens a SQLite connection and runs statements and transactions on it, turning SQLite result
 * codes into exceptions. Database::open is the exception to that: it reports failure through its
 * error string and a null pointer. Statements and transactions borrow the connection, so they must
 * be gone before their Database is destroyed.
 */
#include "sandbox/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vx::sandbox {
namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  // If this throws, the destructor does not run, but SQLite leaves stmt_ null on a failed prepare,
  // so nothing leaks.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "prepare");
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may be gone by the time
  // step() runs. Parameter indexes start at 1, column indexes at 0.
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
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, "step");
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // NULL and empty text both come back as an empty string; isNull tells them apart.
  if (!p) return {};
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::unique_ptr<Database> Database::open(const std::string& path, std::string& error) {
  // Runs before sqlite3_open_v2 so that a new file gets mode 0600 from this call and SQLite finds
  // it already there.
  if (!path.empty()) {
    // The file holds password hashes and the token secret: readable by its owner only.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = "cannot open " + path;
      return nullptr;
    }
    ::close(fd);
  }
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  const char* name = path.empty() ? ":memory:" : path.c_str();
  if (sqlite3_open_v2(name, &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. Its message must be copied
    // before the close frees it.
    error = db ? sqlite3_errmsg(db) : "cannot open the database";
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<Database> out(new Database(db));
  try {
    // SQLite keeps this setting per connection, so it has to be repeated at every open.
    out->exec("PRAGMA foreign_keys = ON");
    if (!path.empty()) {
      out->exec("PRAGMA journal_mode = WAL");
      out->exec("PRAGMA synchronous = NORMAL");
    }
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return out;
}

Database::~Database() {
  sqlite3_close(db_);
}

void Database::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "exec failed";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

Database::Transaction::Transaction(Database& db) : db_(db) {
  // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
  // through the work.
  db_.exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  if (!done_) {
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
      db_.exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Database::Transaction::commit() {
  db_.exec("COMMIT");
  // Set after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
  done_ = true;
}

} // namespace vx::sandbox
