#pragma once

#include "ui/runtime/task.h"

#include <vector>

namespace vx::storage {

// One piece of work that any number of tasks wait for: every call made before it finishes gets
// the same pending result, later calls go on at once. Waiting tasks resume on a later loop turn.
class SharedPending {
public:
  explicit SharedPending(ui::Loop& loop) : loop_(&loop) {}

  bool done() const { return done_; }
  ui::Task<void> wait();
  void finish();

private:
  ui::Loop* loop_;
  bool done_ = false;
  std::vector<ui::Completion<bool>::Resolver> waiting_;
};

// Resumes the awaiting task on the loop's next turn.
ui::Task<void> nextTurn(ui::Loop& loop);

} // namespace vx::storage
