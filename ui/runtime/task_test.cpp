/*
 * Follows tasks from their start in a Scope, through a suspension, to their resumption on the
 * loop. A spawned body runs up to its first suspension, and from then on moves only when the test
 * turns the loop. The coroutine lambdas take parameters instead of captures, because parameters
 * are kept in the frame while captures would die with the temporary lambda.
 */
#include "ui/runtime/scope.h"
#include "ui/runtime/task.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vx::ui {
namespace {

Task<int> answerLater(Completion<int>& source) {
  co_return co_await source;
}

Task<int> addOne(Completion<int>& source) {
  // Awaiting the child starts it and hands it this task's cancellation token, so cancelling the
  // scope reaches the innermost await.
  int v = co_await answerLater(source);
  co_return v + 1;
}

TEST(Task, ChildTasksResumeTheirParentWithTheValue) {
  VirtualClock clock;
  Loop loop(clock);
  Scope scope(loop);
  Completion<int> source(loop);
  int got = 0;
  scope.spawn(
      [](Completion<int>& s, int& out) -> Task<void> { out = co_await addOne(s); }(source, got));
  EXPECT_EQ(got, 0);
  // Only posts the answer; the loop run below resumes the innermost task, and the value passes up
  // as 41, then 42.
  source.resolver().resolve(41);
  loop.runUntilIdle();
  EXPECT_EQ(got, 42);
}

TEST(Task, ExceptionsReachTheAwaiter) {
  VirtualClock clock;
  Loop loop(clock);
  Scope scope(loop);
  std::string caught;
  auto failing = []() -> Task<int> {
    throw std::runtime_error("no network");
    // Never reached, but it makes the lambda a coroutine, so that the exception is stored in the
    // task and rethrown at the await.
    co_return 0;
  };
  scope.spawn([](auto f, std::string& out) -> Task<void> {
    try {
      co_await f();
    } catch (const std::exception& e) {
      out = e.what();
    }
  }(failing, caught));
  loop.runUntilIdle();
  EXPECT_EQ(caught, "no network");
}

// A screen-like owner: its scope dies with it, and the answer to its request arrives later.
struct Owner {
  explicit Owner(Loop& loop) : scope(loop) {}
  Scope scope;
  std::string shown = "loading";
};

TEST(Task, AnAnswerArrivingAfterTheScopeWentAwayIsDropped) {
  VirtualClock clock;
  Loop loop(clock);
  Completion<std::string> answer(loop);
  auto resolver = answer.resolver();
  bool resumed = false;
  auto owner = std::make_unique<Owner>(loop);
  owner->scope.spawn([](Owner* o, Completion<std::string>& a, bool& r) -> Task<void> {
    o->shown = co_await a; // would write into a destroyed object
    r = true;
  }(owner.get(), answer, resumed));
  // Frees the suspended frame while the completion still holds its handle; the shared token, now
  // marked cancelled, is what stops the resume.
  owner.reset();
  resolver.resolve("orders");
  loop.runUntilIdle();
  EXPECT_FALSE(resumed);
}

TEST(Task, CancelledScopeNeverResumesEvenWhileTheObjectLives) {
  VirtualClock clock;
  Loop loop(clock);
  Owner owner(loop);
  Completion<std::string> answer(loop);
  owner.scope.spawn([](Owner* o, Completion<std::string>& a) -> Task<void> {
    o->shown = co_await a;
  }(&owner, answer));
  // Marks the old token and installs a new one, which is why the task spawned further down can
  // resume.
  owner.scope.cancel();
  answer.resolver().resolve("late");
  loop.runUntilIdle();
  EXPECT_EQ(owner.shown, "loading");
  // Tasks spawned after the cancel run normally.
  Completion<std::string> second(loop);
  owner.scope.spawn([](Owner* o, Completion<std::string>& a) -> Task<void> {
    o->shown = co_await a;
  }(&owner, second));
  second.resolver().resolve("fresh");
  loop.runUntilIdle();
  EXPECT_EQ(owner.shown, "fresh");
}

TEST(Task, DelayUsesTheVirtualClockAndDiesWithItsScope) {
  VirtualClock clock;
  Loop loop(clock);
  int ticks = 0;
  {
    Scope scope(loop);
    scope.spawn([](int& t) -> Task<void> {
      co_await delay(300'000);
      ++t;
      co_await delay(1'000);
      ++t;
    }(ticks));
    // Fires the first delay exactly; the second, 1'000 later, is still pending when the scope
    // ends.
    loop.advance(300'000);
    EXPECT_EQ(ticks, 1);
  }
  loop.advance(5'000); // the scope is gone: its timer was cancelled with the frame
  EXPECT_EQ(ticks, 1);
}

TEST(Task, CompletionResolvedFromAWorkerThreadResumesOnTheLoop) {
  Loop loop;
  Scope scope(loop);
  Completion<int> result(loop);
  std::thread::id resumedOn;
  scope.spawn([](Completion<int>& r, std::thread::id& on) -> Task<void> {
    co_await r;
    on = std::this_thread::get_id();
  }(result, resumedOn));
  std::thread worker([r = result.resolver()] { r.resolve(7); });
  // The answer is posted by now, but the task stays suspended until this thread runs the loop.
  worker.join();
  ASSERT_TRUE(loop.runUntil([&] { return resumedOn != std::thread::id(); }));
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

} // namespace
} // namespace vx::ui

#include "ui/runtime/worker_pool.h"

namespace vx::ui {
namespace {

TEST(WorkerPool, ResultsAndErrorsComeBackOnTheLoop) {
  Loop loop;
  WorkerPool pool(2);
  Scope scope(loop);
  int value = 0;
  std::string error;
  scope.spawn([](Loop& l, WorkerPool& p, int& v, std::string& err) -> Task<void> {
    v = co_await runOffThread<int>(l, p, [] { return 6 * 7; });
    try {
      // The explicit return type is needed because a body that only throws would be deduced as
      // void.
      co_await runOffThread<int>(l, p, []() -> int { throw std::runtime_error("keyring locked"); });
    } catch (const std::exception& e) {
      err = e.what();
    }
  }(loop, pool, value, error));
  ASSERT_TRUE(loop.settle(5000));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(error, "keyring locked");
}

} // namespace
} // namespace vx::ui
