#pragma once

#include "ui/runtime/subscription.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace vx::ui {

// A list of observers. `connect` adds one and returns the Subscription that removes it; the
// subscription may outlive the signal (it then removes nothing). Loop thread only.
//
// An observer may connect or disconnect observers (itself included) while it is called: one
// connected during an emit is called from the next emit on, and one disconnected during an emit
// is not called after that. The signal (its owner) may even be destroyed by an observer:
// the observers after it are then not called.
template <class... Args> class Signal {
public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  ~Signal() { disconnectAll(); } // an emit under way calls nobody else
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Subscription connect(Slot slot) {
    const auto id = slots_->next++;
    slots_->byId.emplace(id, std::make_shared<Slot>(std::move(slot)));
    return Subscription([slots = std::weak_ptr<Slots>(slots_), id] {
      if (auto s = slots.lock()) s->byId.erase(id);
    });
  }

  void emit(const Args&... args) const {
    each([&](const Slot& slot) { slot(args...); });
  }

  // Like emit, but an observer that throws is reported to `onFailure(const std::exception*)`
  // (null for a throw of something else) and the others are still called.
  template <class OnFailure> void emitGuarded(OnFailure&& onFailure, const Args&... args) const {
    each([&](const Slot& slot) {
      try {
        slot(args...);
      } catch (const std::exception& e) {
        onFailure(&e);
      } catch (...) {
        onFailure(static_cast<const std::exception*>(nullptr));
      }
    });
  }

  bool empty() const { return slots_->byId.empty(); }
  void disconnectAll() { slots_->byId.clear(); }

private:
  struct Slots {
    std::map<std::uint64_t, std::shared_ptr<Slot>> byId;
    std::uint64_t next = 0;
  };

  template <class Call> void each(Call&& call) const {
    // Held here so that an observer destroying the signal's owner leaves this walk valid.
    auto slots = slots_;
    auto snapshot = slots->byId;
    for (auto& [id, slot] : snapshot) {
      if (slots->byId.count(id)) call(*slot);
    }
  }

  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

} // namespace vx::ui
