/*
 * Checks timers, posts between threads, settling and error handling of the loop. The timer tests
 * drive a VirtualClock through advance, so minutes of timer time pass without waiting, while the
 * two thread tests use a default Loop and real threads. Callbacks record what ran in local
 * variables, which are compared afterwards.
 */
#include "ui/runtime/log.h"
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

  // One millisecond short of the long timer, so only the two timers at 1'000 have fired, in the
  // order they were set. The next advance(1) reaches 300'000 exactly and shows that a timer is due
  // at its own time, not after it.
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
  // The callback captures id by reference, as its value exists only once setInterval has returned;
  // the first run comes later, in advance.
  id = loop.setInterval(60'000, [&] {
    at.push_back(loop.now());
    if (at.size() == 3) loop.cancel(id);
  });
  // Room for ten periods, so three entries prove that the cancel took effect.
  loop.advance(600'000);
  EXPECT_EQ(at, (std::vector<Millis>{60'000, 120'000, 180'000}));
}

TEST(Loop, TimerSetByATimerForNowRunsInTheSameAdvance) {
  VirtualClock clock;
  Loop loop(clock);
  int chained = 0;
  // The inner timer is set at 10 with no delay, so it is due at 10 as well.
  loop.setTimeout(10, [&] { loop.setTimeout(0, [&] { ++chained; }); });
  loop.advance(10);
  EXPECT_EQ(chained, 1);
}

TEST(Loop, PostFromAnotherThreadRunsOnTheLoopThread) {
  Loop loop;
  std::thread::id ranOn;
  std::thread worker([&] { loop.post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  // A default thread id belongs to no thread, so the condition stays false until the posted work
  // has run.
  ASSERT_TRUE(loop.runUntil([&] { return ranOn != std::thread::id(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Loop, SettleWaitsForOutsideWork) {
  Loop loop;
  bool done = false;
  // Counted before the thread starts; otherwise settle could find the loop idle before the worker
  // has posted anything.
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

// One piece of work that throws is logged; the loop runs what comes after it and keeps running
// until it is told to stop.
TEST(Loop, WorkThatThrowsIsLoggedAndTheLoopGoesOn) {
  std::vector<std::string> lines;
  setLogSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  VirtualClock clock;
  Loop loop(clock);
  std::vector<std::string> ran;
  loop.post([] { throw std::runtime_error("posted boom"); });
  loop.post([&] { ran.push_back("after the post"); });
  int ticks = 0;
  loop.setInterval(10, [&] {
    // The first tick, at 10, throws; the second, at 20, is still recorded, so a throw does not end
    // the interval.
    if (++ticks == 1) throw std::out_of_range("timer boom");
    ran.push_back("tick " + std::to_string(ticks));
  });
  // An int is no std::exception and has no message, hence the log line without a text after it.
  loop.post([] { throw 42; });
  loop.advance(20);
  loop.post([&] { loop.quit(3); });
  EXPECT_EQ(loop.run(), 3);
  // The sink writes to the local lines, so it has to be removed before the test returns.
  setLogSink(nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"after the post", "tick 2"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"posted work failed: posted boom",
                                             "posted work failed", "timer failed: timer boom"}));
}

} // namespace
} // namespace vx::ui
