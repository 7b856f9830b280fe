/*
 * Checks the error and result types on their own, with errors built by hand and no backend or loop
 * involved. An `Error` is made in one of three ways: from an HTTP answer, from a transport
 * failure, or locally. That origin decides which sentence a screen shows and whether the failure
 * counts as a network error. `Result` then carries either a value or such an error, and its
 * shorthands must agree with the error inside.
 */
#include "ui/core/api/result.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::api {
namespace {

using nlohmann::json;

TEST(ApiError, TheSentenceShownIsTheBodysErrorThenMessageThenItsOwnTextThenTheFallback) {
  struct Case {
    const char* name;
    Error error;
    const char* shown;
  };
  // The choice falls through step by step. With {"error": 7, "message": "Bad input"} the number is
  // skipped and "Bad input" is shown. Only the last case has no text of its own, so it alone
  // reaches the caller's fallback.
  const Case cases[] = {
      {"error wins over message",
       Error::http(422, {{"error", "Title is required"}, {"message", "m"}}), "Title is required"},
      {"message when no error", Error::http(409, {{"message", "Email already registered"}}),
       "Email already registered"},
      {"an empty error is no error", Error::http(400, {{"error", ""}, {"message", "Bad input"}}),
       "Bad input"},
      {"a non-text error is no error", Error::http(400, {{"error", 7}, {"message", "Bad input"}}),
       "Bad input"},
      {"a body that is not JSON", Error::http(500, "<html>oops</html>"),
       "Request failed with status code 500"},
      {"no body", Error::http(404, nullptr), "Request failed with status code 404"},
      {"offline", Error::transport(TransportError::Kind::Refused, "Offline mode is on"),
       "Offline mode is on"},
      {"refused here", Error::local("The request is missing a valid record id"),
       "The request is missing a valid record id"},
      {"nothing to say", Error::local(""), "Could not load the order."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.message("Could not load the order."), c.shown);
  }
}

TEST(ApiError, OnlyAFailureWithoutAnAnswerIsANetworkError) {
  const Error timeout = Error::transport(TransportError::Kind::Timeout, "Request timed out");
  EXPECT_TRUE(timeout.isNetwork());
  EXPECT_FALSE(timeout.hasResponse());
  EXPECT_EQ(timeout.transportKind(), TransportError::Kind::Timeout);

  // A 503 is an answer: the backend is there and refused, so no offline path is taken.
  const Error unavailable =
      Error::http(503, {{"error", "Down for maintenance"}, {"code", "MAINT"}});
  EXPECT_FALSE(unavailable.isNetwork());
  EXPECT_EQ(unavailable.status(), 503);
  EXPECT_EQ(unavailable.code(), "MAINT");

  // A local error has neither an answer nor a transport failure, so a missing response alone does
  // not make an error a network error.
  const Error local = Error::local("Saved product response is missing its ID");
  EXPECT_FALSE(local.isNetwork());
  EXPECT_FALSE(local.hasResponse());
}

TEST(ApiResult, HoldsTheValueOrTheError) {
  // Both a value and an `Error` convert implicitly, which lets an operation return either one
  // directly.
  Result<json> ok = json{{"_id", "p1"}};
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["_id"], "p1");
  EXPECT_FALSE(ok.isNetworkError());
  // On success `failure()` is empty, whereas `error()` would trip its assertion.
  EXPECT_FALSE(ok.failure());

  Result<json> offline = Error::transport(TransportError::Kind::Connection, "No connection");
  ASSERT_FALSE(offline);
  EXPECT_TRUE(offline.isNetworkError());
  EXPECT_EQ(offline.error().message(), "No connection");

  // Without a value to hold, a default-constructed result means success.
  Result<void> done;
  EXPECT_TRUE(done);
  Result<void> refused = Error::http(403, {{"error", "Not allowed"}});
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.isNetworkError());
  // Dereferencing is valid only because the ASSERT above has shown that an error is present.
  EXPECT_EQ(refused.failure()->message(), "Not allowed");
}

} // namespace
} // namespace vx::api
