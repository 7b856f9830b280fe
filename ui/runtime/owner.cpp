#include "ui/runtime/owner.h"

namespace vx::ui {

Owner::Owner() : alive_(std::make_shared<bool>(true)), scope_(std::make_unique<Scope>()) {
}

Owner::~Owner() {
  *alive_ = false;
}

void Owner::retire() {
  *alive_ = false;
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
