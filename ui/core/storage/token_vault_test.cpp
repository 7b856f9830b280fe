/*
 * Drives TokenVault with a real loop and worker pool and, in most tests, a fake secret store that
 * can hold its lookups or refuse calls. The usual path is to build a vault, run the loop until the
 * start-up read is in, change the token, run the loop until the writes are done, and then compare
 * memory, secret store and profile database. A further vault on the same store and database plays
 * a later run of the program.
 */
#include "ui/core/storage/local_storage.h"
#include "ui/core/storage/test_profile.h"
#include "ui/core/storage/token_vault.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace vx::storage {
namespace {

using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempProfile;

// A secret store the test controls: it can hold lookups until released, or refuse every call.
class FakeSecretStore final : public SecretBackend {
public:
  // Runs on a pool thread. It records that thread, wakes waitForLookup, and then blocks until
  // holdLookups is false. Waiting gives up the mutex, so the test can call the other methods
  // meanwhile.
  Lookup lookup(const std::string& profile) override {
    std::unique_lock lock(mutex_);
    lookupThreads.push_back(std::this_thread::get_id());
    changed_.notify_all();
    // Tells a cancel from a plain release. Entered with cancels at 0, a lookup ended by
    // cancelPending sees 1 and reports an error, while one ended by release still sees 0 and
    // answers. A later lookup starts from 1, so the old cancel does not touch it.
    const int cancelsBefore = cancels;
    changed_.wait(lock, [this] { return !holdLookups; });
    ++finishedLookups;
    // Wakes waitForFinishedLookup, which can take the mutex only once this call has returned and
    // let go of it.
    changed_.notify_all();
    Lookup result;
    if (cancels != cancelsBefore) {
      result.error = "Operation was cancelled";
      return result;
    }
    result.ok = answers;
    if (!answers) {
      result.error = "org.freedesktop.DBus.Error.ServiceUnknown";
      return result;
    }
    // A profile without an item is still a successful lookup: ok stays true and no token is filled
    // in.
    if (auto it = items.find(profile); it != items.end()) result.token = it->second;
    return result;
  }
  Outcome store(const std::string& profile, const std::string& token) override {
    std::lock_guard lock(mutex_);
    Outcome result;
    result.ok = answers;
    if (answers)
      items[profile] = token;
    else
      result.error = "the keyring is locked";
    return result;
  }
  Outcome remove(const std::string& profile) override {
    std::lock_guard lock(mutex_);
    Outcome result;
    // Removals can be refused while lookups and stores still answer, which leaves an old token
    // behind after a sign-out.
    result.ok = answers && removals;
    if (result.ok)
      items.erase(profile);
    else
      result.error = "the keyring is locked";
    return result;
  }

  void release() {
    std::lock_guard lock(mutex_);
    holdLookups = false;
    changed_.notify_all();
  }
  void cancelPending() override {
    std::lock_guard lock(mutex_);
    ++cancels; // ends the waiting calls only: the tests reuse the store for a later run
    holdLookups = false;
    changed_.notify_all();
  }
  // True once a lookup has returned; gives up after a generous bound so a hang fails the test.
  bool waitForFinishedLookup() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30),
                             [this] { return finishedLookups > 0; });
  }
  void waitForLookup() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !lookupThreads.empty(); });
  }
  std::optional<std::string> item(const std::string& profile) {
    std::lock_guard lock(mutex_);
    auto it = items.find(profile);
    return it == items.end() ? std::nullopt : std::optional(it->second);
  }
  void set(bool answer, bool remove = true) {
    std::lock_guard lock(mutex_);
    answers = answer;
    removals = remove;
  }

  // Touched by the test only while no call runs, or under the lock.
  bool holdLookups = false;
  bool answers = true;
  bool removals = true;
  int cancels = 0;
  int finishedLookups = 0;
  std::map<std::string, std::string> items;
  // One entry per lookup, added before it blocks, so the size counts the reads started and each
  // entry names the thread that ran it.
  std::vector<std::thread::id> lookupThreads;

private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

class TokenVaultTest : public ::testing::Test {
protected:
  // Frees a held lookup first, so that a test that ended early leaves no worker blocked when the
  // pool is destroyed. A token text new to these tests must be added to the list, or the log is
  // not searched for it.
  void TearDown() override {
    fake->release();
    for (const auto& line : logs.lines()) {
      for (const char* token : {"tok-startup", "tok-new", "tok-kept", "tok-old", "tok-real"})
        EXPECT_EQ(line.find(token), std::string::npos) << "a token reached the log: " << line;
    }
  }

