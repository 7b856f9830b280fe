#pragma once

#include "ui/screens/products/product_form_screen.h"

#include <string>

namespace vx::products {

// "(app)/product/add": a new product. With `duplicateFrom` the form starts as a copy of that
// product (its pictures, options and variants, not its stock per location).
class AddProductScreen final : public ProductFormScreen {
public:
  explicit AddProductScreen(std::string duplicateFrom = "");
  html::Node render() override;

private:
  ui::Task<void> prefill(std::string productId);
  bool isDirty() const;
  ui::Task<void> save();
  void discard();
  void reset();
  ui::Task<void> addToCollections(std::string productId, std::vector<std::string> collectionIds);
  ui::Task<void> quickCreateCollection(std::string title) override;

  bool created_ = false; // the product is saved: nothing left unsaved
};

// The defaults of a new product: active, physical, on all four channels, stock 0.
ProductForm newProductForm();

} // namespace vx::products
