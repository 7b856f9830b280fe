/*
 * Checks that store listeners hear real changes only, with both states, and that they may end each
 * other's subscriptions during a call.
 */
#include "ui/runtime/store.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx::ui {
namespace {

struct Pins {
  std::vector<std::string> slugs{"order-printer"};
  bool isHydrated = false;
  // The store compares states with this to decide whether to notify. Being defaulted, it also
  // takes in fields added later.
  bool operator==(const Pins&) const = default;
};

TEST(Store, ListenersGetNewAndPreviousStateAndNothingWhenUnchanged) {
  Store<Pins> store;
  std::vector<std::pair<std::size_t, std::size_t>> calls;
  auto sub = store.subscribe([&](const Pins& next, const Pins& prev) {
    // Records sizes as new, then previous: adding "invoices" to the one default slug gives {2, 1}.
    calls.emplace_back(next.slugs.size(), prev.slugs.size());
  });
  store.set([](Pins& s) { s.slugs.push_back("invoices"); });
  store.set([](Pins& s) { s.isHydrated = s.isHydrated; });   // no change
  store.replace(Pins{{"order-printer", "invoices"}, false}); // equal again
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::pair<std::size_t, std::size_t>{2, 1}));
  sub.reset();
  store.set([](Pins& s) { s.isHydrated = true; });
  EXPECT_EQ(calls.size(), 1u) << "an ended subscription hears nothing";
}

TEST(Store, AListenerMayUnsubscribeAnotherWhileBeingCalled) {
  Store<Pins> store;
  Subscription second;
  int secondCalls = 0;
  // Connected first, so it runs first; the second listener is already gone from the live list when
  // its turn comes, although the state did change.
  auto first = store.subscribe([&](const Pins&, const Pins&) { second.reset(); });
  second = store.subscribe([&](const Pins&, const Pins&) { ++secondCalls; });
  store.set([](Pins& s) { s.isHydrated = true; });
  EXPECT_EQ(secondCalls, 0);
}

} // namespace
} // namespace vx::ui
