/*
 * Drives the sync engine against a scripted backend and a clock the tests move by hand, then
 * checks the requests sent, the table rows, the queue and the reported status. A typical test
 * scripts pull pages or a push answer, queues changes with enqueueUpsert, calls start() and reads
 * back what the script recorded. The order matters: what is queued or stored before start() is the
 * state the engine wakes up to, and a script changed later shapes later answers. Tests about a
 * request still on its way hold the backend, wait until the request has arrived, act, and then
 * release it.
 */
#include "ui/core/storage/forced_offline.h"
#include "ui/core/sync/sync_test_support.h"

namespace vx::sync {
namespace {

using nlohmann::json;
using testing::page;
using testing::product;
using testing::ScriptedSync;
using testing::SyncFixture;

using Engine = SyncFixture;

// Reads the stored record at each call, so a test can compare what was persisted with what
// getSyncStatus() reports.
json metaStored() {
  return storage::storage().get(storage::KEYS.meta);
}

TEST_F(Engine, PullWalksCursorPagesAndStopsWithoutANextCursor) {
  // Both pages claim that more follows, but only the first names a cursor. The second request must
  // carry "c2", and no third may follow.
  script.setPullPages({
      page({{"products", {product("p1", "2025-12-15T10:00:00.000Z", "Sugar")}}},
           "2025-12-15T11:00:00.000Z", true, "c2"),
      page({{"orders", {json{{"_id", "o1"}, {"total", 10}}}}}, "2025-12-15T11:00:05.000Z", true),
  });
  start();
  auto pulls = script.pulls();
  ASSERT_EQ(pulls.size(), 2u) << "has_more without a next_cursor ends the run";
  EXPECT_FALSE(pulls[0].params.count("since")) << "a first pull sends no since";
  EXPECT_FALSE(pulls[0].params.count("cursor"));
  EXPECT_EQ(pulls[1].params.find("cursor")->second, "c2");
  EXPECT_EQ(pulls[0].headers.find("Authorization")->second, "Bearer token-a");
  EXPECT_EQ(row("products", "p1")["title"], "Sugar");
  EXPECT_EQ(row("orders", "o1")["total"], 10);
  // The time kept is that of the last page, 11:00:05, not the 11:00:00 of the first; the next run
  // sends it as `since`.
  EXPECT_EQ(metaStored()["lastPulledAt"], "2025-12-15T11:00:05.000Z");
  EXPECT_EQ(getSyncStatus().lastPulledAt, "2025-12-15T11:00:05.000Z");
  EXPECT_TRUE(getSyncStatus().online);

  runVoid(pull());
  pulls = script.pulls();
  ASSERT_EQ(pulls.size(), 3u);
  EXPECT_EQ(pulls[2].params.find("since")->second, "2025-12-15T11:00:05.000Z");
  EXPECT_FALSE(pulls[2].params.count("cursor"));
}

TEST_F(Engine, AStoredPullTimeWithEmptyTablesPullsEverything) {
  // The stored time says that older rows were already fetched, yet the tables are empty. Sending
  // it as `since` would leave those older rows missing.
  storage::storage().set(storage::KEYS.meta, json{{"lastPulledAt", "2025-12-01T00:00:00.000Z"}});
  start();
  ASSERT_FALSE(script.pulls().empty());
  EXPECT_FALSE(script.pulls()[0].params.count("since"));
  EXPECT_EQ(metaStored()["lastPulledAt"], "2025-12-15T11:00:00.000Z");
}

TEST_F(Engine, AFailedPullOrAnUnknownTableKeepsTheOldPullTime) {
  // One row in a table is enough to make the stored time count, unlike in the test above, so this
  // pull does send `since`.
  getTableStore("products").applyRow(product("p1", "2025-12-15T10:00:00.000Z", "Sugar"));
  storage::storage().set(storage::KEYS.meta, json{{"lastPulledAt", "2025-12-01T00:00:00.000Z"}});
  // The page is stamped 12:00. Storing that time would make later pulls skip whatever the unknown
  // table had to say up to then.
  script.setPullPages({page({{"locations", json::array()}}, "2025-12-15T12:00:00.000Z", false)});
  start();
  EXPECT_EQ(script.pulls()[0].params.find("since")->second, "2025-12-01T00:00:00.000Z");
  EXPECT_FALSE(getSyncStatus().online);
  EXPECT_EQ(getSyncStatus().lastError, "pull answered an unknown table: locations");
  EXPECT_EQ(metaStored()["lastPulledAt"], "2025-12-01T00:00:00.000Z");

  script.setPullStatus(500);
  runVoid(pull());
  EXPECT_EQ(getSyncStatus().lastError, "pull HTTP 500");
  // A 401 is reported in its own words rather than as "pull HTTP 401".
  script.setPullStatus(401);
  runVoid(pull());
  EXPECT_EQ(getSyncStatus().lastError, "unauthorized");
  EXPECT_TRUE(getSyncStatus().online) << "a 401 reached the backend";
}

TEST_F(Engine, ThirtyEntriesGoAsTwentyFiveThenFiveAtOnce) {
  // Thirty different ids, so no two edits concern the same record and could share an entry.
  for (int i = 0; i < 30; ++i)
    enqueueUpsert("customers", json{{"_id", "c" + std::to_string(i)}});
  start();
  auto pushes = script.pushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].size(), 25u);
  EXPECT_EQ(pushes[1].size(), 5u);
  // Index 4 of the second batch is entry 25 + 4 = 29, the last one queued.
  EXPECT_EQ(pushes[1][4]["row"]["_id"], "c29") << "in queue order";
  // Exactly five keys: the queue's own bookkeeping, such as `tries` and `sent`, does not travel.
  EXPECT_EQ(pushes[0][0].size(), 5u) << "id, table, op, row, client_time";
  EXPECT_EQ(outboxSize(), 0u);
  EXPECT_EQ(getSyncStatus().pending, 0u);
}

