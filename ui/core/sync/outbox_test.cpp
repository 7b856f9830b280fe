/*
 * Checks the queue's rules through the same free functions the screens use, on a fixture with a
 * real profile database. Where durability matters, a test opens a second connection to the same
 * directory and compares what is stored with what the queue holds in memory. The last test needs
 * no fixture and checks the form and uniqueness of minted ids.
 */
#include "ui/core/sync/sync_test_support.h"

#include <regex>
#include <set>
#include <sqlite3.h>

namespace vx::sync {
namespace {

using nlohmann::json;
using testing::SyncFixture;

using Queue = SyncFixture;

TEST_F(Queue, OneEntryPerRecordKeepingTheFirstId) {
  auto first = enqueueUpsert("products", json{{"_id", "p1"}, {"price", 100}});
  enqueueUpsert("products", json{{"_id", "p1"}, {"price", 120}});
  auto entries = outboxSnapshot();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id, first.id);
  EXPECT_EQ(entries[0].row["price"], 120) << "two edits leave one upsert with the second row";

  // The second record makes the place visible: had the delete been appended, it would come after
  // p2 instead of at index 0.
  enqueueUpsert("products", json{{"_id", "p2"}, {"price", 5}});
  enqueueDelete("products", "p1");
  entries = outboxSnapshot();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, first.id) << "the delete keeps the first entry's id and place";
  EXPECT_EQ(entries[0].op, "delete");
  EXPECT_TRUE(entries[0].row["deleted_at"].is_string());
  EXPECT_TRUE(row("products", "p1").is_null()) << "the change shows in the table at once";
}

TEST_F(Queue, AnEntryAndItsRowAreOnDiskWhenEnqueueReturns) {
  // No entry for o1 is pending, so the id passed in is the one kept.
  auto e = enqueueUpsert("orders", json{{"_id", "o1"}, {"total", 54.97}}, std::string("m-1"));
  // Another connection, as a restarted process would open it: no timer has run.
  storage::Database reopened(profile.dir());
  storage::SyncPersistence stored(reopened);
  auto entries = stored.loadOutbox();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["id"], "m-1");
  EXPECT_EQ(entries[0]["row"]["total"], 54.97);
  auto orders = stored.loadTable("orders");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["_id"], "o1");
  // Both times come from a single clock reading in enqueue, once as milliseconds and once as text.
  EXPECT_EQ(e.enqueuedAt, h.clock().wallNow());
  EXPECT_EQ(e.clientTime, "2025-12-15T11:03:09.000Z");
}

TEST_F(Queue, AChangeThatCannotBeStoredIsNotRecorded) {
  enqueueUpsert("orders", json{{"_id", "o1"}});
  // SQLite now refuses writes on the queue's own connection, while reads still work, so
  // recordChange is the step that fails.
  sqlite3_exec(h.context().get<storage::Database>().handle(), "PRAGMA query_only = 1", nullptr,
               nullptr, nullptr);
  OfflineOrderInput sale;
  sale.items.emplace_back("Sugar", 185, 1);
  EXPECT_THROW(createOfflineOrder(sale), DurableWriteError);
  EXPECT_THROW(enqueueUpsert("orders", json{{"_id", "o2"}}), DurableWriteError);
  EXPECT_EQ(outboxSize(), 1u) << "nothing of the failed changes is queued";
  // Only o1 is left: the cached rows are untouched by the failed changes too.
  EXPECT_EQ(getTableStore("orders").getSnapshot()->rows.size(), 1u);
}

// Of c0, c1 and c2, the first is marked failed and the second removed. A failed entry stays at the
// front for another try, leaving c0 and c2 in memory and on disk.
TEST_F(Queue, MarkFailedAndRemoveKeepOrderOnDisk) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(enqueueUpsert("customers", json{{"_id", "c" + std::to_string(i)}}).id);
  const std::string failed[] = {ids[0]};
  markFailed(failed, "push HTTP 503");
  const std::string gone[] = {ids[1]};
  removeByIds(gone);
  auto batch = nextBatch(25);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].tries, 1);
  EXPECT_EQ(batch[0].lastError, "push HTTP 503");
  storage::Database reopened(profile.dir());
  auto stored = storage::SyncPersistence(reopened).loadOutbox();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["tries"], 1);
  EXPECT_EQ(stored[1]["id"], ids[2]);
}

TEST(Ids, MutationAndRecordIdsHaveTheirShapesAndDoNotRepeat) {
  const std::int64_t now = 1765796589000;
  const std::regex mutationShape("[0-9a-z]{9}-[0-9a-z]{16}");
  const std::regex recordShape("[0-9a-f]{24}");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    std::string m = mintId(now);
    ASSERT_TRUE(std::regex_match(m, mutationShape)) << m;
    // The first nine characters are the time in base 36. This value needs eight digits, so it is
    // padded with one zero.
    EXPECT_EQ(std::stoll(m.substr(0, 9), nullptr, 36), now);
    std::string r = mintObjectIdHex(now);
    ASSERT_TRUE(std::regex_match(r, recordShape)) << r;
    // The first eight hex digits hold whole seconds, hence the division by 1000.
    EXPECT_EQ(std::stoll(r.substr(0, 8), nullptr, 16), now / 1000);
    // One set serves both kinds of id, and the time is the same in every round, so uniqueness
    // rests on the characters after it.
    EXPECT_TRUE(seen.insert(m).second && seen.insert(r).second);
  }
  // 35 is the single digit z in base 36, so eight zeros go before it; the tenth character is the
  // hyphen.
  EXPECT_EQ(mintId(35).substr(0, 10), "00000000z-") << "left-padded to nine";
}

} // namespace
} // namespace vx::sync
