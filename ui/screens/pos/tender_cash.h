#pragma once

// The cash tender of the payment sheet: the tendered amount as typed on its keypad, the quick
// amounts, and the pill that says what is short or what change is due.

#include "ui/runtime/html.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pos {

// The notes a customer is likely to hand over for `due`: for each step 50, 100, 500 and 1000 the
// smallest multiple not below due (kept when above due and new), then the next thousand above
// that; the first three. None when due ≤ 0. 1234 → 1250, 1300, 1500; 980 → 1000, 2000.
std::vector<double> quickCashAmounts(double due);

// What the cashier typed. Keys append, except that a text holding a point (an "Exact" amount)
// starts afresh; leading zeros go (a lone 0 stays); a key that would make the text longer than
// kMaxLength characters is ignored.
class CashEntry {
public:
  static constexpr std::size_t kMaxLength = 7;

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // The text read as a decimal number, 0 when unreadable.
  double tendered() const;

  void press(std::string_view key); // "0"–"9" or "00"
  void backspace();
  void clear() { text_.clear(); }
  // "Exact" and the quick chips: the amount as plain decimal text (1110.6, 1250).
  void typeAmount(double amount);
  // Typed on a keyboard into the field: digits and one point, at most kMaxLength characters.
  void typeText(std::string_view typed);

private:
  std::string text_;
};

// The amount as plain decimal text without grouping: 1110.6, 1250, 0.05.
std::string plainAmount(double amount);

inline constexpr const char* kCashFieldSelector = "#pos-cash-tendered";

// The cash entry: the field (the due amount as its hint), the Short / Change pill, the quick
// chips and the keypad. `changed` runs after every key; `entered` when Enter is pressed in the
// field.
html::Node renderCashTender(CashEntry& entry, double due, std::function<void()> changed,
                            std::function<void()> entered = nullptr);

} // namespace vx::pos
