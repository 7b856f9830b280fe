/*
 * Changes and totals the sale's lines, which are looked up by key in a linear search. addUnit
 * counts up, while put and replace take over the quantity they are given; stored quantities are
 * held to 1–9999 on these paths. Totals are computed afresh on each call, so there is no cached
 * sum to update.
 */
#include "ui/screens/pos/cart.h"

#include "ui/screens/pos/cart_money.h"

#include <algorithm>

namespace vx::pos {

namespace {

// Same limit as AddDialog::kMaxQuantity; the two need to agree, or a confirmed quantity would be
// cut here.
constexpr int kMaxQuantity = 9999;

std::vector<CartLine>::iterator findLine(std::vector<CartLine>& lines, const std::string& key) {
  return std::find_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.key == key; });
}

} // namespace

CartTotals Cart::totals() const {
  CartTotals t;
  for (const auto& l : lines) {
    t.subtotal += l.price * l.quantity;
    t.count += l.quantity;
  }
  // Rounded before the discount is resolved, so a percentage is taken of the subtotal shown. 2 ×
  // 150 with 10 % off gives 300, 30 and 270.
  t.subtotal = money::roundShillings(t.subtotal);
  t.discount = resolveDiscount(discount, t.subtotal);
  t.total = std::max(0.0, money::roundShillings(t.subtotal - t.discount));
  return t;
}

const CartLine* Cart::find(const std::string& key) const {
  auto it =
      std::find_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.key == key; });
  return it == lines.end() ? nullptr : &*it;
}

void Cart::addUnit(CartLine line) {
  if (auto it = findLine(lines, line.key); it != lines.end()) {
    it->quantity = std::min(kMaxQuantity, it->quantity + 1);
    return;
  }
  line.quantity = 1;
  lines.push_back(std::move(line));
}

void Cart::put(CartLine line) {
  line.quantity = std::clamp(line.quantity, 1, kMaxQuantity);
  if (auto it = findLine(lines, line.key); it != lines.end()) {
    *it = std::move(line);
    return;
  }
  lines.push_back(std::move(line));
}

void Cart::replace(const std::string& editedKey, CartLine line) {
  line.quantity = std::clamp(line.quantity, 1, kMaxQuantity);
  auto edited = findLine(lines, editedKey);
  if (edited == lines.end()) {
    put(std::move(line));
    return;
  }
  if (line.key != editedKey) {
    // Another line with the new key goes: the edited line's place holds the result.
    if (auto other = findLine(lines, line.key); other != lines.end()) {
      lines.erase(other);
      // Erasing from a vector invalidates iterators at and after that place, so the edited line is
      // looked up again.
      edited = findLine(lines, editedKey);
    }
  }
  *edited = std::move(line);
}

void Cart::remove(const std::string& key) {
  if (auto it = findLine(lines, key); it != lines.end()) lines.erase(it);
}

void Cart::clear() {
  lines.clear();
  discount = NO_DISCOUNT;
  note.clear();
}

void Cart::reset() {
  clear();
  customer.reset();
  pending.reset();
}

} // namespace vx::pos
