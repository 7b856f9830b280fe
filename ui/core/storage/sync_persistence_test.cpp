/*
 * Checks the stored queue of changes, the synced rows and the set-aside queues by writing through
 * SyncPersistence and reading back, on a throwaway profile directory. Where durability matters, a
 * test ends the scope that holds the Database and opens the same directory again, so what it then
 * reads must have come from disk. Order and all-or-nothing behaviour are judged by the ids and
 * counts left after a write.
 */
#include "ui/core/storage/sync_persistence.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/storage/test_profile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vx::storage {
namespace {

using nlohmann::json;
using RowChange = SyncPersistence::RowChange;
using testing::TempProfile;

// The id names the queue entry and rowId the row it carries. Passing another tries under the same
// id gives a changed version of one entry.
json entry(const std::string& id, const std::string& rowId, int tries = 0) {
  return {{"id", id},
          {"table", "orders"},
          {"op", "upsert"},
          {"row", {{"_id", rowId}}},
          {"tries", tries}};
}

// Keeps the order of the entries, so comparing the result checks sequence as well as membership.
std::vector<std::string> idsOf(const std::vector<json>& entries) {
  std::vector<std::string> ids;
  for (const auto& e : entries)
    ids.push_back(e["id"]);
  return ids;
}

TEST(Outbox, AnAppendSurvivesClosingAndReopening) {
  TempProfile tmp;
  {
    // Both objects end with this block, so the Database opened below starts without their memory.
    Database db(tmp.dir());
    SyncPersistence tables(db);
    ASSERT_TRUE(tables.putOutboxEntry(entry("m1", "o1")));
    ASSERT_TRUE(tables.putOutboxEntry(entry("m2", "o2")));
  }
  Database db(tmp.dir());
  auto entries = SyncPersistence(db).loadOutbox();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], entry("m1", "o1"));
  EXPECT_EQ(entries[1], entry("m2", "o2"));
}

TEST(Outbox, KeepsItsOrderWhenEntriesAreReplacedOrRemoved) {
  TempProfile tmp;
  Database db(tmp.dir());
  SyncPersistence tables(db);
  const json first[] = {entry("m1", "o1"), entry("m2", "o2"), entry("m3", "o3")};
  ASSERT_TRUE(tables.putOutboxEntries(first));
  ASSERT_TRUE(tables.putOutboxEntry(entry("m1", "o1", 3))); // a failed try keeps its place
  // "unknown" was never queued: removing a missing id is no failure and must not stop the removal
  // of m2.
  const std::string gone[] = {"m2", "unknown"};
  ASSERT_TRUE(tables.removeOutboxEntries(gone));
  ASSERT_TRUE(tables.putOutboxEntry(entry("m4", "o4")));
  auto entries = tables.loadOutbox();
  // From m1, m2, m3 the removal takes m2 and the append adds m4 at the end; m1 stays first
  // although it was written again with tries 3.
  EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"m1", "m3", "m4"}));
  EXPECT_EQ(entries[0]["tries"], 3);

  // A batch with one bad entry stores none of it.
  const json bad[] = {entry("m5", "o5"), json{{"table", "orders"}}};
  // The entry without an id comes second, so a count still at 3 shows that the valid m5 ahead of
  // it was not kept either.
  EXPECT_FALSE(tables.putOutboxEntries(bad));
  EXPECT_EQ(tables.loadOutbox().size(), 3u);
  ASSERT_TRUE(tables.clearOutbox());
  EXPECT_TRUE(tables.loadOutbox().empty());
}

TEST(SyncRows, OnlyTheChangedRowIsWritten) {
  TempProfile tmp;
  Database db(tmp.dir());
  SyncPersistence tables(db);
  std::vector<RowChange> rows;
  for (int i = 1; i <= 3; ++i)
    rows.push_back(RowChange::upsert({{"_id", "p" + std::to_string(i)}, {"stock", i}}));
  EXPECT_EQ(tables.writeRows("products", rows), 3u);

  // Only p2 differs from what is stored. p1 and p3 are handed over again unchanged and must be
  // neither counted nor written.
  rows[1] = RowChange::upsert({{"_id", "p2"}, {"stock", 20}, {"updated_at", "2026-03-01"}});
  // SQLite's running total of changed rows on this connection gives a second measure, independent
  // of the count writeRows reports.
  const int before = sqlite3_total_changes(db.handle());
  EXPECT_EQ(tables.writeRows("products", rows), 1u);
  EXPECT_EQ(sqlite3_total_changes(db.handle()) - before, 1);

  // Of these three only the removal of p3 has an effect: an id that is not stored removes nothing,
  // and a row without "_id" is passed over.
  const RowChange removals[] = {RowChange::remove("p3"), RowChange::remove("never-there"),
                                RowChange::upsert({{"title", "no id"}})};
  EXPECT_EQ(tables.writeRows("products", removals), 1u);
  auto stored = tables.loadTable("products");
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& row : stored)
    EXPECT_EQ(row["stock"], row["_id"] == "p2" ? 20 : 1);
}

