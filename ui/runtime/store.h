#pragma once

#include "ui/runtime/invalidate.h"
#include "ui/runtime/loop_affinity.h"
#include "ui/runtime/signal.h"
#include "ui/runtime/subscription.h"

#include <functional>
#include <utility>

namespace vx::ui {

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

  const State& state() const {
    affinity_.check("a store");
    return state_;
  }

  // Changes some fields (the shallow merge of a state container): `change` edits a copy.
  template <class Change> void set(Change&& change) {
    State next = state_;
    change(next);
    replace(std::move(next));
  }

  void replace(State next) {
    affinity_.check("a store");
    if (next == state_) return;
    State previous = std::exchange(state_, std::move(next));
    changed_.emit(state_, previous);
    notifyStateChanged();
  }

  Subscription subscribe(Listener listener) {
    affinity_.check("a store");
    return changed_.connect(std::move(listener));
  }

private:
  State state_{};
  Signal<const State&, const State&> changed_;
  LoopAffinity affinity_;
};

} // namespace vx::ui
