// The engine against the sandbox backend over real loopback HTTP.
#include "sandbox/sandbox_test_support.h"
#include "ui/core/storage/forced_offline.h"
#include "ui/core/sync/sync_test_support.h"

namespace vx::sync {
namespace {

using nlohmann::json;
namespace sb = vx::sandbox;

// Gives each test a sandbox backend of its own and points the interface's API at its address. The
// tests drive the engine through its public functions and then compare two sides: the device's
// tables and queue, and what the sandbox itself reports.
class WithSandbox : public testing::SyncFixture {
protected:
  WithSandbox() { api::api().setBackendUrl(sandbox.sandbox.url()); }

  // The token is captured by value, so the session keeps answering with it for as long as the
  // engine holds the options.
  SyncOptions sessionOf(const std::string& sessionToken, const std::string& account) {
    SyncOptions o;
    o.getToken = [sessionToken] { return std::optional<std::string>(sessionToken); };
    o.accountId = account;
    return o;
  }

  // Records a one-line sale of a demo product on the device; whether it reaches the backend
  // depends on the engine and the forced offline switch.
  OfflineOrderResult sale(double price, double quantity) {
    OfflineOrderInput in;
    in.items.emplace_back("White Sugar 1kg", price, quantity);
    in.items[0].productId = sb::demo::productId(1);
    in.sellerId = sb::demo::sellerId();
    return createOfflineOrder(in);
  }

  // The sandbox's orders of the session, by id.
  std::map<std::string, json> serverOrders(const std::string& sessionToken) {
    // Asked over HTTP and not read from the device's tables, so a comparison with row() sets the
    // backend's record against the local one. The map is keyed by id and would fold two orders of
    // the same id into one.
    std::map<std::string, json> orders;
    auto r = sandbox.get("/orders?limit=500", sessionToken);
    for (const auto& o : sb::testing::bodyOf(r).value("orders", json::array()))
      orders[o["_id"].get<std::string>()] = o;
    return orders;
  }

  sb::testing::Harness sandbox; // before the harness of the interface: it outlives its loop
  storage::testing::LogCapture logs;
};

TEST_F(WithSandbox, PullsTheShopPushesASaleAndFollowsTheChangeStream) {
  const std::string owner = sandbox.signIn();
  ASSERT_FALSE(owner.empty());
  start(sessionOf(owner, sb::demo::sellerId()));
  EXPECT_EQ(readTable("products").size(), 40u);
  EXPECT_EQ(readTable("customers").size(), 8u);
  EXPECT_EQ(readTable("orders").size(), 8u);
  EXPECT_TRUE(getSyncStatus().lastPulledAt.has_value());
  ASSERT_TRUE(waitFor([] { return getSyncStatus().streamConnected; }));

  // The switch closes the stream and keeps the sale in the queue. Lifting it runs a pull first and
  // then the push, which is why the stream has to be waited for again further down.
  storage::setForcedOffline(true);
  auto recorded = sale(19.99, 3);
  EXPECT_EQ(recorded.total, 59.97);
  EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, 0) << "nothing leaves while offline";
  storage::setForcedOffline(false);
  h.settle();
  EXPECT_EQ(outboxSize(), 0u);
  auto orders = serverOrders(owner);
  ASSERT_TRUE(orders.count(recorded.orderId));
  EXPECT_EQ(orders[recorded.orderId]["client_uuid"], recorded.clientUuid);
  EXPECT_EQ(row("orders", recorded.orderId)["order_number"],
            orders[recorded.orderId]["order_number"])
      << "the backend's row replaced the one made offline";
  EXPECT_EQ(h.view().effectsOfKind("notify").size(), 1u);

  // Someone changes a customer elsewhere: the stream says so and a pull brings it.
  ASSERT_TRUE(waitFor([] { return getSyncStatus().streamConnected; }));
  sandbox.clock.advance(1000);
  ASSERT_EQ(
      sandbox.patch("/buyers/" + sb::demo::customerId(3), {{"notes", "Prefers M-Pesa"}}, owner)
          ->status,
      200);
  // The event travels over a real connection, so the result is polled for and not expected at
  // once.
  EXPECT_TRUE(waitFor([&] {
    return row("customers", sb::demo::customerId(3)).value("notes", "") == "Prefers M-Pesa";
  })) << "the change event ran a pull";

