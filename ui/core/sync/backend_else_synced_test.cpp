/*
 * Runs backendElseSynced on a loop with a virtual clock and checks which of its three outcomes
 * comes back: the backend's answer, the device's copy or the error. Each test hands show() a
 * finished answer and an optional copy; copiesRead then tells whether the copy was consulted at
 * all.
 */
#include "ui/core/sync/backend_else_synced.h"
#include "ui/runtime/scope.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace vx::sync {
namespace {

using Answer = api::Result<std::string>;

// Takes the answer by value so that the coroutine's frame owns it until the co_return.
ui::Task<Answer> answered(Answer answer) {
  co_return answer;
}

struct BackendElseSyncedTest : ::testing::Test {
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Scope scope{loop};
  int copiesRead = 0;

  Loaded<std::string> show(Answer answer, std::optional<std::string> copy) {
    auto out = std::make_shared<std::optional<Loaded<std::string>>>();
    std::function<std::optional<std::string>()> synced = [this, copy] {
      ++copiesRead;
      return copy;
    };
    // The lambda captures nothing: its closure dies with this statement, while the parameters `t`
    // and `o` live on in the coroutine's frame.
    scope.spawn([](ui::Task<Loaded<std::string>> t,
                   std::shared_ptr<std::optional<Loaded<std::string>>> o) -> ui::Task<void> {
      o->emplace(co_await t);
    }(backendElseSynced(answered(std::move(answer)), synced), out));
    loop.runUntilIdle();
    // value() throws if the spawned task has not finished once the loop is idle, so a stuck task
    // fails the test.
    return out->value();
  }
};

TEST_F(BackendElseSyncedTest, TheBackendsAnswerIsShownWithoutReadingTheCopy) {
  auto shown = show(std::string("Kikoy from the backend"), "Kikoy on the device");
  EXPECT_EQ(shown.state(), Loaded<std::string>::State::Ready);
  EXPECT_EQ(*shown.value(), "Kikoy from the backend");
  EXPECT_EQ(copiesRead, 0);
}

TEST_F(BackendElseSyncedTest, NoAnswerFallsBackToTheSyncedCopy) {
  for (auto kind : {api::TransportError::Kind::Refused, api::TransportError::Kind::Connection,
                    api::TransportError::Kind::Timeout}) {
    auto shown = show(api::Error::transport(kind, "no answer"), "Kikoy on the device");
    EXPECT_TRUE(shown.isFromDevice());
    EXPECT_EQ(*shown.value(), "Kikoy on the device");
  }
  // Offline with no copy on the device: the failure, offline.
  auto nothing =
      show(api::Error::transport(api::TransportError::Kind::Refused, "Offline mode is on"),
           std::nullopt);
  ASSERT_TRUE(nothing.isFailed());
  EXPECT_TRUE(nothing.error()->isNetwork());
  EXPECT_EQ(nothing.error()->message(), "Offline mode is on");
}

TEST_F(BackendElseSyncedTest, AnAnswerWithAnErrorStatusIsNotCoveredByTheCopy) {
  // The copy is offered on purpose: a 404 is no network error, so `synced` must stay uncalled.
  auto shown = show(api::Error::http(404, {{"error", "Product not found"}}), "a stale copy");
  ASSERT_TRUE(shown.isFailed());
  EXPECT_EQ(shown.error()->status(), 404);
  EXPECT_EQ(shown.error()->message("Failed to load product"), "Product not found");
  EXPECT_EQ(copiesRead, 0);
}

} // namespace
} // namespace vx::sync
