/*
 * Checks the SyncStorage facade against the layers beneath it. The fixture puts a LocalStorage and
 * a SyncStorage on one Database, so a test can write through one and look through the other to see
 * under which key and in what form a value was stored. The last test stays outside the fixture
 * because it must block the profile directory before the Database is built.
 */
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/core/storage/test_profile.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vx::storage {
namespace {

using nlohmann::json;
using testing::LogCapture;
using testing::TempProfile;

// Members are built in the order declared and destroyed in reverse: the Database needs the
// directory, and both facades need the Database.
class SyncStorageTest : public ::testing::Test {
protected:
  TempProfile tmp;
  Database db{tmp.dir()};
  LocalStorage local{db};
  SyncStorage sync{db};
};

TEST_F(SyncStorageTest, ValuesRoundTripUnderTheSyncPrefix) {
  const json values[] = {"cash",
                         true,
                         42,
                         1.5,
                         json::array({"a", "b"}),
                         json{{"_id", "loc1"}, {"name", "Moi Avenue"}}};
  for (const auto& value : values) {
    // One key is used for all the values, so each set also has to replace the value before it.
    EXPECT_TRUE(sync.set("pos.till_location", value));
    EXPECT_EQ(sync.get("pos.till_location"), value);
    // The stored text is JSON, not the bare value: the string cash is kept as six characters,
    // quotes included.
    EXPECT_EQ(local.getItem("vendrix.sync.pos.till_location"), value.dump());
  }
  // The plain key of the same name is a different key.
  EXPECT_FALSE(local.getItem("pos.till_location"));
  EXPECT_TRUE(sync.remove("pos.till_location"));
  EXPECT_TRUE(sync.get("pos.till_location").is_null());
  EXPECT_FALSE(local.getItem("vendrix.sync.pos.till_location"));
}

TEST_F(SyncStorageTest, AnAbsentOrCorruptValueReadsAsAbsentAndIsLoggedOnce) {
  EXPECT_TRUE(sync.get(KEYS.meta).is_null());

  LogCapture logs;
  // Written past the facade and cut off inside a string, so the parse has to fail.
  ASSERT_TRUE(local.setItem("vendrix.sync.meta", "{\"lastPulledAt\": \"2026-03-0"));
  EXPECT_TRUE(sync.get(KEYS.meta).is_null());
  EXPECT_TRUE(sync.get(KEYS.meta).is_null());
  EXPECT_EQ(logs.count("vendrix.sync.meta"), 1u);
  EXPECT_EQ(logs.count("2026-03-0"), 0u) << "a stored value never reaches the log";

  // A new set replaces the unreadable text, after which the key reads normally again.
  EXPECT_TRUE(sync.set(KEYS.meta, json{{"lastPulledAt", "2026-03-01T08:00:00Z"}}));
  EXPECT_EQ(sync.get(KEYS.meta)["lastPulledAt"], "2026-03-01T08:00:00Z");
}

TEST_F(SyncStorageTest, TableAndOutboxKeysKeepTheirMeaning) {
  const json a = {{"_id", "p1"}, {"title", "Unga 2kg"}};
  const json b = {{"_id", "p2"}, {"title", "Sukari 1kg"}};
  EXPECT_TRUE(sync.get(KEYS.table("products")).is_null());
  ASSERT_TRUE(sync.set(KEYS.table("products"), json{{"rows", {a, b}}}));
  auto rows = sync.get(KEYS.table("products"))["rows"];
  ASSERT_EQ(rows.size(), 2u);
  // Both orders are accepted, so nothing here relies on the order in which a table returns its
  // rows.
  EXPECT_TRUE((rows[0] == a && rows[1] == b) || (rows[0] == b && rows[1] == a));
  EXPECT_EQ(SyncPersistence(db).loadTable("products").size(), 2u);

  // Setting the key again makes the table exactly the new rows.
  ASSERT_TRUE(sync.set(KEYS.table("products"), json{{"rows", {b}}}));
  EXPECT_EQ(sync.get(KEYS.table("products")), (json{{"rows", {b}}}));
  ASSERT_TRUE(sync.remove(KEYS.table("products")));
  EXPECT_TRUE(sync.get(KEYS.table("products")).is_null());
  EXPECT_TRUE(SyncPersistence(db).loadTable("products").empty());

  const json queue = {{{"id", "m1"}, {"table", "orders"}}, {{"id", "m2"}, {"table", "customers"}}};
  ASSERT_TRUE(sync.set(KEYS.outbox, queue));
  // Unlike table rows, queue entries must come back in the order given, so the arrays are compared
  // whole.
  EXPECT_EQ(sync.get(KEYS.outbox), queue);
  ASSERT_TRUE(sync.remove(KEYS.outbox));
  EXPECT_TRUE(sync.get(KEYS.outbox).is_null());

  // Values of the wrong form are dropped, not half-stored.
  LogCapture logs;
  // The three refused forms are an object in place of the queue array, a queue entry without an
  // id, and an array in place of an object with rows.
  EXPECT_FALSE(sync.set(KEYS.outbox, json{{"id", "m1"}}));
  EXPECT_FALSE(sync.set(KEYS.outbox, json::array({json{{"table", "orders"}}})));
  EXPECT_FALSE(sync.set(KEYS.table("orders"), json::array()));
  EXPECT_TRUE(sync.get(KEYS.outbox).is_null());
  // They are not text values, so the plain interface cannot reach them.
  EXPECT_FALSE(local.setItem("vendrix.sync.outbox", "[]"));
  EXPECT_FALSE(local.getItem("vendrix.sync.table.orders"));
}

TEST(Storage, AnUnusableDatabaseNeverFailsTheCallerAndLogsOnce) {
  TempProfile tmp;
  { std::ofstream blocker(tmp.dir()); } // a file where the directory should be
  LogCapture logs;
  Database db(tmp.dir());
  EXPECT_FALSE(db.available());
  LocalStorage local(db);
  SyncStorage sync(db);
  SyncPersistence tables(db);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(local.getItem("pinned_tools"));
    EXPECT_FALSE(local.setItem("pinned_tools", "[]"));
    EXPECT_TRUE(sync.get(KEYS.meta).is_null());
    EXPECT_FALSE(sync.set(KEYS.forcedOffline, true));
    EXPECT_FALSE(tables.putOutboxEntry(json{{"id", "m1"}}));
    EXPECT_TRUE(tables.loadOutbox().empty());
  }
  // Six calls in each of three passes make 18 failing calls, so a line per call would go well past
  // this limit.
  EXPECT_LE(logs.lines().size(), 7u) << "each kind of failure is logged once, not per call";
}

} // namespace
} // namespace vx::storage
