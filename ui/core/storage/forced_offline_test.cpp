/*
 * Tests a boolean flag that is loaded lazily from storage: callers sharing one load, a set that
 * races the load, odd stored values, a failing read, change listeners and the instance held by the
 * running context. The tests drive the loop by hand, so they decide when pending work goes on.
 * Text is planted through LocalStorage under the full stored key and checked through SyncStorage
 * under the logical key. Coroutines spawned in the fixture's scope report completion by raising a
 * counter that belongs to the test.
 */
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/test_profile.h"
#include "ui/runtime/context.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vx::storage {
namespace {

using nlohmann::json;
using testing::LogCapture;
using testing::TempProfile;

class ForcedOfflineTest : public ::testing::Test {
protected:
  // Counts completed waits: the increment is reached only after the awaited hydration returns
  // normally. Both arguments are references held across the suspension, so the flag and the
  // counter must outlive the spawned coroutine.
  ui::Task<void> hydrateInto(ForcedOffline& flag, int& finished) {
    co_await flag.ensureForcedOfflineHydrated();
    ++finished;
  }

  // A read that the test completes when it wants, with the value it wants.
  ForcedOffline::Reader heldRead(std::shared_ptr<ui::Completion<json>>& pending, int& reads) {
    // The closure refers to the test's `pending` and `reads`, so both must outlive the flag that
    // holds it. Each call replaces `pending`, which is why the test also checks that there was
    // only one read.
    return [this, &pending, &reads] {
      ++reads;
      pending = std::make_shared<ui::Completion<json>>(loop);
      return awaitHeld(pending);
    };
  }
  // Takes the pointer by value so that the coroutine frame shares ownership, and the completion
  // stays alive while it is awaited even if the test's own pointer changes.
  static ui::Task<json> awaitHeld(std::shared_ptr<ui::Completion<json>> pending) {
    auto& held = *pending;
    json value = co_await held;
    co_return value;
  }

  // Writes the text exactly as given, so that malformed JSON such as `tru` can be planted; null
  // removes the key.
  void storeText(const char* text) {
    LocalStorage local(db);
    if (text)
      local.setItem("vendrix.sync.forced_offline", text);
    else
      local.removeItem("vendrix.sync.forced_offline");
  }