TEST(SyncRows, TablesAreClearedOneByOneOrAllTogether) {
  TempProfile tmp;
  Database db(tmp.dir());
  SyncPersistence tables(db);
  const RowChange one[] = {RowChange::upsert({{"_id", "x1"}})};
  // The same row id goes into each table, so clearing orders while products keeps its row shows
  // that rows are told apart by table name too.
  for (const char* table : {"products", "orders", "customers"})
    ASSERT_TRUE(tables.writeRows(table, one));
  ASSERT_TRUE(tables.clearTable("orders"));
  EXPECT_TRUE(tables.loadTable("orders").empty());
  EXPECT_EQ(tables.loadTable("products").size(), 1u);
  ASSERT_TRUE(tables.clearAllTables());
  EXPECT_TRUE(tables.loadTable("products").empty());
  EXPECT_TRUE(tables.loadTable("customers").empty());
}

// A sale is recorded in the queue and the orders table together: if either write fails,
// neither is stored.
TEST(SyncRows, AQueueEntryAndItsRowAreStoredTogetherOrNotAtAll) {
  // The nullptr pass has no trigger and must store both parts; each other pass makes the insert
  // into one of the two tables fail.
  const char* failing[] = {nullptr, "sync_rows", "outbox"};
  for (const char* table : failing) {
    TempProfile tmp;
    Database db(tmp.dir());
    SyncPersistence tables(db);
    if (table) {
      // RAISE(ABORT) undoes only the failing statement and leaves an open transaction and its
      // earlier writes standing. The other table therefore stays empty only if recordChange itself
      // rolls back.
      db.exec(std::string("CREATE TEMP TRIGGER fail BEFORE INSERT ON main.") + table +
              " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    const json sale = {{"_id", "o1"}, {"order_number", "OFF-ABC123"}, {"total", 54.97}};
    const bool stored = tables.recordChange(entry("m1", "o1"), "orders", RowChange::upsert(sale));
    EXPECT_EQ(stored, table == nullptr);
    EXPECT_EQ(tables.loadOutbox().size(), stored ? 1u : 0u) << (table ? table : "none");
    EXPECT_EQ(tables.loadTable("orders").size(), stored ? 1u : 0u) << (table ? table : "none");
  }
}

TEST(SetAside, EntriesComeBackOnlyToTheirOwnAccount) {
  TempProfile tmp;
  {
    Database db(tmp.dir());
    SyncPersistence tables(db);
    const json queued[] = {entry("a1", "o1"), entry("a2", "o2")};
    ASSERT_TRUE(tables.putOutboxEntries(queued));
    EXPECT_EQ(tables.setAsideOutbox("seller-a", 1000), 2u);
    EXPECT_TRUE(tables.loadOutbox().empty());
    EXPECT_TRUE(SyncStorage(db).get(KEYS.outbox).is_null());
  }
  Database db(tmp.dir()); // kept across a restart too
  SyncPersistence tables(db);
  EXPECT_EQ(tables.setAsideCount("seller-a"), 2u);

  // Another account's restore moves nothing and must leave the two entries of seller-a where they
  // are.
  EXPECT_EQ(tables.restoreSetAside("seller-b"), 0u);
  EXPECT_TRUE(tables.loadOutbox().empty());
  EXPECT_EQ(tables.setAsideCount("seller-a"), 2u);

  ASSERT_TRUE(tables.putOutboxEntry(entry("a3", "o3"))); // sold before the restore ran
  EXPECT_EQ(tables.restoreSetAside("seller-a"), 2u);
  // Restored entries go ahead of a3, which was queued while they were set aside.
  EXPECT_EQ(idsOf(tables.loadOutbox()), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(tables.setAsideCount("seller-a"), 0u);
  // An append after the restore must still come last, behind the entries just put in front.
  ASSERT_TRUE(tables.putOutboxEntry(entry("a4", "o4")));
  EXPECT_EQ(idsOf(tables.loadOutbox()), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
}

} // namespace
} // namespace vx::storage
