// A keyring that is still locked at start-up (it answers once the person types its password, or
// never): the till comes up on the cached session and sells, nothing goes to the backend without
// the token, and the queue is pushed once the token arrives.
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/sync_persistence.h"
#include "ui/core/sync/outbox.h"
#include "ui/screens/pos/pos_test_support.h"

#include <condition_variable>

namespace vx::pos {
namespace {

using namespace testing;

// The profile's secret store behind a lock: lookups wait until unlock(), as a keyring's unlock
// prompt makes them wait.
class LockedKeyring final : public storage::SecretBackend {
public:
  explicit LockedKeyring(std::shared_ptr<storage::SecretBackend> inner)
      : inner_(std::move(inner)) {}

  Lookup lookup(const std::string& profile) override {
    std::unique_lock lock(mutex_);
    unlocked_.wait(lock, [this] { return open_ || cancelled_; });
    if (!open_) {
      Lookup cancelled;
      cancelled.error = "Operation was cancelled";
      return cancelled;
    }
    return inner_->lookup(profile);
  }
  // The interface stopping with the prompt still open.
  void cancelPending() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    unlocked_.notify_all();
  }
  Outcome store(const std::string& profile, const std::string& token) override {
    return inner_->store(profile, token);
  }
  Outcome remove(const std::string& profile) override { return inner_->remove(profile); }

  void unlock() {
    std::lock_guard lock(mutex_);
    open_ = true;
    unlocked_.notify_all();
  }

private:
  std::shared_ptr<storage::SecretBackend> inner_;
  std::mutex mutex_;
  std::condition_variable unlocked_;
  bool open_ = false;
  bool cancelled_ = false;
};

class KeyringWait : public ::testing::Test {
protected:
  // An earlier run: the owner signed in and the shop was pulled; the token is in the keyring.
  KeyringWait() {
    session::testing::AppRun first(profile, sandbox.sandbox.url());
    ::vx::testing::signInRun(sandbox, first);
    session::testing::runTask(first.harness, first.vault->flush());
    sync::stopSync();
  }

  int backendRequests() { return sandbox.sandbox.counts().requests; }

  // A cash sale of White Sugar 1kg (Ksh 185) on the till.
  void sellForCash(::vx::testing::ScreenHarness& h) {
    h.scan(productBarcode(1));
    h.button("CHARGE Ksh 185").click();
    h.idle();
    h.button("Cash").click();
    h.button("Exact").click();
    h.button("Confirm cash · Ksh 185").click();
    h.idle();
  }

  sb::testing::Harness sandbox;
  session::testing::Profile profile;
  std::shared_ptr<LockedKeyring> keyring = std::make_shared<LockedKeyring>(profile.secrets);
};

TEST_F(KeyringWait, TheTillSellsOnTheCachedSessionAndSyncsWhenTheKeyringUnlocks) {
  session::testing::AppRun run(profile, sandbox.sandbox.url(), keyring);
  auto& h = run.harness;
  const int before = backendRequests();
  run.startUp();
  h.open("/", 1280, 2400);
  h.idle(); // settle() would wait for the lookup, which is held
  EXPECT_TRUE(h.byRole("status", "Loading Vendrix").exists()) << "a moment for the keyring";
  h.advance(session::AuthStore::kTokenWaitMs);
  ASSERT_FALSE(h.byRole("status", "Loading Vendrix").exists()) << h.visibleText();
  EXPECT_NE(h.currentPath(), "/login") << "signed in on the cached session";
  h.open("/pos");
  h.idle();
  EXPECT_TRUE(h.sees("Waiting for the keyring to unlock — sales are kept on this device until "
                     "then"));

  sellForCash(h);
  ASSERT_EQ(sync::outboxSize(), 1u) << h.visibleText();
  EXPECT_TRUE(h.sees("Ksh 185")) << h.visibleText();
  // However long the keyring stays locked, nothing leaves without the token: no pull, no push, no
  // change stream, no screen's request.
  h.advance(10 * 60 * 1000);
  EXPECT_EQ(backendRequests(), before) << "a request went out without the token";
  EXPECT_EQ(sync::outboxSize(), 1u);

  keyring->unlock();
  for (int i = 0; i < 20 && (sync::outboxSize() > 0 || run.store().state().awaitingKeyring); ++i)
    h.settle();
  EXPECT_EQ(sync::outboxSize(), 0u) << "the queue was pushed once the token arrived";
  EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, 1);
  EXPECT_FALSE(h.sees("Waiting for the keyring"));
  EXPECT_TRUE(run.store().state().isAuthenticated);
  for (const auto& line : sandbox.log.all())
    EXPECT_EQ(line.find(" 401"), std::string::npos) << "nothing was refused: " << line;
  sync::stopSync();
}

TEST_F(KeyringWait, AKeyringThatAnswersWithoutATokenSignsOutAndKeepsTheSaleForTheAccount) {
  keyring =
      std::make_shared<LockedKeyring>(std::make_shared<session::testing::MemorySecretStore>());
  session::testing::AppRun run(profile, sandbox.sandbox.url(), keyring);
  auto& h = run.harness;
  run.startUp();
  h.open("/", 1280, 2400);
  h.advance(session::AuthStore::kTokenWaitMs);
  h.open("/pos");
  h.idle();
  sellForCash(h);
  ASSERT_EQ(sync::outboxSize(), 1u);
  keyring->unlock();
  for (int i = 0; i < 20 && run.store().state().isAuthenticated; ++i)
    h.settle();
  EXPECT_FALSE(run.store().state().isAuthenticated);
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_EQ(sandbox.sandbox.counts().ordersCreated, 0);
  EXPECT_EQ(storage::SyncPersistence(*run.db).setAsideCount(sb::demo::sellerId()), 1u)
      << "the sale waits for the owner's next sign-in";
  sync::stopSync();
}

TEST_F(KeyringWait, SigningOutWhileTheKeyringIsLockedKeepsTheSaleForTheAccount) {
  session::testing::AppRun run(profile, sandbox.sandbox.url(), keyring);
  auto& h = run.harness;
  run.startUp();
  h.open("/", 1280, 2400);
  h.advance(session::AuthStore::kTokenWaitMs);
  h.open("/pos");
  h.idle();
  sellForCash(h);
  ASSERT_EQ(sync::outboxSize(), 1u);
  h.app().spawn(run.store().logout());
  h.idle();
  EXPECT_FALSE(run.store().state().isAuthenticated) << "the sign-out finished";
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_FALSE(h.sees("Waiting for the keyring"));
  EXPECT_EQ(storage::SyncPersistence(*run.db).setAsideCount(sb::demo::sellerId()), 1u);
  sync::stopSync();
}

} // namespace
} // namespace vx::pos
