/*
 * Turns the amount due into quick note suggestions and renders the field, pill, chips and keypad
 * over one CashEntry. Keypad, chips and keyboard all edit the entry's text, and the number is
 * parsed from that text at each render, so there is no second copy of the amount to keep in step.
 * The handlers edit the entry first and then run the caller's changed callback, which therefore
 * sees the new text.
 */
#include "ui/screens/pos/tender_cash.h"

#include "ui/core/money/intl.h"
#include "ui/screens/pos/cart_money.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace vx::pos {

using namespace html;

std::vector<double> quickCashAmounts(double due) {
  std::vector<double> out;
  // Written as !(due > 0) so that NaN is turned away along with zero and negatives.
  if (!(due > 0) || !std::isfinite(due)) return out;
  auto add = [&](double amount) {
    if (std::find(out.begin(), out.end(), amount) == out.end()) out.push_back(amount);
  };
  for (double step : {50.0, 100.0, 500.0, 1000.0}) {
    const double up = std::ceil(due / step) * step;
    // A due that is already a multiple gives up == due and is skipped: 1000 yields just 2000, from
    // the step after the loop.
    if (up > due) add(up);
  }
  add(std::ceil(due / 1000) * 1000 + 1000);
  if (out.size() > 3) out.resize(3);
  return out;
}

std::string plainAmount(double amount) {
  std::string text = fmt::format("{:.2f}", money::roundShillings(amount));
  // Two decimals are printed first, so a point stands between the trimmed zeros and the whole
  // part: 1250.00 becomes 1250. and then 1250, and 0.00 ends as 0.
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

double CashEntry::tendered() const {
  if (text_.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(text_.c_str(), &end);
  // A lone point parses nothing and leaves end at the start, which counts as 0.
  if (end == text_.c_str() || !std::isfinite(value)) return 0;
  return value;
}

void CashEntry::press(std::string_view key) {
  // Works on a copy, so an oversized result leaves text_ as it was. After 123456, the key 00 would
  // make eight characters and is dropped whole; on an empty text it becomes 0.
  std::string next = text_.find('.') != std::string::npos ? std::string() : text_;
  next += key;
  while (next.size() > 1 && next.front() == '0')
    next.erase(next.begin());
  if (next.size() > kMaxLength) return;
  text_ = std::move(next);
}

void CashEntry::backspace() {
  if (!text_.empty()) text_.pop_back();
}

void CashEntry::typeAmount(double amount) {
  text_ = plainAmount(amount);
}

void CashEntry::typeText(std::string_view typed) {
  std::string next;
  bool point = false;
  for (char c : typed) {
    if (c >= '0' && c <= '9') {
      next += c;
    } else if (c == '.' && !point) {
      point = true;
      next += c;
    }
  }
  // Stops before a point, so 007 becomes 7 but 0.5 keeps its zero.
  while (next.size() > 1 && next.front() == '0' && next[1] != '.')
    next.erase(next.begin());
  // Cuts where press() refuses: a pasted 123456789 becomes 1234567.
  if (next.size() > kMaxLength) next.resize(kMaxLength);
  text_ = std::move(next);
}

Node renderCashTender(CashEntry& entry, double due, std::function<void()> changed,
                      std::function<void()> entered) {
  // The handlers keep this pointer, so entry must outlive the returned node.
  CashEntry* e = &entry;
  auto after = [changed](auto fn) {
    return [fn, changed] {
      fn();
      if (changed) changed();
    };
  };
  Node pill = nothing();
  if (!entry.empty()) {
    const double tendered = entry.tendered();
    pill = tendered < due
               ? span(cls("pill pill-error pos-tender-pill"), testId("cash-pill"),
                      "Short " + fmtMoney(money::roundShillings(due - tendered)))
               : span(cls("pill pill-success pos-tender-pill"), testId("cash-pill"),
                      "Change " + fmtMoney(std::max(0.0, money::roundShillings(tendered - due))));
  }
  Node chips = div(cls("row wrap gap-xs pos-cash-chips"));
  chips.append(button(cls("btn btn-secondary btn-sm"), "Exact",
                      onClick(after([e, due] { e->typeAmount(due); }))));
  for (double amount : quickCashAmounts(due)) {
    chips.append(button(cls("btn btn-secondary btn-sm num"), money::formatNumber(amount, 0, 0),
                        onClick(after([e, amount] { e->typeAmount(amount); }))));
  }
  Node keypad = div(cls("pos-keypad"), role("group"), ariaLabel("Cash keypad"));
  for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "0"}) {
    std::string k = key;
    keypad.append(button(cls("pos-key num"), k, onClick(after([e, k] { e->press(k); }))));
  }
  keypad.append(button(cls("pos-key"), ariaLabel("Backspace"), iconNode("backspace-outline"),
                       onClick(after([e] { e->backspace(); })),
                       onLongPress(after([e] { e->clear(); }))));
  return div(
      cls("column gap-sm pos-cash"),
      div(cls("field"), label(cls("label"), forId("pos-cash-tendered"), "CASH RECEIVED"),
          div(cls("row align-center gap-sm"),
              input(id("pos-cash-tendered"), cls("input num grow pos-cash-field"),
                    inputMode("decimal"), ariaLabel("Cash received"), placeholder(plainAmount(due)),
                    value(entry.text()), forceValue(), onInput([e, changed](const Event& ev) {
                      e->typeText(ev.value);
                      if (changed) changed();
                    }),
                    onKeyDown([entered](const Event& ev) {
                      if (ev.key == "Enter" && entered) entered();
                    })),
              std::move(pill))),
      std::move(chips), std::move(keypad));
}

} // namespace vx::pos
