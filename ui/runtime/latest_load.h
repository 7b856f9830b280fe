#pragma once

#include "ui/runtime/scope.h"
#include "ui/runtime/task.h"

#include <functional>
#include <utility>

namespace vx::ui {

// Keeps only the latest of a screen's loads: starting one cancels the one before, which then
// never resumes, so its answer, however late, changes nothing (a new search replaces the old
// one; a filter changed mid-load is the filter shown). Destroying it cancels the current load.
class LatestLoad {
public:
  LatestLoad() {}
  explicit LatestLoad(Loop& loop) : scope_(loop) {}

  // Starts the load, cancelling the previous one.
  void start(Task<void> load) {
    scope_.cancel();
    scope_.spawn(std::move(load));
  }
  // Runs the call and hands its value to `apply`, unless another start came first.
  template <class T> void start(Task<T> call, std::function<void(T)> apply) {
    start(applied(std::move(call), std::move(apply)));
  }
  // Adds a task to the current load (a load that asks several places at once): the next start
  // cancels it with the rest.
  void join(Task<void> part) { scope_.spawn(std::move(part)); }
  // Cancels the current load without starting another.
  void cancel() { scope_.cancel(); }

private:
  template <class T> static Task<void> applied(Task<T> call, std::function<void(T)> apply) {
    T value = co_await call;
    apply(std::move(value));
  }

  Scope scope_;
};

} // namespace vx::ui