  std::unique_ptr<TokenVault> vault(std::shared_ptr<SecretBackend> backend = nullptr) {
    return std::make_unique<TokenVault>(db, loop, pool, backend ? backend : fake);
  }
  // A failed ASSERT_TRUE leaves only this helper; the calling test goes on. The same holds for
  // flush.
  void load(TokenVault& v) {
    v.startLoading();
    ASSERT_TRUE(loop.runUntil([&] { return v.isLoaded(); }));
  }
  void flush(TokenVault& v) {
    bool done = false;
    // The lambda captures nothing on purpose: captures live in the temporary closure, which is
    // gone after this statement, while parameters are kept in the coroutine's own frame. The
    // references stay valid because the loop below runs until done is set.
    scope.spawn([](TokenVault& v, bool& done) -> ui::Task<void> {
      co_await v.flush();
      done = true;
    }(v, done));
    ASSERT_TRUE(loop.runUntil([&] { return done; }));
  }
  std::string profile() const { return tmp.dir().string(); }

  // Destruction runs from the bottom up: the scope and the pool go before the store, database and
  // loop they work with, and the log capture goes last.
  LogCapture logs;
  ui::Loop loop;
  TempProfile tmp;
  Database db{tmp.dir()};
  LocalStorage local{db};
  std::shared_ptr<FakeSecretStore> fake = std::make_shared<FakeSecretStore>();
  ui::WorkerPool pool{2};
  ui::Scope scope{loop};
};

TEST_F(TokenVaultTest, TheStartUpReadRunsInTheBackgroundWhileTheInterfaceGoesOn) {
  fake->items[profile()] = "tok-startup";
  fake->holdLookups = true;
  auto v = vault();
  int waited = 0;
  for (int i = 0; i < 2; ++i) {
    scope.spawn([](TokenVault& v, int& waited) -> ui::Task<void> {
      co_await v.ensureLoaded();
      ++waited;
    }(*v, waited));
  }
  fake->waitForLookup(); // the secret store is now blocked inside the read
  int turns = 0;
  // Shows that the loop still takes work while the lookup is blocked on its worker.
  loop.post([&] { ++turns; });
  loop.runUntilIdle(); // returns: the interface thread is not the one waiting
  EXPECT_EQ(turns, 1);
  EXPECT_FALSE(v->isLoaded());
  EXPECT_EQ(v->getToken(), std::nullopt);
  EXPECT_EQ(waited, 0);

  fake->release();
  ASSERT_TRUE(loop.runUntil([&] { return waited == 2; }));
  EXPECT_EQ(v->getToken(), "tok-startup");
  ASSERT_EQ(fake->lookupThreads.size(), 1u) << "both callers share one read";
  EXPECT_NE(fake->lookupThreads[0], std::this_thread::get_id());
  EXPECT_FALSE(local.getItem("auth_token")) << "with a secret store, nothing in the database";
}

TEST_F(TokenVaultTest, ClosingWhileTheKeyringPromptsEndsTheWaitingRead) {
  fake->items[profile()] = "tok-startup";
  fake->holdLookups = true; // an unlock prompt nobody answers
  auto v = vault();
  v->startLoading();
  fake->waitForLookup();
  // The destructor calls cancelPending, which ends the held lookup with an error. The fake
  // outlives the vault through its shared_ptr, so it can still be asked afterwards.
  v.reset(); // the interface stops
  EXPECT_TRUE(fake->waitForFinishedLookup()) << "the worker would keep the stop from joining it";
  EXPECT_EQ(fake->cancels, 1);
}

TEST_F(TokenVaultTest, ASignInDuringTheStartUpReadIsKept) {
  fake->items[profile()] = "tok-old";
  fake->holdLookups = true;
  auto v = vault();
  v->startLoading();
  fake->waitForLookup();
  // A change before the read is in sets changedBeforeLoad_, so loadOnce leaves memory alone when
  // the lookup answers with tok-old.
  v->setToken("tok-new");
  EXPECT_EQ(v->getToken(), "tok-new");
  fake->release();
  ASSERT_TRUE(loop.runUntil([&] { return v->isLoaded(); }));
  flush(*v);
  EXPECT_EQ(v->getToken(), "tok-new");
  EXPECT_EQ(fake->item(profile()), "tok-new");
}

TEST_F(TokenVaultTest, SignInAndSignOutCountForTheVeryNextRequest) {
  auto v = vault();
  load(*v);
  v->setToken("tok-new");
  EXPECT_EQ(v->getToken(), "tok-new"); // before the background write
  v->clearToken();
  EXPECT_EQ(v->getToken(), std::nullopt);
  // Changes made while a write is under way only mark it to be repeated. However the writes fall,
  // the last one to land carries tok-kept.
  v->setToken("tok-kept");
  flush(*v);
  EXPECT_EQ(fake->item(profile()), "tok-kept");
  EXPECT_FALSE(v->usesProfileDatabase());
  EXPECT_FALSE(local.getItem("auth_token"));
  // Once the store has taken the latest state, neither a database copy nor the out-of-date mark
  // may remain.
  EXPECT_FALSE(local.getItem(TokenVault::kStaleKey));

  // This vault shares no memory with the first, and the database holds no copy, so its token must
  // come from the secret store.
  auto nextRun = vault();
  load(*nextRun);
  EXPECT_EQ(nextRun->getToken(), "tok-kept");
}

