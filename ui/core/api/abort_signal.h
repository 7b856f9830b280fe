#pragma once

#include <cstdint>
#include <functional>
#include <map>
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

  // Called once when the signal fires; returns an id for unsubscribe. Not called if already fired.
  std::uint64_t subscribe(std::function<void()> listener) const;
  void unsubscribe(std::uint64_t id) const;

private:
  friend class AbortController;
  struct State {
    bool aborted = false;
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::function<void()>> listeners;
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