  for (const auto& line : logs.lines())
    EXPECT_EQ(line.find(owner), std::string::npos) << "a token reached the log: " << line;
  stopSync();
}

TEST_F(WithSandbox, TheServersRowOfASentSaleWinsWithTheDeviceClockAnHourAhead) {
  // 3600000 ms is one hour, so the sale gets a device time later than the time the backend gives
  // the same order. Choosing the row with the newer time would keep the local one, which is the
  // case this test rules out.
  h.clock().setWall(sb::testing::kStartMs + 3600000);
  const std::string owner = sandbox.signIn();
  start(sessionOf(owner, sb::demo::sellerId()));
  storage::setForcedOffline(true);
  auto recorded = sale(250, 2);
  // Makes sure the offline number is in the table first; otherwise the later comparison with the
  // backend's number would prove little.
  ASSERT_EQ(row("orders", recorded.orderId)["order_number"], recorded.orderNumber);
  storage::setForcedOffline(false);
  h.settle();
  ASSERT_EQ(outboxSize(), 0u);

  json local = row("orders", recorded.orderId);
  json server = serverOrders(owner)[recorded.orderId];
  EXPECT_EQ(local["order_number"], server["order_number"]);
  // rfind with position 0 matches only at the very start, so this says that the number does not
  // begin with OFF-.
  EXPECT_NE(local.value("order_number", "").rfind("OFF-", 0), 0u)
      << "the sale keeps its offline number: " << local.dump();
  EXPECT_EQ(local["updated_at"], server["updated_at"]);

  // The backend issues the tax receipt a little later, still an hour before the device's time.
  sandbox.clock.advance(10000);
  sandbox.sandbox.runDueWork();
  ASSERT_EQ(serverOrders(owner)[recorded.orderId]["etims_sync_status"], "synced");
  // Pulls explicitly, so the check does not depend on the stream or the periodic timer.
  runVoid(refreshNow());
  EXPECT_EQ(row("orders", recorded.orderId)["etims_sync_status"], "synced")
      << "the backend's later edit reached the device";
  stopSync();
}

TEST_F(WithSandbox, FailedAndDroppedPushesStillDeliverEverySaleOnce) {
  const std::string owner = sandbox.signIn();
  start(sessionOf(owner, sb::demo::sellerId()));
  // Two pushes are answered with 503 and one is dropped. After a dropped push the device cannot
  // know whether the backend applied it, so it has to send the same mutation ids again.
  sandbox.sandbox.failNext("POST /sync/push", 2, 503);
  sandbox.sandbox.dropNext("POST /sync/push", 1);
  std::vector<std::string> ids;
  for (int i = 0; i < 30; ++i)
    ids.push_back(sale(100 + i, 1).orderId);
  // Moves the time on in steps of one minute, at most 12, so the waits between retries can pass;
  // the loop ends as soon as the queue is empty.
  for (int i = 0; i < 12 && outboxSize() > 0; ++i)
    advance(60000);
  EXPECT_EQ(outboxSize(), 0u);
  auto orders = serverOrders(owner);
  for (const auto& id : ids)
    EXPECT_EQ(orders.count(id), 1u) << id;
  // The lookup by id above would hide an order created twice; this counter would show 31.
  EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, 30);
  stopSync();
}

TEST_F(WithSandbox, AQueueSetAsideAtSignOutIsSentOnlyUnderItsOwnAccount) {
  const std::string owner = sandbox.signIn();
  start(sessionOf(owner, sb::demo::sellerId()));
  storage::setForcedOffline(true);
  auto recorded = sale(185, 2);
  stopSync();
  // Comes before clearOutbox(), which would otherwise discard the unsent sale. Stopping first
  // keeps a push from running while the entries are moved.
  ASSERT_TRUE(setAsideQueueForAccount(sb::demo::sellerId()));
  clearAllTables();
  clearOutbox();
  clearSyncMeta();
  storage::setForcedOffline(false);

  // Another business signs in on the same till.
  json other = sb::testing::bodyOf(sandbox.post("/auth/register", {{"first_name", "Amina"},
                                                                   {"last_name", "Odhiambo"},
                                                                   {"email", "amina@duka.example"},
                                                                   {"password", "Duka-Pass-2025!"},
                                                                   {"store_name", "Duka Letu"},
                                                                   {"country", "Kenya"}}));
  const std::string second = other.value("token", "");
  ASSERT_FALSE(second.empty()) << other.dump();
  const std::string secondSeller = other["seller"]["_id"];
  // Starting under the second account must neither send nor show the first account's sale, so both
  // the backend's lists and the local table are checked.
  start(sessionOf(second, secondSeller));
  EXPECT_TRUE(serverOrders(second).empty()) << "the other business never receives the sale";
  EXPECT_FALSE(serverOrders(owner).count(recorded.orderId));
  EXPECT_TRUE(readTable("orders").empty());
  stopSync();
  setAsideQueueForAccount(secondSeller);
  clearAllTables();
  clearSyncMeta();

  // Starting under the owner's account again puts the entry back in the queue, and the push that
  // follows the first pull delivers it.
  start(sessionOf(owner, sb::demo::sellerId()));
  EXPECT_EQ(outboxSize(), 0u);
  EXPECT_TRUE(serverOrders(owner).count(recorded.orderId)) << "sent at the owner's next sign-in";
  stopSync();
}

} // namespace
} // namespace vx::sync