TEST_F(Engine, ARejectedEntryLeavesTheQueueButIsKeptWithItsReason) {
  // Each result names the mutation it answers by `id`, so one batch can hold accepted and rejected
  // entries side by side.
  script.setPushAnswer([](const json& mutations) {
    json results = json::array();
    for (const auto& m : mutations) {
      if (m["row"]["_id"] == "bad")
        results.push_back(
            {{"id", m["id"]}, {"status", "rejected"}, {"reason", "=Price must be positive"}});
      else
        results.push_back({{"id", m["id"]}, {"status", "ok"}});
    }
    return json{{"results", results}};
  });
  enqueueUpsert("products", json{{"_id", "good"}, {"price", 5}});
  enqueueUpsert("products", json{{"_id", "bad"}, {"price", -5}});
  start();
  EXPECT_EQ(outboxSize(), 0u) << "the other entry proceeds, the rejected one leaves the queue";
  EXPECT_EQ(getSyncStatus().lastError, "=Price must be positive");
  auto rejected = rejectedChanges();
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(rejected[0].entry.rowId(), "bad");
  EXPECT_EQ(rejected[0].reason, "=Price must be positive");
  EXPECT_TRUE(h.sees("1 change was rejected by the server"));

  // Kept across a restart, and exportable.
  RejectedChanges reread(h.context().get<storage::SyncStorage>());
  // A second object over the same storage stands for the restart: it can know the rejection only
  // from what was stored.
  EXPECT_EQ(reread.list("").size(), 1u);
  std::string csv = exportRejectedChangesCsv();
  EXPECT_NE(csv.find(",bad,"), std::string::npos) << csv;
  // A spreadsheet evaluates a cell that starts with "=", so the CSV export puts an apostrophe
  // before it.
  EXPECT_NE(csv.find(",'=Price must be positive,"), std::string::npos)
      << "a formula-looking reason is not a formula in a spreadsheet";
  // The JSON export keeps the row as data: the price is still the number -5.
  EXPECT_EQ(json::parse(exportRejectedChangesJson())[0]["row"]["price"], -5);
  EXPECT_EQ(rejectedChangesText(3), "3 changes were rejected by the server");
}

