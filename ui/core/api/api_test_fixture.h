#pragma once

// Test-only: a running interface loop on a virtual clock, a context with the requester pointed at
// a scripted loopback backend, and a way to run a task to its end.

#include "ui/core/api/requester.h"
#include "ui/core/api/result.h"
#include "ui/core/api/test_backend.h"
#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"

#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace vx::api::testing {

// A task's end: its value, or the Error it resolved with (`failed`), or an exception it threw
// (`error`). A failed Result also sets `error`, so `ASSERT_FALSE(out.error)` reads "it worked".
template <class T> struct Outcome {
  bool done = false;
  std::optional<T> value;
  std::optional<Error> failed;
  std::exception_ptr error;
};
template <> struct Outcome<void> {
  bool done = false;
  bool value = false;
  std::optional<Error> failed;
  std::exception_ptr error;
};

// The error a failed Result stands for in `Outcome::error`: its what() is the Error's message.
struct FailedResult : std::runtime_error {
  explicit FailedResult(const Error& e) : std::runtime_error(e.message()), error(e) {}
  Error error;
};

template <class T> struct Unwrapped { using type = T; };
template <class T> struct Unwrapped<Result<T>> { using type = T; };
template <class T> using UnwrappedT = typename Unwrapped<T>::type;

template <class T>
ui::Task<void> capture(ui::Task<T> task, std::shared_ptr<Outcome<UnwrappedT<T>>> out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      out->value = true;
    } else if constexpr (IsResult<T>::value) {
      T result = co_await task;
      if (!result) {
        out->failed = result.error();
        out->error = std::make_exception_ptr(FailedResult(result.error()));
      } else if constexpr (std::is_void_v<UnwrappedT<T>>) {
        out->value = true;
      } else {
        out->value.emplace(std::move(result).value());
      }
    } else {
      out->value.emplace(co_await task);
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
}

// Any task as a Task<void>, for tables of calls with different result types. A failed Result
// is thrown as FailedResult.
template <class T> ui::Task<void> discard(ui::Task<T> task) {
  if constexpr (IsResult<T>::value) {
    T result = co_await task;
    if (!result) throw FailedResult(result.error());
  } else {
    co_await task;
  }
}

// The message of a captured failure ("" for none).
inline std::string messageOf(const std::exception_ptr& error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "?";
  }
}

// The Error behind a captured failure, when it was a failed Result.
inline std::optional<Error> errorOf(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const FailedResult& e) {
    return e.error;
  } catch (...) {
    return std::nullopt;
  }
}

// Test shorthands over errorOf.
inline bool isNetworkError(const std::exception_ptr& error) {
  auto e = errorOf(error);
  return e && e->isNetwork();
}
inline std::string errorMessage(const std::exception_ptr& error, std::string_view fallback) {
  auto e = errorOf(error);
  return e ? e->message(fallback) : std::string(fallback);
}

class ApiFixture : public ::testing::Test {
protected:
  ApiFixture() {
    api().setBackendUrl(backend.url());
    api().setGetToken([this] { return token; });
    api().setIsForcedOffline([this] { return offline; });
  }

  // Starts the task in the fixture's scope and waits (in real time) until the backend answered.
  template <class T> Outcome<UnwrappedT<T>> run(ui::Task<T> task) {
    auto out = start(std::move(task));
    EXPECT_TRUE(loop.settle()) << "the request did not finish";
    return *out;
  }
  // Starts the task; the outcome fills in when it ends.
  template <class T> std::shared_ptr<Outcome<UnwrappedT<T>>> start(ui::Task<T> task) {
    auto out = std::make_shared<Outcome<UnwrappedT<T>>>();
    scope.spawn(capture(std::move(task), out));
    return out;
  }

  // Declared first, destroyed last: the loop and its transfers go before the server stops.
  TestBackend backend;
  ui::VirtualClock clock;
  ui::Loop loop{clock};
  ui::Context context;
  ui::Scope scope{loop};
  std::optional<std::string> token;
  bool offline = false;
};

} // namespace vx::api::testing
