#pragma once

#include "ui/runtime/scope.h"
#include "ui/runtime/weak_ref.h"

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
  // True until the owner is retired or destroyed.
  bool alive() const { return refs_.valid(); }
  // A reference that turns false when the owner is retired or destroyed: for callbacks and tasks
  // that may outlive it (`auto self = weakRef(this);` in a member of a derived class).
  template <class Self> WeakRef<Self> weakRef(Self* self) const { return refs_.make(self); }
  WeakRef<const Owner> weakRef() const { return refs_.make(this); }

  // Called when the owner leaves the screen for good.
  virtual void retire();

private:
  std::unique_ptr<Scope> scope_;
  WeakRefFactory refs_;
};

using OwnerRef = WeakRef<const Owner>;

// Destroys an owner on a later loop turn (after retiring it now), so that no owner is ever
// destroyed while one of its own tasks or handlers is running.
void retireLater(std::unique_ptr<Owner> owner);

} // namespace vx::ui
