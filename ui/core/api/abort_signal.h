#pragma once

#include "ui/runtime/signal.h"

#include <functional>
#include <memory>

namespace vx::api {

// Lets a caller stop requests it started (the assistant aborts an older turn's request before it
// sends the next one). Closing a screen needs none of this: its scope's cancellation already
// aborts every transfer its tasks await. Loop thread only.
class AbortSignal {
public:
  AbortSignal() {}
  bool aborted() const { return state_ && state_->aborted; }
  explicit operator bool() const { return static_cast<bool>(state_); }

  // Called once when the signal fires, unless the subscription went first. Not called (and an
  // empty subscription returned) if it has already fired.
  ui::Subscription subscribe(std::function<void()> listener) const;

private:
  friend class AbortController;
  struct State {
    bool aborted = false;
    ui::Signal<> fired;
  };
  std::shared_ptr<State> state_;
};

class AbortController {
public:
  AbortController();
  // Fires the signal: every request that carries it fails at once with a transport error.
  void abort();
  bool aborted() const { return signal_.aborted(); }
  AbortSignal signal() const { return signal_; }

private:
  AbortSignal signal_;
};

} // namespace vx::api