TEST_F(Engine, AnOkWithAnotherIdReplacesTheLocalRow) {
  script.setPushAnswer([](const json& mutations) {
    json row = mutations[0]["row"];
    row["_id"] = "server-id";
    // A time far ahead of the device's clock, so the backend's row is the newer one by date as
    // well.
    row["updated_at"] = "2099-01-01T00:00:00.000Z";
    return json{{"results", {{{"id", mutations[0]["id"]}, {"status", "ok"}, {"server_row", row}}}}};
  });
  enqueueUpsert("orders", json{{"_id", "local-id"}, {"total", 54.97}});
  start();
  // The row under the old id has to go, or the same order would be listed twice.
  EXPECT_TRUE(row("orders", "local-id").is_null());
  EXPECT_EQ(row("orders", "server-id")["total"], 54.97);
}

TEST_F(Engine, WithTheDeviceClockAheadAPendingEditHoldsButTheBackendWinsOnceItIsSettled) {
  // Edits stamped by this clock look an hour newer than they are, so comparing times alone would
  // let them beat the backend's later rows.
  h.clock().setWall(h.clock().wallNow() + 3600000); // the device's clock runs an hour ahead
  // The 503 keeps both edits queued, so the first pull below meets them while they are still
  // pending.
  script.setPushStatus(503);
  start();
  enqueueUpsert("products", json{{"_id", "p1"}, {"title", "Sugar 2kg"}, {"price", 120}});
  enqueueUpsert("products", json{{"_id", "p2"}, {"title", "Salt"}, {"price", 40}});
  ASSERT_EQ(outboxSize(), 2u);

  // Not yet pushed: an older backend row does not overwrite the edit.
  script.setPullPages({page({{"products", {product("p1", "2025-12-15T11:03:00.000Z", "Sugar")}}},
                            "2025-12-15T11:03:10.000Z", false)});
  runVoid(pull());
  EXPECT_EQ(row("products", "p1")["title"], "Sugar 2kg");

  // Settled: p1's answer carries the backend's row, p2's none.
  script.setPushStatus(200);
  script.setPushAnswer([](const json& mutations) {
    json results = json::array();
    for (const auto& m : mutations) {
      json r = {{"id", m["id"]}, {"status", "ok"}};
      if (m["row"]["_id"] == "p1") {
        json server = m["row"];
        server["updated_at"] = "2025-12-15T11:03:11.000Z";
        server["sku"] = "SUG-2";
        r["server_row"] = server;
      }
      results.push_back(r);
    }
    return json{{"results", results}};
  });
  // The answer's row is stamped before the device's own time for the edit and must replace it all
  // the same.
  EXPECT_TRUE(run(syncNow()));
  EXPECT_EQ(row("products", "p1")["sku"], "SUG-2") << "the answer's row replaced the device's";
  EXPECT_EQ(row("products", "p1")["updated_at"], "2025-12-15T11:03:11.000Z");

  // Later backend edits, all before the device's clock, arrive by pull.
  script.setPullPages({page({{"products",
                              {product("p1", "2025-12-15T11:04:00.000Z", "Sugar 2 kg"),
                               product("p2", "2025-12-15T11:04:00.000Z", "Table salt")}}},
                            "2025-12-15T11:04:01.000Z", false)});
  runVoid(pull());
  EXPECT_EQ(row("products", "p1")["title"], "Sugar 2 kg");
  EXPECT_EQ(row("products", "p2")["title"], "Table salt")
      << "settled without a row: the pull's wins";
  // From then on the backend's own times decide again.
  script.setPullPages(
      {page({{"products", {product("p2", "2025-12-15T11:03:30.000Z", "Salt (old)")}}},
            "2025-12-15T11:04:02.000Z", false)});
  // 11:03:30 is older than the 11:04:00 now stored for p2, so this row must lose.
  runVoid(pull());
  EXPECT_EQ(row("products", "p2")["title"], "Table salt");
}

