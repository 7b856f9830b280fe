#pragma once

#include "ui/runtime/screen.h"

namespace vx::screens {

// "po/[token]": a purchase order shared with a supplier. Purchase orders are not part of this
// build yet; the public link says so plainly instead of showing nothing.
class PurchaseOrderPlaceholderScreen final : public ui::Screen {
public:
  html::Node render() override;
};

// "(app)/(tabs)" until the application shell exists: who is signed in, and a way to sign out.
// Registered only when no other route answers that path.
class SignedInPlaceholderScreen final : public ui::Screen {
public:
  html::Node render() override;
};

} // namespace vx::screens
