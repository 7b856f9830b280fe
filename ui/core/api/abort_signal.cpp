#include "ui/core/api/abort_signal.h"

#include <vector>

namespace vx::api {

std::uint64_t AbortSignal::subscribe(std::function<void()> listener) const {
  if (!state_ || state_->aborted) return 0;
  const std::uint64_t id = state_->next++;
  state_->listeners.emplace(id, std::move(listener));
  return id;
}

void AbortSignal::unsubscribe(std::uint64_t id) const {
  if (state_) state_->listeners.erase(id);
}

AbortController::AbortController() {
  signal_.state_ = std::make_shared<AbortSignal::State>();
}

void AbortController::abort() {
  auto state = signal_.state_;
  if (state->aborted) return;
  state->aborted = true;
  std::vector<std::uint64_t> ids;
  for (auto& [id, listener] : state->listeners)
    ids.push_back(id);
  // A listener resumes a task, which may end other requests and drop their listeners: look each
  // one up again instead of walking a copy that could hold listeners of destroyed requests.
  for (std::uint64_t id : ids) {
    auto it = state->listeners.find(id);
    if (it == state->listeners.end()) continue;
    auto listener = std::move(it->second);
    state->listeners.erase(it);
    listener();
  }
}

} // namespace vx::api