TEST_F(Engine, PushBacksOffFromTwoToThreeHundredSecondsAndResetsAfterSuccess) {
  script.setPushStatus(503);
  enqueueUpsert("customers", json{{"_id", "c1"}});
  start();
  ASSERT_EQ(script.pushes().size(), 1u);
  EXPECT_EQ(getSyncStatus().lastError, "push HTTP 503");
  EXPECT_FALSE(getSyncStatus().online);
  // The wait doubles after each failure: 2 s, 4 s and so on up to 256 s. The next doubling would
  // be 512 s, but the cap holds it at 300 s.
  const ui::Millis waits[] = {2000,  4000,   8000,   16000,  32000,
                              64000, 128000, 256000, 300000, 300000};
  std::size_t expected = 1;
  for (ui::Millis wait : waits) {
    // New entries and the periodic pulls meanwhile do not cut a waiting back-off short.
    advance(wait - 1);
    // One millisecond short of the wait there must be no push, and the next millisecond must bring
    // exactly one. For the first wait that is 1999 ms and then 2000 ms.
    EXPECT_EQ(script.pushes().size(), expected) << "too early for the wait of " << wait;
    advance(1);
    EXPECT_EQ(script.pushes().size(), ++expected) << "the wait of " << wait;
  }
  // One push from start() and ten from the loop make 11 tries.
  EXPECT_EQ(outboxSnapshot()[0].tries, 11);

  script.setPushStatus(200);
  // The wait is still at its cap, so the push that succeeds comes a full 300 s later.
  advance(300000);
  EXPECT_EQ(outboxSize(), 0u);
  EXPECT_EQ(syncEngine().backoffMs(), 2000);

  script.setPushStatus(503);
  enqueueUpsert("customers", json{{"_id", "c2"}});
  h.settle();
  // Counted after the new entry has settled, so the one push more can only be the retry after 2 s.
  expected = script.pushes().size();
  advance(2000);
  EXPECT_EQ(script.pushes().size(), expected + 1) << "after a success the wait is 2 s again";
}

TEST_F(Engine, ForcedOfflineSendsNothingUntilTurnedOff) {
  // The failed first push leaves a retry waiting, so the test also shows that forced offline holds
  // back a retry that was already due to come.
  script.setPushStatus(503);
  enqueueUpsert("customers", json{{"_id", "c1"}});
  start();
  ASSERT_EQ(script.pushes().size(), 1u);
  storage::setForcedOffline(true);
  EXPECT_TRUE(getSyncStatus().forcedOffline);
  EXPECT_FALSE(getSyncStatus().online);
  const auto pullsBefore = script.pulls().size();
  enqueueUpsert("customers", json{{"_id", "c2"}});
  advance(2000);   // the back-off ends
  advance(120000); // periodic pulls would be due
  EXPECT_EQ(script.pushes().size(), 1u);
  EXPECT_EQ(script.pulls().size(), pullsBefore);
  EXPECT_EQ(outboxSize(), 2u) << "the queue is kept";

  script.setPushStatus(200);
  storage::setForcedOffline(false);
  h.settle();
  EXPECT_EQ(script.pulls().size(), pullsBefore + 1) << "turning it off pulls";
  // One push more, and an empty queue: c1 and c2 went together in the same batch.
  ASSERT_EQ(script.pushes().size(), 2u) << "then drains";
  EXPECT_EQ(outboxSize(), 0u);
  EXPECT_FALSE(getSyncStatus().forcedOffline);
  EXPECT_TRUE(getSyncStatus().online);
}

TEST_F(Engine, SalesThatReachTheServerRaiseOneNotification) {
  auto sale = [] {
    OfflineOrderInput in;
    in.items.emplace_back("Sugar", 185, 1);
    in.sellerId = "665000000000000000000001";
    return createOfflineOrder(in);
  };
  sale();
  // Goes out beside the sale, so a count of queue entries instead of sales would say 2.
  enqueueUpsert("customers", json{{"_id", "c1"}}); // not a sale
  start();
  auto notes = h.view().effectsOfKind("notify");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]["title"], "Offline sales synced");
  EXPECT_EQ(notes[0]["body"], "1 sale reached the server - its KRA receipt is being generated.");

  storage::setForcedOffline(true);
  // Three sales queued offline drain together and must raise a single notification with the plural
  // text, not three.
  for (int i = 0; i < 3; ++i)
    sale();
  storage::setForcedOffline(false);
  h.settle();
  notes = h.view().effectsOfKind("notify");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1]["body"], "3 sales reached the server - KRA receipts are being generated.");
}

