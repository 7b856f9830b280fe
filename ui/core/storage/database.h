#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vx::storage {

// A failed statement inside the storage module. The facades turn it into "absent" or "not
// written" and log it; it never reaches a screen.
class StorageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One prepared statement; values are always bound, never spliced into the text.
class Statement {
public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  // Parameters count from 1, as in SQL.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bindNull(int index);

  bool step(); // true while a result row is ready
  void run();  // steps to the end
  void reset();

  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The profile's one SQLite database, opened once per running interface (a Context service; tests
// give a directory of their own). WAL journal; synchronous=FULL on every open, because the
// setting belongs to the connection and the outbox must survive a power cut once committed.
// Used only from the interface thread.
//
// When the database cannot be opened at all, the object stays usable but `available()` is false:
// every statement fails, reads come back absent and writes report that nothing was stored, and
// `openFailure()` says why, for the screen.
//
// A file SQLite cannot read (damaged, truncated) is moved aside, never deleted; what can still
// be read of it (see salvage.h) is written into the fresh database before anything else runs,
// so queued sales are sent after all, and `recovery()` tells what happened.
class Database {
public:
  struct Recovery {
    std::filesystem::path keptAs;    // the damaged file, renamed aside
    std::size_t queuedSales = 0;     // queue entries of sales put back in the queue
    std::size_t queuedChanges = 0;   // other queue entries put back
    std::size_t keptForAccounts = 0; // set-aside entries of signed-out accounts put back
    std::size_t settings = 0;        // key-value rows put back (session, till, printer …)
    std::size_t unreadable = 0;      // queue entries found but unreadable (those on lost pages
                                     // cannot be counted)
    bool restored = false;           // false: nothing could be written into the new database
  };

  static constexpr std::string_view kFileName = "vendrix.db";

  Database(); // the user's data directory (see dataDirectory())
  explicit Database(std::filesystem::path directory);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool available() const { return db_ != nullptr; }
  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path file() const { return directory_ / kFileName; }
  int schemaVersion() const;
  const std::optional<Recovery>& recovery() const { return recovery_; }
  const std::string& openFailure() const { return openFailure_; }
  sqlite3* handle() const { return db_; } // tests and diagnostics

  Statement prepare(std::string_view sql);
  void exec(std::string_view sql);
  // Rows changed by the last statement (sqlite3_changes).
  std::size_t changes() const;

  // Runs `work` in one transaction: all of it is stored or none of it. Nested calls become
  // savepoints of the outer transaction. Rethrows what `work` threw, after rolling back.
  template <class Work> void transaction(Work&& work) {
    begin();
    try {
      work();
    } catch (...) {
      rollback();
      throw;
    }
    commit();
  }

  // Storage failures are logged once per kind, so a full disk does not log on every keystroke.
  // `what` names the operation and key, `detail` the reason; neither may carry a stored value.
  void logFailureOnce(std::string_view what, std::string_view detail);

private:
  bool open();
  void configure();
  void moveAsideAndRecover();
  void restore(const std::filesystem::path& damaged);
  void begin();
  void commit();
  void rollback();

  std::filesystem::path directory_;
  sqlite3* db_ = nullptr;
  int depth_ = 0;
  std::set<std::string, std::less<>> logged_;
  std::optional<Recovery> recovery_;
  std::string openFailure_;
};

} // namespace vx::storage
