#pragma once

// Test-only: a running interface loop on a virtual clock, a context with the requester pointed at
// a scripted loopback backend, and a way to run a task to its end.

#include "ui/core/api/requester.h"
#include "ui/core/api/test_backend.h"
#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"

#include <exception>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace vx::api::testing {

template <class T> struct Outcome {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
};
template <> struct Outcome<void> {
  bool done = false;
  bool value = false;
  std::exception_ptr error;
};

template <class T> ui::Task<void> capture(ui::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      out->value = true;
    } else {
      out->value.emplace(co_await task);
    }
  } catch (...) {
    out->error = std::current_exception();
  }
  out->done = true;
}

// Any task as a Task<void>, for tables of calls with different result types.
template <class T> ui::Task<void> discard(ui::Task<T> task) {
  co_await task;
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

template <class E> const E* errorAs(const std::exception_ptr& error, std::optional<E>& holder) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const E& e) {
    holder.emplace(e);
    return &*holder;
  } catch (...) {
    return nullptr;
  }
}

class ApiFixture : public ::testing::Test {
protected:
  ApiFixture() {
    api().setBackendUrl(backend.url());
    api().setGetToken([this] { return token; });
    api().setIsForcedOffline([this] { return offline; });
  }

  // Starts the task in the fixture's scope and waits (in real time) until the backend answered.
  template <class T> Outcome<T> run(ui::Task<T> task) {
    auto out = start(std::move(task));
    EXPECT_TRUE(loop.settle()) << "the request did not finish";
    return *out;
  }
  // Starts the task; the outcome fills in when it ends.
  template <class T> std::shared_ptr<Outcome<T>> start(ui::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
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