TEST_F(Engine, AnEditMadeWhileItsRecordIsBeingSentIsSentAfterIt) {
  start();
  // Held only after start() is done, so the next request to hang is the push of the edit below.
  backend.hold();
  enqueueUpsert("products",
                json{{"_id", "p1"}, {"price", 100}, {"updated_at", "2025-12-15T11:00:00.000Z"}});
  // Without this wait the second edit could find the first entry still unsent and be merged into
  // it.
  ASSERT_TRUE(waitFor([&] { return received("/sync/push") == 1; }));
  enqueueUpsert("products",
                json{{"_id", "p1"}, {"price", 120}, {"updated_at", "2025-12-15T11:00:01.000Z"}});
  auto queued = outboxSnapshot();
  ASSERT_EQ(queued.size(), 2u) << "the entry on its way is not rewritten";
  EXPECT_NE(queued[0].id, queued[1].id);
  EXPECT_EQ(queued[0].row["price"], 100);
  backend.release();
  h.settle();
  auto pushes = script.pushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[1][0]["row"]["price"], 120);
  EXPECT_EQ(outboxSize(), 0u);
  // Settling the first entry, sent with the price 100, must not undo the newer edit.
  EXPECT_EQ(row("products", "p1")["price"], 120);
}

TEST_F(Engine, AnEditOfAnEntrySentWithoutAnswerBecomesAnEntryOfItsOwn) {
  // The backend may have applied the first mutation id; reusing it would be answered "dedup"
  // and the newer edit would be dropped.
  script.setPushStatus(503);
  auto first = enqueueUpsert("products", json{{"_id", "p1"}, {"price", 100}});
  start();
  auto second = enqueueUpsert("products", json{{"_id", "p1"}, {"price", 120}});
  EXPECT_NE(first.id, second.id);
  ASSERT_EQ(outboxSize(), 2u);
  // After a restart too: "sent" is on disk.
  storage::Database reopened(profile.dir());
  // Read through a second database on the same directory, so the flag comes from disk and not from
  // the engine's memory. Index 0 is the older entry, the one that was sent.
  EXPECT_EQ(storage::SyncPersistence(reopened).loadOutbox()[0]["sent"], true);
}

TEST_F(Engine, AnUnauthorizedPushKeepsEveryEntry) {
  script.setPushStatus(401);
  enqueueUpsert("customers", json{{"_id", "c1"}});
  start();
  EXPECT_EQ(getSyncStatus().lastError, "unauthorized");
  ASSERT_EQ(outboxSize(), 1u);
  // Unlike a 503, a 401 is not counted as a try: the session was refused, not the entry.
  EXPECT_EQ(outboxSnapshot()[0].tries, 0);
}

TEST_F(Engine, StoppingDropsTheAnswersOfTheOldSession) {
  start();
  backend.hold();
  syncEngine().spawn(pull());
  // start() made the first pull, so a count of two means that this one has reached the backend
  // before stopSync() runs.
  ASSERT_TRUE(waitFor([&] { return received("/sync/pull") == 2; }));
  script.setPullPages({page({{"products", {product("p9", "2025-12-15T10:00:00.000Z", "Late")}}},
                            "2025-12-15T12:00:00.000Z", false)});
  const auto run = syncEngine().runCounter();
  stopSync();
  // Stopping moves the counter on by one, so work begun under the old number can be told from that
  // of a later session.
  EXPECT_EQ(syncEngine().runCounter(), run + 1);
  backend.release();
  h.settle();
  // One more second on the clock gives a late answer or a leftover timer the chance to show itself
  // before the checks.
  h.advance(1000);
  EXPECT_TRUE(row("products", "p9").is_null()) << "nothing of the old session reaches the tables";
  EXPECT_FALSE(getSyncStatus().syncing);
  EXPECT_FALSE(syncEngine().started());
}

