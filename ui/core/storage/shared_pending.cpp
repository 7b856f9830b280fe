#include "ui/core/storage/shared_pending.h"

namespace vx::storage {

ui::Task<void> SharedPending::wait() {
  if (done_) co_return;
  ui::Completion<bool> finished(*loop_);
  waiting_.push_back(finished.resolver());
  co_await finished;
}

void SharedPending::finish() {
  done_ = true;
  for (auto& resolver : std::exchange(waiting_, {}))
    resolver.resolve(true);
}

ui::Task<void> nextTurn(ui::Loop& loop) {
  ui::Completion<bool> turn(loop);
  turn.resolver().resolve(true); // posted, so it lands on the next turn
  co_await turn;
}

} // namespace vx::storage
