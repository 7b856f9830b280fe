#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/screens/pos/cart_types.h"
#include "ui/screens/pos/variant_matrix.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::pos {

// What the add dialog confirmed: each resulting line (one when editing), or the edited line's
// removal. How the lines enter a cart is the caller's: the till puts them in place of the lines
// with the same keys (Cart::put, Cart::replace for the edited line); manual order creation adds
// the quantities.
struct AddDialogResult {
  AddDialogResult() {}
  std::vector<CartLine> lines;
  bool removed = false;
};

// `AddDialog`: choose variant(s) and quantity for a product. Adding a product with variants
// collects a set of variants with a quantity each (tiles, or one row of chips per axis of its
// variant matrix); editing a line, or adding a product without variants, picks one variant and a
// quantity of 1–9999.
class AddDialog final : public ui::Sheet<AddDialogResult> {
public:
  AddDialog(nlohmann::json product, std::optional<CartLine> editing,
            std::string sheetClass = std::string());
  html::Node render() override;

  static constexpr int kMaxQuantity = 9999;

private:
  bool multi() const { return multi_; }
  std::optional<std::size_t> matched() const; // the variant the chips name
  void choose(std::size_t axis, const std::string& value);
  void toggle(std::size_t variant);
  void addToSet(std::size_t variant, int quantity);
  void setQuantityInSet(std::size_t variant, int quantity);
  int quantityInSet(std::size_t variant) const;
  void commitQuantityText();
  void confirm();

  html::Node renderHeader();
  html::Node renderTiles();
  html::Node renderMatrix();
  html::Node renderMatched(std::size_t variant);
  html::Node renderSelected();
  html::Node renderQuantity();
  html::Node renderSetStepper(std::size_t variant);
  html::Node renderFooter();
  html::Node stockHint(const nlohmann::json& variant, bool tile) const;

  nlohmann::json product_;
  std::vector<nlohmann::json> variants_;
  std::optional<VariantMatrix> matrix_;
  std::optional<CartLine> editing_;
  std::string sheetClass_;
  bool multi_ = false;
  std::optional<std::size_t> picked_;            // one variant (editing, or tiles in one-pick)
  std::vector<std::string> chips_;               // the values the chips show, per axis
  std::vector<std::pair<std::size_t, int>> set_; // adding: chosen variants and quantities
  int quantity_ = 1;
  std::optional<std::string> quantityText_; // typed and not yet applied
};

// Opens the add dialog over the current screen.
ui::Task<std::optional<AddDialogResult>> openAddDialog(nlohmann::json product,
                                                       std::optional<CartLine> editing);

} // namespace vx::pos
