/*
 * Builds the profile database's tables and tracks the layout reached in SQLite's user_version.
 * Opening code calls migrate, which compares that number with kSchemaVersion, then runs the
 * missing steps in array order and raises the number after each one. Tables and number change in
 * the same transaction, so the number tells which steps have run.
 */
#include "ui/core/storage/schema.h"

#include "ui/core/storage/database.h"
#include "ui/runtime/log.h"

#include <array>

namespace vx::storage {
namespace {

// The version is what user_version holds once the SQL has run. Steps must stand in ascending
// order, and the last one must equal kSchemaVersion, or migrate would find work to do at each
// call.
struct Step {
  int version;
  const char* sql;
};

// Append a step for each new layout; never edit a step that has shipped.
constexpr std::array kSteps{
    Step{1, R"sql(
      -- Local storage: plain keys and the sync namespace's small values ("vendrix.sync.meta", …).
      CREATE TABLE local_kv (
        key   TEXT PRIMARY KEY NOT NULL,
        value TEXT NOT NULL
      ) WITHOUT ROWID;

      -- Synced tables, one row per record ("vendrix.sync.table.<name>").
      CREATE TABLE sync_rows (
        tbl        TEXT NOT NULL,
        id         TEXT NOT NULL,
        json       TEXT NOT NULL,
        updated_at TEXT NOT NULL DEFAULT '',
        PRIMARY KEY (tbl, id)
      ) WITHOUT ROWID;

      -- The write queue in its order ("vendrix.sync.outbox"); seq orders it.
      CREATE TABLE outbox (
        seq  INTEGER PRIMARY KEY,
        id   TEXT NOT NULL UNIQUE,
        json TEXT NOT NULL
      );

      -- Queue entries of a signed-out account, kept for that account's next sign-in.
      CREATE TABLE outbox_aside (
        seq        INTEGER PRIMARY KEY AUTOINCREMENT,
        account    TEXT NOT NULL,
        id         TEXT NOT NULL,
        json       TEXT NOT NULL,
        set_aside_at INTEGER NOT NULL,
        UNIQUE (account, id)
      );
    )sql"},
};

// A new SQLite file reports 0, which lies below the first step, so every step runs on it.
int userVersion(Database& db) {
  auto st = db.prepare("PRAGMA user_version");
  return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

} // namespace

void migrate(Database& db) {
  const int current = userVersion(db);
  if (current > kSchemaVersion) {
    logWarn("storage: the profile database has layout {} from a newer Vendrix (this one knows {})",
            current, kSchemaVersion);
    return;
  }
  if (current == kSchemaVersion) return;
  db.transaction([&] {
    for (const auto& step : kSteps) {
      // A database at layout 1 would skip step 1 here and run only the steps added after it.
      if (step.version <= current) continue;
      db.exec(step.sql);
      // PRAGMA takes no parameters; the number is our own constant.
      db.exec("PRAGMA user_version = " + std::to_string(step.version));
    }
  });
  logInfo("storage: profile database layout {} -> {}", current, kSchemaVersion);
}

} // namespace vx::storage
