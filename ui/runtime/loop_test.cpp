#include "ui/runtime/loop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vx::ui {
namespace {

TEST(Loop, VirtualClockRunsDueTimersInOrderWithoutWaiting) {
  VirtualClock clock;
  Loop loop(clock);
  std::vector<std::string> fired;
  loop.setTimeout(300'000, [&] { fired.push_back("300s"); });
  loop.setTimeout(1'000, [&] { fired.push_back("1s"); });
  loop.setTimeout(1'000, [&] { fired.push_back("1s-second"); });
  auto cancelled = loop.setTimeout(500, [&] { fired.push_back("cancelled"); });
  loop.cancel(cancelled);

  loop.advance(299'999);
  EXPECT_EQ(fired, (std::vector<std::string>{"1s", "1s-second"}));
  loop.advance(1);
  EXPECT_EQ(fired.back(), "300s");
  EXPECT_EQ(loop.now(), 300'000);
}

TEST(Loop, IntervalFiresOncePerPeriodAndStopsWhenItCancelsItself) {
  VirtualClock clock;
  Loop loop(clock);
  std::vector<Millis> at;
  TimerId id = 0;
  id = loop.setInterval(60'000, [&] {
    at.push_back(loop.now());
    if (at.size() == 3) loop.cancel(id);
  });
  loop.advance(600'000);
  EXPECT_EQ(at, (std::vector<Millis>{60'000, 120'000, 180'000}));
}

TEST(Loop, TimerSetByATimerForNowRunsInTheSameAdvance) {
  VirtualClock clock;
  Loop loop(clock);
  int chained = 0;
  loop.setTimeout(10, [&] { loop.setTimeout(0, [&] { ++chained; }); });
  loop.advance(10);
  EXPECT_EQ(chained, 1);
}

TEST(Loop, PostFromAnotherThreadRunsOnTheLoopThread) {
  Loop loop;
  std::thread::id ranOn;
  std::thread worker([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  ASSERT_TRUE(loop.runUntil([&] { return ranOn != std::thread::id(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Loop, SettleWaitsForOutsideWork) {
  Loop loop;
  bool done = false;
  loop.beginWork();
  std::thread worker([&] {
    loop.post([&] {
      done = true;
      loop.endWork();
    });
  });
  EXPECT_TRUE(loop.settle(5000));
  worker.join();
  EXPECT_TRUE(done);
}

} // namespace
} // namespace vx::ui