TEST_F(TokenVaultTest, ARefusingSecretStoreFallsBackToTheDatabaseAndRecoversLater) {
  fake->set(false);
  {
    auto v = vault();
    load(*v);
    v->setToken("tok-kept");
    flush(*v);
    EXPECT_TRUE(v->usesProfileDatabase());
    EXPECT_EQ(local.getItem("auth_token"), "tok-kept");
    // The change first deletes the database copy of tok-kept; when the store refuses again,
    // writeLatest puts tok-new there.
    v->setToken("tok-new");
    flush(*v);
    EXPECT_EQ(local.getItem("auth_token"), "tok-new");
  }
  // The refused lookup and the two refused writes each reach noteFallback, but fallbackLogged_
  // lets only the first through.
  EXPECT_EQ(logs.count("no secret service"), 1u);

  // A later run with a working secret store moves the token over to it.
  fake->set(true);
  auto v = vault();
  load(*v);
  EXPECT_EQ(v->getToken(), "tok-new");
  // loadOnce prefers the database copy and, since the store now answers, schedules a write before
  // it reports itself loaded. That write is what this flush waits for.
  flush(*v);
  EXPECT_EQ(fake->item(profile()), "tok-new");
  EXPECT_FALSE(local.getItem("auth_token"));
}

TEST_F(TokenVaultTest, ASignOutTheSecretStoreMissedStaysSignedOut) {
  fake->items[profile()] = "tok-old";
  fake->set(true, /*remove=*/false);
  {
    auto v = vault();
    load(*v);
    EXPECT_EQ(v->getToken(), "tok-old");
    v->clearToken();
    flush(*v);
  }
  EXPECT_EQ(fake->item(profile()), "tok-old"); // the removal failed

  fake->set(true, /*remove=*/true);
  auto v = vault();
  // The lookup succeeds and returns tok-old, but the stale mark left by the sign-out makes
  // loadOnce ignore it and schedule the removal again.
  load(*v);
  EXPECT_EQ(v->getToken(), std::nullopt);
  flush(*v);
  EXPECT_EQ(fake->item(profile()), std::nullopt) << "the stale token is removed now";
}

// No D-Bus session at all: the real libsecret backend fails and the database takes over.
TEST_F(TokenVaultTest, WithoutASecretServiceTheDatabaseKeepsItAndOneLineSaysSo) {
  // The address names a socket that does not exist. Both variables are set before a vault is built
  // and put back after the last one is gone.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS",
                ("unix:path=" + (tmp.root() / "no-such-bus").string()).c_str());
  ScopedEnv display("DISPLAY", nullptr);
  {
    auto v = vault(makeLibsecretBackend());
    load(*v);
    EXPECT_EQ(v->getToken(), std::nullopt);
    v->setToken("tok-kept");
    flush(*v);
    EXPECT_TRUE(v->usesProfileDatabase());
    v->setToken("tok-new");
    flush(*v);
  }
  EXPECT_EQ(local.getItem("auth_token"), "tok-new");
  auto v = vault(makeLibsecretBackend());
  load(*v);
  EXPECT_EQ(v->getToken(), "tok-new");
  // With no token there is nothing to fall back on: the change deletes the database copy, and the
  // failed removal writes none back.
  v->clearToken();
  flush(*v);
  EXPECT_FALSE(local.getItem("auth_token"));
  // Each vault has its own fallbackLogged_, so two vaults make two lines however many calls fail.
  EXPECT_EQ(logs.count("no secret service"), 2u) << "one line per run, not per write";
  EXPECT_EQ(logs.count("0700"), 2u);
}

// The real Secret Service, inside the private D-Bus session and unlocked keyring that
// run_with_keyring.sh sets up; skipped elsewhere.
TEST_F(TokenVaultTest, TheRealSecretServiceKeepsTheTokenOutOfTheDatabase) {
  // Only the presence of the variable counts; its value is not looked at.
  if (!std::getenv("VENDRIX_TEST_SECRET_SERVICE"))
    GTEST_SKIP() << "needs the private keyring of run_with_keyring.sh";
  // All three vaults share this backend, and each calls cancelPending on it when destroyed, so it
  // must go on working after a cancel.
  auto backend = makeLibsecretBackend();
  {
    auto v = vault(backend);
    load(*v);
    EXPECT_EQ(v->getToken(), std::nullopt);
    v->setToken("tok-real");
    flush(*v);
    EXPECT_FALSE(v->usesProfileDatabase());
  }
  EXPECT_FALSE(local.getItem("auth_token"));
  {
    auto v = vault(backend);
    load(*v);
    EXPECT_EQ(v->getToken(), "tok-real");
    v->clearToken();
    flush(*v);
  }
  // A third vault shows that the item is gone from the keyring itself, not just from the memory of
  // the second.
  auto v = vault(backend);
  load(*v);
  EXPECT_EQ(v->getToken(), std::nullopt);
  EXPECT_EQ(logs.count("no secret service"), 0u);
}

} // namespace
} // namespace vx::storage
