/*
 * Changes a signal's observers from inside its own calls and checks who is still called, then
 * checks when weak references turn null. Subscriptions are kept in named locals because dropping
 * one disconnects its observer at once.
 */
#include "ui/runtime/signal.h"
#include "ui/runtime/weak_ref.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx::ui {
namespace {

TEST(Signal, ObserversConnectedOrDisconnectedDuringAnEmitTakeEffectFromTheNextOne) {
  Signal<int> signal;
  std::vector<std::string> heard;
  Subscription late, second;
  auto first = signal.connect([&](int n) {
    heard.push_back("first " + std::to_string(n));
    // The emit walks a snapshot that still holds this observer, but looks each id up in the live
    // list before calling, so "second" hears neither 1 nor 2.
    second.reset();
    // Missing from the snapshot of emit 1, so 2 is the first value it hears. The check keeps emit
    // 2 from connecting it again.
    if (!late) late = signal.connect([&](int m) { heard.push_back("late " + std::to_string(m)); });
  });
  second = signal.connect([&](int n) { heard.push_back("second " + std::to_string(n)); });
  signal.emit(1);
  signal.emit(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(Signal, AnObserverMayDestroyTheSignalAndASubscriptionMayOutliveIt) {
  auto signal = std::make_unique<Signal<>>();
  int after = 0;
  // The running emit shares ownership of the slots, so this lambda outlives the signal that held
  // it; the signal's destructor empties the live list, and the walk skips the next observer.
  auto destroyer = signal->connect([&] { signal.reset(); });
  auto other = signal->connect([&] { ++after; });
  signal->emit();
  EXPECT_FALSE(signal);
  EXPECT_EQ(after, 0) << "the observers went with the signal";
  destroyer.reset(); // removes nothing, and does not crash
  other.reset();
}

TEST(Signal, AGuardedEmitReportsAFailingObserverAndCallsTheOthers) {
  Signal<> signal;
  std::vector<std::string> failures;
  int calls = 0;
  auto broken = signal.connect([] { throw std::runtime_error("broken"); });
  // Not a std::exception, so the failure callback gets null and records "unknown".
  auto odd = signal.connect([] { throw 42; });
  auto fine = signal.connect([&] { ++calls; });
  signal.emitGuarded(
      [&](const std::exception* e) { failures.push_back(e ? e->what() : "unknown"); });
  EXPECT_EQ(failures, (std::vector<std::string>{"broken", "unknown"}));
  EXPECT_EQ(calls, 1);
}

TEST(WeakRef, IsTrueUntilItsFactoryIsInvalidatedOrDestroyed) {
  struct Thing {
    int n = 7;
  };
  Thing thing;
  // Declared outside the block so that they outlive the factory and can be read after it is gone.
  WeakRef<Thing> kept, early;
  {
    WeakRefFactory factory;
    kept = factory.make(&thing);
    WeakRef<const Thing> view = kept;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->n, 7);
    early = factory.make(&thing);
    EXPECT_EQ(early.get(), &thing);
    factory.invalidate();
    EXPECT_FALSE(early) << "invalidated (a retired owner) reads as gone";
    EXPECT_EQ(kept.get(), nullptr);
  }
  EXPECT_FALSE(kept);
  EXPECT_FALSE(WeakRef<Thing>{}) << "an empty reference is false";
}

} // namespace
} // namespace vx::ui
