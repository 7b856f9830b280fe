#pragma once

#include "ui/runtime/dialogs.h"

namespace vx::products {

// "Product created" after a new product was saved: what next.
class ProductCreatedDialog final : public ui::Sheet<bool> {
public:
  // Answers true for "Add Another Product", false for "View Products".
  html::Node render() override;
  // A press outside or Escape counts as "View Products": the product is saved either way.
  void dismiss() override { close(false); }
};

} // namespace vx::products
