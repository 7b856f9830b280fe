/*
 * Checks the sync components as they appear on a rendered page. Some tests write the status store
 * directly to reach a given state, while the banner and rejection tests put real orders in the
 * queue. After a change the tests let the interface go idle, or settle, before reading the page,
 * as the text is updated by a new render.
 */
#include "ui/core/storage/forced_offline.h"
#include "ui/core/sync/sync_test_support.h"

namespace vx::sync {
namespace {

using nlohmann::json;
using testing::SyncFixture;

using Components = SyncFixture;

// Changes the named fields and keeps the rest, so the steps of a test build on one another: a
// signal lost in one step is still lost in the next.
void setStatus(const std::function<void(SyncStatus&)>& change) {
  syncStatusStore().set(change);
}

TEST_F(Components, TheSwitchNamesTheStateAndTogglesForcedOffline) {
  h.idle();
  // The top bar's switch and the "Offline mode" row share this test id. The first match is the top
  // bar's, as the row's switch would read "Off" here.
  EXPECT_EQ(h.byTestId("offline-toggle").nth(0).text(), "Online");
  setStatus([](SyncStatus& s) { s.online = false; });
  h.idle();
  EXPECT_EQ(h.byTestId("offline-toggle").nth(0).text(), "No signal");
  EXPECT_TRUE(h.sees("No signal - using cache"));

  h.byTestId("offline-toggle").nth(0).click();
  EXPECT_TRUE(storage::isForcedOffline());
  // The press above is checked against the stored flag. The status is then set by hand, together
  // with a queue long enough to pass the badge's limit of 99.
  setStatus([](SyncStatus& s) {
    s.forcedOffline = true;
    s.pending = 120;
  });
  h.idle();
  EXPECT_EQ(h.byTestId("offline-badge").nth(0).text(), "99+");
  EXPECT_TRUE(h.sees("120 changes queued to sync"));
  setStatus([](SyncStatus& s) { s.pending = 1; });
  h.idle();
  EXPECT_TRUE(h.sees("1 change queued to sync"));
  setStatus([](SyncStatus& s) { s.pending = 0; });
  h.idle();
  EXPECT_TRUE(h.sees("Selling from local cache"));
  EXPECT_FALSE(h.byTestId("offline-badge").exists());
}

TEST_F(Components, ThePillShowsWhereSyncingStands) {
  struct Case {
    SyncStatus status;
    std::string label;
    std::string color;
  };
  auto status = [](bool online, bool forced, bool syncing, std::size_t pending) {
    SyncStatus s;
    s.online = online;
    s.forcedOffline = forced;
    s.syncing = syncing;
    s.pending = pending;
    return s;
  };
  const Case cases[] = {
      {status(true, false, false, 0), "Synced", "#22c55e"},
      {status(true, false, true, 0), "Syncing…", "#f59e0b"},
      {status(true, false, false, 3), "Syncing · 3", "#f59e0b"},
      {status(false, false, false, 0), "Offline", "#ef4444"},
      {status(false, false, false, 2), "Offline · 2 queued", "#ef4444"},
      {status(false, true, false, 0), "Offline mode", "var(--primary)"},
      {status(false, true, false, 4), "Offline mode · 4 queued", "var(--primary)"},
  };
  for (const auto& c : cases) {
    // Replaces the whole status, so nothing is carried over from the case before.
    syncStatusStore().replace(c.status);
    h.idle();
    EXPECT_EQ(h.byTestId("sync-status").text(), c.label);
    // The dot is the pill's first child and its colour exists only in the inline style, so the
    // test searches that text.
    EXPECT_NE(h.byTestId("sync-status").node().children()[0].attr("style")->find(c.color),
              std::string::npos)
        << c.label;
  }
}

TEST_F(Components, TheBannerCountsSalesRecordedOffline) {
  h.idle();
  EXPECT_FALSE(h.byTestId("offline-sales-banner").exists());
  OfflineOrderInput in;
  in.items.emplace_back("Bread", 65, 1);
  createOfflineOrder(in);
  enqueueUpsert("customers", json{{"_id", "c1"}}); // not a sale
  h.idle();
  EXPECT_TRUE(h.sees("1 sale recorded offline"));
  EXPECT_TRUE(h.sees("Oldest just now · syncs automatically, KRA receipts follow"));
  // The second sale is new, but the age is taken from the earliest one, now five minutes old.
  h.advance(5 * 60000);
  createOfflineOrder(in);
  h.idle();
  EXPECT_TRUE(h.sees("2 sales recorded offline"));
  EXPECT_TRUE(h.sees("Oldest 5m ago"));
  // 89 minutes is 1.48 hours and rounds down to 1; 150 minutes is 2.5 and rounds up to 3. 29
  // seconds is 0.48 of a minute, which rounds to 0.
  EXPECT_EQ(offlineAgeText(89 * 60000), "1h ago");
  EXPECT_EQ(offlineAgeText(150 * 60000), "3h ago");
  EXPECT_EQ(offlineAgeText(29 * 1000), "just now");
}

TEST_F(Components, TheEmptyStateOfANeverSyncedDevice) {
  setStatus([](SyncStatus& s) { s.forcedOffline = true; });
  h.idle();
  EXPECT_TRUE(h.sees("This device hasn't synced yet and you're in offline mode. Switch online to "
                     "load your store."));
  // Both fields change together because forced offline is tested before syncing: left on, it would
  // hide the spinner's text.
  setStatus([](SyncStatus& s) {
    s.forcedOffline = false;
    s.syncing = true;
  });
  h.idle();
  EXPECT_TRUE(h.sees("Syncing your store…"));
  setStatus([](SyncStatus& s) { s.syncing = false; });
  h.idle();
  EXPECT_TRUE(h.sees("Couldn't load your store. Check your connection and retry."));
  // A real pull records its time, which takes SyncEmpty past its never-synced branch.
  startSync(options());
  h.settle();
  EXPECT_FALSE(h.sees("Couldn't load your store.")) << "the first pull completed";
}

TEST_F(Components, RejectedChangesCanBeExported) {
  // Refuses whatever is pushed, repeating each mutation's id so that the result names the change
  // it belongs to.
  script.setPushAnswer([](const json& mutations) {
    json results = json::array();
    for (const auto& m : mutations)
      results.push_back({{"id", m["id"]}, {"status", "rejected"}, {"reason", "Unknown product"}});
    return json{{"results", results}};
  });
  OfflineOrderInput in;
  in.items.emplace_back("Bread", 65, 1);
  // Two orders are queued before syncing starts, so the notice has to use its plural text.
  createOfflineOrder(in);
  createOfflineOrder(in);
  start();
  EXPECT_TRUE(h.sees("2 changes were rejected by the server"));
  h.button("Export").click();
  h.idle();
  // The harness records the file save as an effect, which lets the test check the name without a
  // file being written.
  auto saved = h.view().effectsOfKind("save");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["name"], "rejected-changes.csv");
}

} // namespace
} // namespace vx::sync
