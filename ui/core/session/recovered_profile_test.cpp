// A profile database damaged between two runs: the sales queued in it come back, the merchant is
// told on the first screen, and each reaches the backend exactly once, even when the same damaged
// file is recovered again.
#include "sandbox/sandbox_test_support.h"
#include "ui/core/session/session_test_support.h"
#include "ui/core/sync/offline_order.h"
#include "ui/core/sync/sync.h"

#include <fstream>
#include <functional>

namespace vx::session {
namespace {

using nlohmann::json;
using namespace testing;
namespace sb = vx::sandbox;

void truncateToHalf(const std::filesystem::path& file) {
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

void overwriteHeader(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  const std::string junk(100, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

class RecoveredProfile : public ::testing::Test {
protected:
  // A run that signed in, then sold three times without reaching the backend (nothing listens
  // on port 9 of loopback); the sales are in its queue when it closes.
  std::vector<std::string> sellWithoutNetwork() {
    json session = sandbox.signInSession(sb::demo::kOwnerEmail);
    AppRun run(profile, "http://127.0.0.1:9");
    run.vault->setToken(session["token"]);
    storage::LocalStorage(*run.db).setItem(kSellerDataKey, session["seller"].dump());
    std::vector<std::string> orders;
    for (double quantity : {1.0, 2.0, 3.0}) {
      sync::OfflineOrderInput in;
      in.items.emplace_back("White Sugar 1kg", 185.0, quantity);
      in.items[0].productId = sb::demo::productId(1);
      in.sellerId = sb::demo::sellerId();
      in.paymentMethod = "cash";
      orders.push_back(sync::createOfflineOrder(in).orderId);
    }
    runTask(run.harness, run.vault->flush());
    EXPECT_EQ(sync::outboxSize(), 3u);
    return orders;
  }

  // The backend's orders by id, each with how many times it is there.
  std::map<std::string, int> backendOrders(const std::string& token) {
    std::map<std::string, int> seen;
    auto r = sandbox.get("/orders?limit=500", token);
    for (const auto& o : sb::testing::bodyOf(r).value("orders", json::array()))
      ++seen[o["_id"].get<std::string>()];
    return seen;
  }

  // A run on the damaged profile: it restores the session and pushes what came back.
  void runAndSync(AppRun& run) {
    run.startUp();
    run.harness.open("/");
    for (int i = 0; i < 30 && (sync::outboxSize() > 0 || !run.store().state().isReady); ++i)
      run.harness.settle();
  }

  std::filesystem::path file() const { return profile.dir() / storage::Database::kFileName; }

  sb::testing::Harness sandbox;
  Profile profile;
};

TEST_F(RecoveredProfile, QueuedSalesComeBackAreShownAndReachTheBackendOnce) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  for (const Case& c :
       {Case{"truncated to half", truncateToHalf}, Case{"header overwritten", overwriteHeader}}) {
    SCOPED_TRACE(c.name);
    const int before = sandbox.sandbox.counts().ordersCreated;
    const auto sold = sellWithoutNetwork();
    c.damage(file());
    const auto damagedCopy = profile.dir().parent_path() / "damaged-copy";
    std::filesystem::copy_file(file(), damagedCopy,
                               std::filesystem::copy_options::overwrite_existing);

    const std::string token = sandbox.signIn();
    {
      AppRun run(profile, sandbox.sandbox.url());
      ASSERT_TRUE(run.db->recovery().has_value());
      runAndSync(run);
      auto& h = run.harness;
      ASSERT_TRUE(run.store().state().isAuthenticated) << "the session came back too";
      EXPECT_TRUE(h.sees("Vendrix's data on this computer was damaged")) << h.visibleText();
      EXPECT_TRUE(h.sees("Recovered and queued again: 3 unsent sales.")) << h.visibleText();
      EXPECT_TRUE(
          h.sees("The damaged file was kept as " + run.db->recovery()->keptAs.filename().string()));
      EXPECT_EQ(sync::outboxSize(), 0u) << "pushed";
      h.button("OK").click();
      EXPECT_FALSE(h.sees("was damaged"));
      sync::stopSync();
    }
    auto orders = backendOrders(token);
    for (const auto& id : sold)
      EXPECT_EQ(orders[id], 1) << id;
    EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, before + 3);

    // The same damaged file once more (an old copy put back): the sales are queued again, and
    // their mutation ids make the backend take each only once.
    std::filesystem::copy_file(damagedCopy, file(),
                               std::filesystem::copy_options::overwrite_existing);
    {
      AppRun run(profile, sandbox.sandbox.url());
      ASSERT_TRUE(run.db->recovery().has_value());
      EXPECT_EQ(run.db->recovery()->queuedSales, 3u);
      runAndSync(run);
      EXPECT_EQ(sync::outboxSize(), 0u);
      sync::stopSync();
    }
    orders = backendOrders(token);
    for (const auto& id : sold)
      EXPECT_EQ(orders[id], 1) << id;
    EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, before + 3);
  }
}

TEST_F(RecoveredProfile, ADatabaseThatCannotBeCreatedIsShownInsteadOfASilentSignIn) {
  // A folder where the database file should be: as good as a full disk, and root cannot get
  // past it.
  std::filesystem::create_directories(file());
  AppRun run(profile, sandbox.sandbox.url());
  run.startUp();
  run.harness.open("/");
  run.harness.idle();
  auto& h = run.harness;
  EXPECT_TRUE(h.byRole("alert").exists());
  EXPECT_TRUE(h.sees("Vendrix cannot save anything on this computer")) << h.visibleText();
  EXPECT_TRUE(h.sees("Sales and changes made now are not kept. Free some disk space, then restart "
                     "Vendrix."));
}

} // namespace
} // namespace vx::session