TEST_F(Engine, TheChangeStreamReconnectsAfterTwoFourEightSixteenThenThirtySeconds) {
  start();
  ASSERT_TRUE(waitFor([&] { return script.streamRequests() == 1; }));
  // Doubles like the push back-off but is capped at 30 s, so 30 follows 16 where doubling would
  // give 32.
  const ui::Millis waits[] = {2000, 4000, 8000, 16000, 30000, 30000};
  std::size_t expected = 1;
  for (ui::Millis wait : waits) {
    // The clock is moved only once the stream is reported as gone; moved earlier, the time could
    // pass before the reconnect wait had begun.
    ASSERT_TRUE(waitFor([&] { return !getSyncStatus().streamConnected; }));
    advance(wait - 1);
    EXPECT_EQ(script.streamRequests(), expected) << "too early for " << wait;
    advance(1);
    ++expected;
    EXPECT_TRUE(waitFor([&] { return script.streamRequests() == expected; })) << wait;
  }
}

TEST_F(Engine, SignOutSetsTheQueueAsideSoAnotherAccountNeverSendsIt) {
  start(options("account-a"));
  // Offline before the sale, so that it is still queued when account A signs out.
  storage::setForcedOffline(true);
  OfflineOrderInput in;
  in.items.emplace_back("Sugar", 185, 2);
  auto sale = createOfflineOrder(in);
  EXPECT_EQ(pendingForSignOut(), 1u);

  stopSync();
  // The order counts: sync is stopped first, and the queue is set aside before clearOutbox(),
  // which would otherwise discard the unsent sale.
  ASSERT_TRUE(setAsideQueueForAccount("account-a"));
  clearAllTables();
  clearOutbox();
  clearSyncMeta();
  storage::setForcedOffline(false);

  token = "token-b";
  start(options("account-b"));
  EXPECT_TRUE(script.pushes().empty()) << "account B's session sends none of A's entries";
  EXPECT_TRUE(row("orders", sale.orderId).is_null());
  stopSync();
  setAsideQueueForAccount("account-b");
  clearAllTables();

  token = "token-a";
  start(options("account-a"));
  auto pushes = script.pushes();
  ASSERT_EQ(pushes.size(), 1u);
  // The entry returns with the id it had before the sign-out, so the backend can still recognise a
  // repeat of it.
  EXPECT_EQ(pushes[0][0]["id"], sale.clientUuid);
  // Goes through the requests of all three sessions, so a push made under account B's token would
  // show up here.
  for (const auto& r : backend.requests()) {
    if (r.path.ends_with("/sync/push")) {
      EXPECT_EQ(r.header("Authorization"), "Bearer token-a");
    }
  }
  // clearAllTables() had removed the order, so A's return must bring back its row as well as its
  // queue entry.
  EXPECT_FALSE(row("orders", sale.orderId).is_null());
}

TEST_F(Engine, EntriesLeftQueuedByAnotherAccountAreSetAsideNotSent) {
  start(options("account-a"));
  storage::setForcedOffline(true);
  enqueueUpsert("customers", json{{"_id", "c1"}});
  // Nothing calls setAsideQueueForAccount() here, so B's start has to notice by itself that the
  // entry belongs to A.
  stopSync(); // a sign-out that stopped here (a crash) left the entry queued
  storage::setForcedOffline(false);
  token = "token-b";
  start(options("account-b"));
  EXPECT_TRUE(script.pushes().empty());
  // An empty queue shows that the entry was moved away, not merely skipped; A's next start sends
  // it.
  EXPECT_EQ(outboxSize(), 0u);
  stopSync();
  token = "token-a";
  start(options("account-a"));
  ASSERT_EQ(script.pushes().size(), 1u);
}

TEST_F(Engine, SyncNowPushesEverythingWithoutWaitingForTheBackOff) {
  script.setPushStatus(503);
  // Thirty entries exceed one batch of 25, so syncNow() has to send a second batch before it may
  // answer true.
  for (int i = 0; i < 30; ++i)
    enqueueUpsert("customers", json{{"_id", "c" + std::to_string(i)}});
  start();
  EXPECT_EQ(pendingForSignOut(), 30u);
  EXPECT_FALSE(run(syncNow())) << "a failing backend: not everything went";
  script.setPushStatus(200);
  // The test does not advance the clock after the failure, so this success cannot come from the
  // back-off running out.
  EXPECT_TRUE(run(syncNow()));
  EXPECT_EQ(pendingForSignOut(), 0u);
}

} // namespace
} // namespace vx::sync
