#pragma once

#include "ui/screens/pos/cart_types.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::pos {

struct CartTotals {
  double subtotal = 0; // Σ price × quantity
  int count = 0;       // Σ quantity
  double discount = 0; // resolveDiscount of the cart's discount
  double total = 0;    // max(0, subtotal − discount)

  bool operator==(const CartTotals&) const = default;
};

// The sale being rung up: its lines (in the order their keys first appeared), the attached
// customer, the discount and the note. A plain value: the screen owns one, the payment sheet gets
// a copy. Keys stay unique through every operation.
struct Cart {
  std::vector<CartLine> lines;
  std::optional<SaleCustomer> customer;
  CartDiscount discount = NO_DISCOUNT;
  std::string note;
  // Kept by the till for the payment sheet: see PendingCharge.
  std::optional<PendingCharge> pending;

  bool empty() const { return lines.empty(); }
  CartTotals totals() const;
  const CartLine* find(const std::string& key) const;

  // A scan: the line of that key gains one unit, or the line is appended with quantity 1.
  void addUnit(CartLine line);
  // A line confirmed in the add dialog: it takes the place of the line with the same key (its
  // quantity is the dialog's, not added to) or is appended.
  void put(CartLine line);
  // An edited line confirmed: `line` takes the place of the line that was edited (`editedKey`),
  // whatever its variant now is, so the old line never stays beside the new one. A different
  // line that already had the new key is folded into it (the dialog's quantity holds).
  void replace(const std::string& editedKey, CartLine line);
  void remove(const std::string& key);

  // "Clear": lines, discount and note (the customer and a pending charge stay: the same cart rung
  // up again is the same sale).
  void clear();
  // After a completed sale: lines, customer, discount, note and the pending charge.
  void reset();

  bool operator==(const Cart&) const = default;
};

} // namespace vx::pos
