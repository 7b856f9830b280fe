#pragma once

#include "ui/runtime/task.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vx::ui {

// Owns root tasks. Cancelling the scope stops every task it owns from ever resuming; destroying
// it also frees their frames. A screen, a dialog or a store holds one, so work it started dies
// with it. Never destroy a scope from inside one of its own running tasks: owners are destroyed
// from the loop's top level (the router defers closing screens for this reason).
class Scope {
public:
  Scope();
  explicit Scope(Loop& loop);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Starts the task now (it runs until its first suspension before spawn returns).
  void spawn(Task<void> task);
  // Stops every task owned so far; tasks spawned afterwards run normally.
  void cancel();
  std::size_t size() const { return state_->tasks.size(); }
  Loop& loop() const { return *state_->loop; }

private:
  struct State {
    Loop* loop = nullptr;
    std::map<std::uint64_t, Task<void>> tasks;
    std::uint64_t next = 0;
    CancelToken token;
  };
  std::shared_ptr<State> state_;
};

} // namespace vx::ui
