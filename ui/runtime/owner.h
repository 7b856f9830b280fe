#pragma once

#include "ui/runtime/scope.h"

#include <memory>

namespace vx::ui {

// Something the person can see that owns handlers and tasks: a screen, a layout, a dialog.
// Retiring it makes its rendered handlers dead and cancels its tasks at once; the object
// itself is destroyed later, from the loop's top level.
class Owner {
public:
  Owner();
  virtual ~Owner();
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

  void spawn(Task<void> task) { scope_->spawn(std::move(task)); }
  Scope& scope() { return *scope_; }
  bool alive() const { return *alive_; }
  std::weak_ptr<const bool> aliveToken() const { return alive_; }

  // Called when the owner leaves the screen for good.
  virtual void retire();

private:
  std::shared_ptr<bool> alive_;
  std::unique_ptr<Scope> scope_;
};

// Destroys an owner on a later loop turn (after retiring it now), so that no owner is ever
// destroyed while one of its own tasks or handlers is running.
void retireLater(std::unique_ptr<Owner> owner);

} // namespace vx::ui
