#pragma once

#include "ui/runtime/invalidate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vx::ui {

// Ends a store subscription when destroyed.
class Subscription {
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
  ~Subscription() { reset(); }
  void reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

private:
  std::function<void()> cancel_;
};

// Shared interface state: one instance per kind, state fields plus operations. A change that
// leaves the state equal notifies nobody; listeners get the new and the previous state.
template <class State> class Store {
public:
  using Listener = std::function<void(const State& next, const State& previous)>;

  Store() = default;
  explicit Store(State initial) : state_(std::move(initial)) {}
  virtual ~Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const State& state() const { return state_; }

  // Changes some fields (the shallow merge of a state container): `change` edits a copy.
  template <class Change> void set(Change&& change) {
    State next = state_;
    change(next);
    replace(std::move(next));
  }

  void replace(State next) {
    if (next == state_) return;
    State previous = std::exchange(state_, std::move(next));
    // Copy: a listener may subscribe or unsubscribe while we call them.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
      if (listeners_.count(id)) (*listener)(state_, previous);
    }
    notifyStateChanged();
  }

  Subscription subscribe(Listener listener) {
    auto id = nextId_++;
    listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
      if (alive.lock()) listeners_.erase(id);
    });
  }

private:
  State state_{};
  std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
  std::uint64_t nextId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vx::ui
