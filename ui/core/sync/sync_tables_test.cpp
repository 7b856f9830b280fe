/*
 * Exercises the table stores through a running interface on a virtual clock, with a fresh profile
 * for each test. Changes go in through applyRow, applyRows or applyLocal, and results are read
 * from the current snapshot, from a listener's call count and from the database through a second
 * SyncPersistence. Rows reach the database once h.advance has moved the clock through the write
 * delay, so the order of changes, advances and reads matters.
 */
#include "ui/core/sync/sync_test_support.h"

#include <sqlite3.h>

namespace vx::sync {
namespace {

using nlohmann::json;
using testing::product;
using testing::SyncFixture;

using Tables = SyncFixture;

TEST_F(Tables, BackendRowsFollowTheTimestampRule) {
  auto& products = getTableStore("products");
  products.applyRow(product("p1", "2025-12-15T10:00:00.000Z", "Sugar"));
  products.applyRow(json{{"_id", "p2"}, {"title", "No time"}});
  products.applyRow(product("p3", "2025-12-15T10:00:00.000Z", "Salt"));

  struct Case {
    const char* what;
    json incoming;
    std::string id;
    json expectTitle; // null: the row is gone
  };
  // The cases run in order on one table, so each starts from what the one before left: p1 refuses
  // 09:59:59.999Z against 10:00:00.000Z, accepts the equal time, then loses its title to a newer
  // row that has none.
  const Case cases[] = {
      {"an older row is ignored", product("p1", "2025-12-15T09:59:59.999Z", "Old"), "p1", "Sugar"},
      {"an equal time replaces", product("p1", "2025-12-15T10:00:00.000Z", "Equal"), "p1", "Equal"},
      {"a newer row replaces whole",
       json{{"_id", "p1"}, {"updated_at", "2025-12-16T00:00:00.000Z"}}, "p1", nullptr},
      {"a cached row without a time takes anything", json{{"_id", "p2"}, {"title", "Any"}}, "p2",
       "Any"},
      {"a row without a time loses to a timed one", json{{"_id", "p3"}, {"title", "Untimed"}}, "p3",
       "Salt"},
  };
  for (const auto& c : cases) {
    products.applyRow(c.incoming);
    json r = row("products", c.id);
    // A null expectation checks just that `title` is absent. That holds for a row replaced whole,
    // and also for a missing row, since contains() on a null json is false.
    if (c.expectTitle.is_null()) {
      EXPECT_FALSE(r.contains("title")) << c.what;
    } else {
      EXPECT_EQ(r.value("title", json()), c.expectTitle) << c.what;
    }
  }

  // The marker carries no `updated_at` while the cached p3 has one, so the removal does not depend
  // on the time comparison.
  products.applyRow(json{{"_id", "p3"}, {"deleted_at", "2025-12-17T00:00:00.000Z"}});
  EXPECT_TRUE(row("products", "p3").is_null()) << "a deletion marker removes the row";
  EXPECT_FALSE(products.applyRow(json{{"title", "no id"}})) << "a row without _id is skipped";
}

TEST_F(Tables, SnapshotsAreReplacedNeverChanged) {
  auto& orders = getTableStore("orders");
  // Loading first takes the version off 0, so the +1 checked below counts the new row alone.
  orders.hydrate();
  SnapshotPtr before = orders.getSnapshot();
  int calls = 0;
  auto subscription = orders.subscribe([&] { ++calls; });
  orders.applyRow(json{{"_id", "o1"}, {"total", 10}});
  SnapshotPtr after = orders.getSnapshot();
  EXPECT_NE(before, after);
  EXPECT_TRUE(before->rows.empty()) << "the old snapshot still shows the old rows";
  EXPECT_EQ(after->version, before->version + 1);
  EXPECT_EQ(calls, 1);
  // Neither copy has an `updated_at`, so the timestamp rule would let this row in; false comes
  // from its content being equal, and the snapshot pointer stays the same.
  EXPECT_FALSE(orders.applyRow(json{{"_id", "o1"}, {"total", 10}})) << "the same row again";
  EXPECT_EQ(orders.getSnapshot(), after);
  orders.applyLocal("upsert", json{{"_id", "o1"}, {"note", "merged"}});
  EXPECT_EQ(row("orders", "o1"), (json{{"_id", "o1"}, {"total", 10}, {"note", "merged"}}));
  EXPECT_EQ(calls, 2);
  subscription.reset();
}

TEST_F(Tables, ChangedRowsAloneAreWrittenAfterTheDelay) {
  auto& products = getTableStore("products");
  std::vector<json> rows;
  for (int i = 0; i < 1000; ++i)
    rows.push_back(product("p" + std::to_string(i), "2025-12-15T10:00:00.000Z", "Item"));
  products.applyRows(rows);
  storage::SyncPersistence stored(h.context().get<storage::Database>());
  EXPECT_TRUE(stored.loadTable("products").empty()) << "nothing is written before 200 ms";
  h.advance(199);
  EXPECT_TRUE(stored.loadTable("products").empty());
  h.advance(1);
  EXPECT_EQ(stored.loadTable("products").size(), 1000u);

  sqlite3* db = h.context().get<storage::Database>().handle();
  const int before = sqlite3_total_changes(db);
  // Both edits are newer than the cached p7 and fall within one 200 ms window. Pending ids are
  // kept in a set, so p7 is marked once and the single write carries the last title.
  products.applyRow(product("p7", "2025-12-15T11:00:00.000Z", "Renamed"));
  products.applyRow(product("p7", "2025-12-15T11:00:01.000Z", "Renamed again"));
  h.advance(200);
  EXPECT_EQ(sqlite3_total_changes(db) - before, 1) << "one changed row, one row written";
}

TEST_F(Tables, ARunLoadsWhatTheLastOneStoredAndClearingRemovesIt) {
  {
    // Plays the earlier run through a second connection to the same profile directory, closed at
    // the end of this scope before the store is changed.
    storage::Database other(profile.dir());
    storage::SyncPersistence tables(other);
    const json stored[] = {json{{"_id", "c1"}, {"first_name", "Wanjiru"}}, json{{"name", "no id"}}};
    tables.replaceTable("customers", stored);
  }
  auto& customers = getTableStore("customers");
  // A change before anything loaded the table does not hide what was stored.
  customers.applyLocal("upsert", json{{"_id", "c2"}, {"first_name", "Otieno"}});
  // Two rows are c1 from the database and c2 from the local change; the stored row without `_id`
  // is not counted.
  EXPECT_EQ(customers.getSnapshot()->rows.size(), 2u);
  EXPECT_EQ(readTable("customers").size(), 2u);

  const auto generation = getCacheGeneration();
  clearAllTables();
  EXPECT_EQ(getCacheGeneration(), generation + 1);
  EXPECT_TRUE(readTable("customers").empty());
  // Runs the clock well beyond the 200 ms delay, so the write marked for c2 would have happened by
  // now had the clear left it pending.
  h.advance(1000);
  EXPECT_TRUE(
      storage::SyncPersistence(h.context().get<storage::Database>()).loadTable("customers").empty())
      << "a write pending before the clear is not replayed after it";
}

TEST_F(Tables, UnknownTablesAreRefused) {
  EXPECT_THROW(getTableStore("locations"), std::invalid_argument);
  EXPECT_EQ(SYNC_TABLES.size(), 7u);
  EXPECT_EQ(SYNC_TABLES[5], "purchase_orders");
}

} // namespace
} // namespace vx::sync