  // Order matters: members are built from the ones above them and destroyed in reverse, so the
  // scope goes before its loop and the database before the profile directory it uses.
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  TempProfile tmp;
  Database db{tmp.dir()};
  SyncStorage storage{db};
  ui::Scope scope{loop};
};

TEST_F(ForcedOfflineTest, CallsBeforeTheFirstReadCompletesShareOneRead) {
  storeText("true");
  int reads = 0;
  ForcedOffline flag(storage, loop, [this, &reads] {
    ++reads;
    // The inner lambda captures nothing and takes pointers as parameters, because parameters are
    // copied into the coroutine frame while captures would die with the temporary closure at the
    // first suspension.
    return [](SyncStorage* s, ui::Loop* l) -> ui::Task<json> {
      co_await nextTurn(*l);
      co_return s->get(KEYS.forcedOffline);
    }(&storage, &loop);
  });
  int finished = 0;
  for (int i = 0; i < 3; ++i)
    scope.spawn(hydrateInto(flag, finished));
  // The count is already 1 before the loop runs: spawn() has run the first call up to its read,
  // and the other two joined it.
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(finished, 0) << "the read completes on a later turn";
  EXPECT_FALSE(flag.isForcedOffline());

  loop.runUntilIdle();
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(flag.isForcedOffline());

  scope.spawn(hydrateInto(flag, finished));
  EXPECT_EQ(finished, 4) << "once loaded, later calls go on at once";
  EXPECT_EQ(reads, 1);
}

TEST_F(ForcedOfflineTest, ASetDuringTheFirstReadIsNotOverwrittenByIt) {
  std::shared_ptr<ui::Completion<json>> pending;
  int reads = 0;
  ForcedOffline flag(storage, loop, heldRead(pending, reads));
  int finished = 0;
  scope.spawn(hydrateInto(flag, finished));
  // Without a read already under way there would be nothing to resolve below.
  ASSERT_TRUE(pending);

  // Falls between the start of the read and its result, so the late `false` must change neither
  // the flag nor the stored value.
  flag.setForcedOffline(true);
  pending->resolver().resolve(false); // what was stored when the read began
  loop.runUntilIdle();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(flag.isForcedOffline());
  EXPECT_EQ(storage.get(KEYS.forcedOffline), true);
  EXPECT_EQ(reads, 1);
}

TEST_F(ForcedOfflineTest, OnlyAStoredBooleanTrueLoadsAsTrue) {
  struct Case {
    const char* stored;
    bool expected;
  };
  // `"true"` in quotes is a JSON string and 1 a number, so neither counts as the boolean; `tru` is
  // not JSON, and null leaves the key absent.
  const Case cases[] = {{"true", true},  {"false", false},         {"\"true\"", false},
                        {"1", false},    {"{\"on\":true}", false}, {"tru", false},
                        {nullptr, false}};
  for (const auto& c : cases) {
    storeText(c.stored);
    // A new flag for each case, since one that is already loaded would not read again.
    ForcedOffline flag(storage, loop);
    int finished = 0;
    scope.spawn(hydrateInto(flag, finished));
    loop.runUntilIdle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(flag.isForcedOffline(), c.expected) << (c.stored ? c.stored : "absent");
  }
}

TEST_F(ForcedOfflineTest, AFailedReadLeavesFalse) {
  LogCapture logs;
  ForcedOffline flag(storage, loop, []() -> ui::Task<json> {
    throw std::runtime_error("storage unavailable");
    // Not reached, but it makes the lambda a coroutine, so the exception is raised in a coroutine
    // body and not by an ordinary call.
    co_return json();
  });
  int finished = 0;
  scope.spawn(hydrateInto(flag, finished));
  loop.runUntilIdle();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(flag.isForcedOffline());
  EXPECT_TRUE(flag.isHydrated());
  EXPECT_EQ(logs.count("storage unavailable"), 1u);
}

TEST_F(ForcedOfflineTest, AChangeIsStoredAndToldToEveryListener) {
  ForcedOffline flag(storage, loop);
  std::vector<bool> heard;
  // Subscribed ahead of the recording listener, so `heard` filling up shows that one listener's
  // exception does not stop the next.
  auto throwing =
      flag.subscribeForcedOffline([](bool) { throw std::runtime_error("a broken listener"); });
  auto subscription = flag.subscribeForcedOffline([&](bool on) { heard.push_back(on); });

  flag.setForcedOffline(false); // unchanged: nothing happens
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(storage.get(KEYS.forcedOffline).is_null());
  // Setting the flag counts as hydration even when the value stays the same and nothing was read.
  EXPECT_TRUE(flag.isHydrated());

  flag.setForcedOffline(true);
  flag.setForcedOffline(true);
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_EQ(storage.get(KEYS.forcedOffline), true);

  // From here on `heard` must stay as it is, while the store still follows the change to false.
  subscription.reset();
  flag.setForcedOffline(false);
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_EQ(storage.get(KEYS.forcedOffline), false);
  throwing.reset();

  // The next run finds what was stored.
  flag.setForcedOffline(true);
  ForcedOffline nextRun(storage, loop);
  int finished = 0;
  scope.spawn(hydrateInto(nextRun, finished));
  loop.runUntilIdle();
  EXPECT_TRUE(nextRun.isForcedOffline());
}

TEST_F(ForcedOfflineTest, TheRunningInterfaceHasOneFlag) {
  ui::Context context;
  // A database in another directory, so that a write through the free functions can be told apart
  // from one to the fixture's database.
  context.put(std::make_shared<Database>(tmp.root() / "other"));
  setForcedOffline(true);
  EXPECT_TRUE(isForcedOffline());
  EXPECT_TRUE(&context.get<ForcedOffline>() == &ui::use<ForcedOffline>());
  EXPECT_EQ(storage.get(KEYS.forcedOffline), nullptr) << "the context's own database holds it";
  EXPECT_EQ(SyncStorage(context.get<Database>()).get(KEYS.forcedOffline), true);
}

} // namespace
} // namespace vx::storage
