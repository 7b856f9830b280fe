/*
 * Ends an owner in two steps: its references and tasks stop at once, and its destruction waits for
 * a posted loop turn.
 */
#include "ui/runtime/owner.h"

namespace vx::ui {

Owner::Owner() : scope_(std::make_unique<Scope>()) {
}

Owner::~Owner() {
  // The body runs before members are destroyed, so references are already false when scope_ goes.
  refs_.invalidate();
}

void Owner::retire() {
  refs_.invalidate();
  scope_->cancel();
}

void retireLater(std::unique_ptr<Owner> owner) {
  if (!owner) return;
  owner->retire();
  Loop& loop = owner->scope().loop();
  std::shared_ptr<Owner> shared(std::move(owner));
  loop.post([shared]() mutable { shared.reset(); });
}

} // namespace vx::ui
