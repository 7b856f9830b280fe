#pragma once

#include <functional>
#include <utility>

namespace vx::ui {

// Ends a subscription (to a Signal, a Store, a listener list) when destroyed or reset.
class [[nodiscard]] Subscription {
public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  explicit operator bool() const { return static_cast<bool>(cancel_); }
  void reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

private:
  std::function<void()> cancel_;
};

} // namespace vx::ui
