/*
 * Checks that a replaced, cancelled or destroyed load never delivers its answer, and that a
 * Loadable keeps its value across a reload. The tests resolve completions by hand and then run the
 * loop until idle, so the order of answers is fixed and no real time passes.
 */
#include "ui/runtime/latest_load.h"
#include "ui/runtime/loadable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx::ui {
namespace {

// Takes the completion by reference, so the completion must outlive the task that waits on it.
Task<std::string> answerOf(Completion<std::string>& source) {
  co_return co_await source;
}

struct LatestLoadTest : ::testing::Test {
  VirtualClock clock;
  // Declared after the clock and before the load, because each is built from the one above it and
  // destroyed in reverse.
  Loop loop{clock};
  LatestLoad load{loop};
  std::vector<std::string> shown;

  void search(Completion<std::string>& answer) {
    load.start(answerOf(answer), std::function<void(std::string)>(
                                     [this](std::string rows) { shown.push_back(rows); }));
  }
};

TEST_F(LatestLoadTest, ANewerLoadCancelsTheOlderAndItsLateAnswerIsDropped) {
  Completion<std::string> first(loop);
  Completion<std::string> second(loop);
  search(first);  // "ki"
  search(second); // "kikoy", typed before "ki" was answered
  second.resolver().resolve("kikoy rows");
  first.resolver().resolve("ki rows"); // arrives last
  loop.runUntilIdle();
  EXPECT_EQ(shown, std::vector<std::string>{"kikoy rows"});
}

TEST_F(LatestLoadTest, AnOlderAnswerThatArrivesFirstIsDroppedToo) {
  Completion<std::string> first(loop);
  Completion<std::string> second(loop);
  search(first);
  search(second);
  first.resolver().resolve("ki rows");
  loop.runUntilIdle();
  // The second search is still unanswered here, so an empty list shows that the first answer was
  // dropped rather than overwritten.
  EXPECT_TRUE(shown.empty());
  second.resolver().resolve("kikoy rows");
  loop.runUntilIdle();
  EXPECT_EQ(shown, std::vector<std::string>{"kikoy rows"});
}

TEST_F(LatestLoadTest, CancellingOrGoingAwayDropsTheAnswer) {
  Completion<std::string> answer(loop);
  search(answer);
  load.cancel();
  answer.resolver().resolve("rows");
  loop.runUntilIdle();
  EXPECT_TRUE(shown.empty());

  Completion<std::string> later(loop);
  {
    // Leaving the block destroys this object while its call is still waiting, which has to cancel
    // the load just as cancel() does.
    LatestLoad screen(loop);
    screen.start(answerOf(later),
                 std::function<void(std::string)>([this](std::string r) { shown.push_back(r); }));
  }
  later.resolver().resolve("rows for a closed screen");
  loop.runUntilIdle();
  EXPECT_TRUE(shown.empty());
}

TEST(Loadable, AReloadKeepsTheValueShownUntilTheAnswer) {
  Loadable<int> rows;
  EXPECT_TRUE(rows.isLoading());
  EXPECT_EQ(rows.value(), nullptr);

  rows = Loadable<int>::fromDevice(3);
  EXPECT_TRUE(rows.isReady());
  EXPECT_TRUE(rows.isFromDevice());
  // Only the state and the error are reset, so the 3 stays readable although the state no longer
  // says it came from the device.
  rows.reload();
  EXPECT_TRUE(rows.isLoading());
  ASSERT_NE(rows.value(), nullptr);
  EXPECT_EQ(*rows.value(), 3);

  // Assigning a failure replaces the whole object, so unlike a reload it also drops the 3.
  rows = Loadable<int>::failed("Failed to load products");
  EXPECT_TRUE(rows.isFailed());
  EXPECT_FALSE(rows.isReady());
  EXPECT_EQ(*rows.error(), "Failed to load products");
}

} // namespace
} // namespace vx::ui
