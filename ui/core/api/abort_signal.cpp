#include "ui/core/api/abort_signal.h"

namespace vx::api {

ui::Subscription AbortSignal::subscribe(std::function<void()> listener) const {
  if (!state_ || state_->aborted) return {};
  return state_->fired.connect(std::move(listener));
}

AbortController::AbortController() {
  signal_.state_ = std::make_shared<AbortSignal::State>();
}

void AbortController::abort() {
  auto state = signal_.state_;
  if (state->aborted) return;
  state->aborted = true;
  // A listener resumes a task, which may end other requests and drop their listeners: the
  // signal skips those. It fires once, so nobody stays connected.
  state->fired.emit();
  state->fired.disconnectAll();
}

} // namespace vx::api
