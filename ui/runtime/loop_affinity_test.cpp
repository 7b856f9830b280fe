/*
 * Checks that touching a store or the loop from a second thread ends the program, while work
 * handed over with post() runs normally.
 */
#include "ui/runtime/loop.h"
#include "ui/runtime/store.h"

#include <gtest/gtest.h>
#include <thread>

namespace vx::ui {
namespace {

struct Count {
  int n = 0;
  bool operator==(const Count&) const = default;
};

#if VENDRIX_LOOP_CHECKS
TEST(LoopAffinityDeathTest, AStoreOrTheLoopTouchedFromAnotherThreadStopsTheProgram) {
  // This style runs the test program afresh for each death check, which suits code that starts
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Store<Count> store;
        store.set([](Count& c) { ++c.n; });
        std::thread([&] { store.set([](Count& c) { ++c.n; }); }).join();
      },
      "a store belongs to the interface loop's thread");
  // No earlier call is needed here, because the loop's constructor already binds it to this
  // thread.
  EXPECT_DEATH(
      {
        Loop loop;
        std::thread([&] { loop.setTimeout(5, [] {}); }).join();
      },
      "the loop belongs to the interface loop's thread");
}
#endif

TEST(LoopAffinity, WorkPostedFromAnotherThreadTouchesTheStoreOnTheLoop) {
  Loop loop;
  Store<Count> store;
  // Joined first, so the work is surely queued before the loop runs.
  std::thread([&] { loop.post([&] { store.set([](Count& c) { ++c.n; }); }); }).join();
  loop.runUntilIdle();
  EXPECT_EQ(store.state().n, 1);
}

} // namespace
} // namespace vx::ui
