/*
 * Draws the cart and edits its discount and note directly, while other actions go out through the
 * callbacks in the props. The till gets a typed discount, a kiosk a promo code. applyCode has a
 * code checked by the server and stores the granted amount in the cart; cartChanged has to be
 * called after the cart changes, so that recheck can confirm the code for the new subtotal.
 * lastSubtotal_ ties the two together, as it holds the subtotal last dealt with.
 */
#include "ui/screens/pos/cart_panel.h"

#include "ui/core/api/api_error.h"
#include "ui/core/api/api_response.h"
#include "ui/core/api/sales_api.h"
#include "ui/core/money/money.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// The subtotal goes out in cents, and grantedShillings turns the answer back from cents.
json voucherCheck(const std::string& code, double subtotal) {
  return json{{"code", code}, {"subtotal", money::toCents(subtotal)}};
}

// The grant is read in cents: 15000 becomes 150 shillings. A missing or non-numeric field, or a
// negative grant, counts as 0.
double grantedShillings(const json& body) {
  auto it = body.find("discount");
  if (it == body.end() || !it->is_number()) return 0;
  return std::max(0.0, it->get<double>() / 100.0);
}

// Digits and points only, as the discount field keeps them.
std::string numericText(const std::string& text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') out += c;
  return out;
}

// strtod reads the longest valid start, so "1.2.3" gives 1.2. A lone "." converts nothing and
// gives 0, as does a run of digits too long for a finite double.
double parsedNumber(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v)) return 0;
  return v;
}

// Trailing zeros go first, then a bare point: 12.50 becomes "12.5" and 10.00 becomes "10". The
// point stops the loop, so the zeros of a whole number such as 100 survive.
std::string plainNumber(double v) {
  std::string s = fmt::format("{:.2f}", v);
  while (!s.empty() && s.back() == '0')
    s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

Node amountRow(const std::string& label, const std::string& amount,
               const std::string& extra = std::string()) {
  return div(cls(extra.empty() ? "row between gap-sm" : "row between gap-sm " + extra), div(label),
             div(cls("num"), amount));
}

} // namespace

CartPanel::CartPanel(Cart& cart, std::function<void()> changed)
    : cart_(cart), changed_(std::move(changed)) {
}

// Clears what was typed, not the cart's discount. A waiting recheck is cancelled, and taking the
// present subtotal as the last one keeps the next cartChanged from seeing a change that is already
// known.
void CartPanel::resetEntry() {
  discountText_.clear();
  promoText_.clear();
  promoError_.clear();
  recheckScope_.cancel();
  lastSubtotal_ = cart_.totals().subtotal;
}

void CartPanel::cartChanged() {
  const double subtotal = cart_.totals().subtotal;
  // A voucher check sends just the code and the subtotal, so a cart change that leaves the
  // subtotal as it was needs no new check.
  if (subtotal == lastSubtotal_) return;
  // Recorded before the voucher test, so the value stays current while no code is applied.
  lastSubtotal_ = subtotal;
  if (cart_.discount.mode != CartDiscount::Mode::Voucher || cart_.discount.code.empty()) return;
  // Cancelling the previous task before starting another lets a quick run of changes end in one
  // check, for the latest subtotal.
  recheckScope_.cancel();
  recheckScope_.spawn(recheck(cart_.discount.code, subtotal));
}

// The arguments are copies, because the cart and its code can change while the task is suspended.
ui::Task<void> CartPanel::recheck(std::string code, double subtotal) {
  // Waits before asking, which gives cartChanged time to cancel this task if the cart changes
  // again.
  co_await ui::delay(kRecheckDelayMs);
  json body = voucherCheck(code, subtotal);
  api::Response r = co_await api::posAPI::validateVoucher(body);
  const bool applies = r.ok();
  const double amount = applies ? grantedShillings(r->data) : 0;
  // Only the code this check was for: it may have been removed or replaced meanwhile.
  if (cart_.discount.mode != CartDiscount::Mode::Voucher || cart_.discount.code != code) co_return;
  // An accepted code keeps its place and takes the newly granted amount, since that can differ
  // with the subtotal. A refused one is dropped with a message instead of leaving an outdated
  // amount in the totals.
  if (applies) {
    cart_.discount.amount = amount;
  } else {
    cart_.discount = NO_DISCOUNT;
    promoError_ = "Code no longer applies to this cart";
  }
  if (changed_) changed_();
}

ui::Task<void> CartPanel::applyCode(std::string code) {
  // Set before the first wait, so that renderPromo disables its button and refuses a second check
  // until the answer is in.
  applying_ = true;
  promoError_.clear();
  // Read before the wait and stored in lastSubtotal_ afterwards. If the check ran for 1000 and the
  // cart has since reached 1200, the next cartChanged sees the difference and starts a recheck.
  const double subtotal = cart_.totals().subtotal;
  json body = voucherCheck(code, subtotal);
  api::Response r = co_await api::posAPI::validateVoucher(body);
  applying_ = false;
  // On failure the cart keeps the discount it had; just the message changes.
  if (!r) {
    promoError_ = r.error().message("Invalid code");
    co_return;
  }
  const double amount = grantedShillings(r->data);
  CartDiscount d;
  d.mode = CartDiscount::Mode::Voucher;
  // The granted money goes into amount, the field resolveDiscount reads for a voucher; value
  // serves the typed modes.
  d.value = 0;
  d.code = code;
  d.amount = amount;
  cart_.discount = d;
  promoText_.clear();
  // The cart may have changed while the code was checked: check it against the cart as it is.
  lastSubtotal_ = subtotal;
  if (changed_) changed_();
}

void CartPanel::setDiscountMode(CartDiscount::Mode mode) {
  // Pressing the active type again keeps the typed value. A real switch starts from no discount,
  // so 50 shillings do not turn into 50 %.
  if (cart_.discount.mode == mode && mode != CartDiscount::Mode::Voucher) return;
  cart_.discount = NO_DISCOUNT;
  cart_.discount.mode = mode;
  discountText_.clear();
}

// Keeps the text and the number apart: "12." stays in the field as typed while the cart already
// holds 12. A percentage is held to 100.
void CartPanel::typeDiscount(const std::string& typed) {
  discountText_ = numericText(typed);
  double v = std::max(0.0, parsedNumber(discountText_));
  if (cart_.discount.mode == CartDiscount::Mode::Percent) v = std::min(v, 100.0);
  // Typing replaces an applied code. The reset has to precede the assignment below, or it would
  // wipe the new value.
  if (cart_.discount.mode == CartDiscount::Mode::Voucher) cart_.discount = NO_DISCOUNT;
  cart_.discount.value = v;
}

// The handlers capture props by value, so their callbacks remain usable after this call returns.
// Each callback is optional and is tested before use.
Node CartPanel::render(const CartPanelProps& props) {
  const CartTotals totals = cart_.totals();
  std::string heading = props.kiosk ? "My Order" : "Cart";
  // Counts units, not lines: one line of 3 shows "Cart · 3".
  if (totals.count > 0) heading += " · " + std::to_string(totals.count);
  Node head = div(
      cls("row between align-center pos-cart-head"), h2(cls("pos-cart-title"), heading),
      div(cls("row gap-xs align-center"),
          when(!cart_.lines.empty(), button(cls("btn btn-ghost btn-sm"), "Clear", onClick([props] {
                                              if (props.onClear) props.onClear();
                                            }))),
          when(props.fullView, button(cls("btn btn-ghost btn-icon"), ariaLabel("Close cart"),
                                      iconNode("close"), onClick([props] {
                                        if (props.onClose) props.onClose();
                                      })))));
  Node customer = nothing();
  if (!props.kiosk) {
    const std::string name = cart_.customer ? cart_.customer->name : "Walk-in customer";
    customer = div(cls("row align-center gap-sm pos-cart-customer"),
                   button(cls("pos-cart-customer-pick row align-center gap-sm grow"),
                          ariaLabel("Customer: " + name), iconNode("person-circle-outline"),
                          span(cls("truncate"), title(name), name),
                          iconNode("chevron-forward", "icon-sm"), onClick([props] {
                            if (props.onPickCustomer) props.onPickCustomer();
                          })),
                   when(cart_.customer.has_value(),
                        button(cls("btn btn-ghost btn-icon btn-sm"), ariaLabel("Remove customer"),
                               iconNode("close"), onClick([props] {
                                 if (props.onClearCustomer) props.onClearCustomer();
                               }))));
  }
  return aside(cls(props.fullView ? "pos-cart pos-cart-full" : "pos-cart"), ariaLabel("Cart"),
               testId("cart"), std::move(head), std::move(customer), renderLines(props),
               div(cls("pos-cart-foot column gap-sm"),
                   props.kiosk ? renderPromo(props) : renderDiscountEntry(),
                   renderTotals(props, totals)));
}

// Each row rounds its own price × quantity, whereas the subtotal is rounded once over the sum in
// Cart::totals.
Node CartPanel::renderLines(const CartPanelProps& props) {
  if (cart_.lines.empty())
    return div(cls("pos-cart-empty column center muted"), iconNode("cart-outline", "icon-xl"),
               p("No items yet"));
  Node list = ul(cls("pos-cart-lines"), ariaLabel("Cart lines"));
  for (const auto& line : cart_.lines) {
    // The handler gets the line as drawn. A reference would dangle once the cart's vector changed.
    const CartLine copy = line;
    list.append(li(button(
        cls("pos-cart-line row gap-sm align-center"), testId("cart-line"),
        line.image ? img(cls("pos-cart-line-image"), src(*line.image), attr("alt", ""))
                   : div(cls("pos-cart-line-image pos-cart-line-image-empty"),
                         iconNode("cube-outline", "icon-sm")),
        div(cls("column grow pos-cart-line-text"),
            div(cls("semibold truncate"), title(line.title), line.title),
            when(line.variant_name.has_value(),
                 div(cls("muted text-sm truncate"), title(line.variant_name.value_or("")),
                     line.variant_name.value_or(""))),
            div(cls("muted text-sm num"),
                std::to_string(line.quantity) + " × " + fmtMoney(line.price))),
        span(cls("semibold num"), fmtMoney(money::roundShillings(line.price * line.quantity))),
        onClick([props, copy] {
          if (props.onEditLine) props.onEditLine(copy);
        }))));
  }
  return list;
}

Node CartPanel::renderDiscountEntry() {
  const bool percent = cart_.discount.mode == CartDiscount::Mode::Percent;
  // A voucher has no typed value, so the field counts as 0 and is shown empty.
  const double current =
      cart_.discount.mode == CartDiscount::Mode::Voucher ? 0 : cart_.discount.value;
  // The field follows outside changes of the value (a reset), not the person's own typing.
  const bool outside = std::fabs(parsedNumber(discountText_) - current) > 0.004;
  // Typing "150" in percent mode stores 100. The difference of 50 exceeds the tolerance, so the
  // field shows "100"; with "12." both numbers are 12 and the text stays as typed.
  const std::string shown =
      outside ? (current == 0 ? std::string() : plainNumber(current)) : discountText_;
  Node field = input(id("pos-discount"), cls("input num"), inputMode("decimal"), placeholder("0"),
                     value(shown), onInput([this](const Event& e) { typeDiscount(e.value); }));
  if (outside || numericText(discountText_) != discountText_) field.append(forceValue());
  return div(
      cls("row gap-sm pos-cart-adjust"),
      div(cls("field grow"),
          div(cls("row between align-center"),
              label(cls("label"), forId("pos-discount"),
                    percent ? "DISCOUNT (%)" : "DISCOUNT (KES)"),
              div(cls("pos-toggle row"), role("group"), ariaLabel("Discount type"),
                  button(cls(!percent ? "pos-toggle-option chosen" : "pos-toggle-option"),
                         attr("aria-pressed", !percent ? "true" : "false"), "KES",
                         onClick([this] { setDiscountMode(CartDiscount::Mode::Amount); })),
                  button(cls(percent ? "pos-toggle-option chosen" : "pos-toggle-option"),
                         attr("aria-pressed", percent ? "true" : "false"), "%",
                         onClick([this] { setDiscountMode(CartDiscount::Mode::Percent); })))),
          std::move(field)),
      div(cls("field grow"), label(cls("label"), forId("pos-note"), "NOTE"),
          input(id("pos-note"), cls("input"), placeholder("Optional"), value(cart_.note),
                onInput([this](const Event& e) { cart_.note = e.value; }))));
}

// Three states: an applied code with its remove button, no entry form while offline because a code
// needs the server, and the form itself.
Node CartPanel::renderPromo(const CartPanelProps& props) {
  const bool applied =
      cart_.discount.mode == CartDiscount::Mode::Voucher && !cart_.discount.code.empty();
  if (applied) {
    const double subtotal = cart_.totals().subtotal;
    std::string text = "Code " + cart_.discount.code;
    // Capped at the subtotal as in resolveDiscount, so the chip agrees with the discount row. A
    // grant of 0 shows the code alone.
    if (cart_.discount.amount > 0)
      text += " · − " + fmtMoney(std::min(cart_.discount.amount, subtotal));
    return div(cls("row between align-center pos-promo-applied"), role("status"),
               span(cls("semibold"), text),
               button(cls("btn btn-ghost btn-icon btn-sm"), ariaLabel("Remove code"),
                      iconNode("close"), onClick([this] {
                        // Stops a recheck still under way for the code being removed.
                        recheckScope_.cancel();
                        cart_.discount = NO_DISCOUNT;
                        promoError_.clear();
                      })));
  }
  if (!props.online) {
    // A message left by an earlier check stays visible even without the form.
    return promoError_.empty() ? nothing() : p(cls("field-error"), role("alert"), promoError_);
  }
  const std::string code = upperAscii(promoText_);
  auto apply = [this] {
    // Spaces are trimmed here and not while typing, so the field does not change under the cursor.
    // Text of spaces alone starts no check.
    const std::string c = upperAscii(trimmed(promoText_));
    if (!applying_ && !c.empty()) applyScope_.spawn(applyCode(c));
  };
  return form(
      cls("column gap-xs pos-promo"), onSubmit(apply),
      label(cls("label"), forId("pos-promo"), "Have a promo code?"),
      div(cls("row gap-sm"),
          input(id("pos-promo"), cls("input grow"), placeholder("Enter code"), autocomplete("off"),
                value(code), forceValue(),
                onInput([this](const Event& e) { promoText_ = upperAscii(e.value); })),
          button(cls("btn btn-secondary"), disabled(applying_ || trimmed(promoText_).empty()),
                 applying_ ? "…" : "Apply", onClick(apply))),
      when(!promoError_.empty(), p(cls("field-error"), role("alert"), promoError_)));
}

// The totals come from render, so the heading, the rows and the charge button show one and the
// same calculation.
Node CartPanel::renderTotals(const CartPanelProps& props, const CartTotals& t) {
  Node rows = div(cls("column gap-xs pos-totals"));
  rows.append(amountRow("Subtotal", fmtMoney(t.subtotal)));
  if (t.discount > 0) {
    std::string rowLabel = "Discount";
    // The percentage is clamped as in resolveDiscount, so the label names the rate really used;
    // 7.5 reads "Discount · 7.5%".
    if (cart_.discount.mode == CartDiscount::Mode::Percent)
      rowLabel = "Discount · " + plainNumber(std::clamp(cart_.discount.value, 0.0, 100.0)) + "%";
    else if (cart_.discount.mode == CartDiscount::Mode::Voucher)
      rowLabel = "Code · " + cart_.discount.code;
    rows.append(amountRow(rowLabel, "− " + fmtMoney(t.discount), "text-success"));
  }
  rows.append(amountRow("Total", fmtMoney(t.total), "pos-total bold"));

  Node preview = nothing();
  if (!props.kiosk) {
    const TenderPreview tp = tenderPreview(props.seller, t.total);
    // Without a fee every tender costs the total, so the box would add nothing.
    if (tp.showsFees()) {
      Node box = div(cls("pos-tender-preview column gap-2xs"), ariaLabel("What each tender costs"),
                     amountRow("Cash", fmtMoney(tp.cash)),
                     amountRow("M-Pesa · incl. " + ratePercentText(MPESA_FEE_RATE) + "% fee",
                               fmtMoney(tp.mpesa)));
      // The card row depends on card payments being set up, not on its fee: with a rate of 0 it
      // still appears beside an M-Pesa fee.
      if (tp.cardAvailable)
        box.append(
            amountRow("Card · incl. " + ratePercentText(tp.cardRate) + "% fee", fmtMoney(tp.card)));
      preview = std::move(box);
    }
  }
  std::string charge = props.kiosk ? "PAY" : "CHARGE";
  // A fully discounted cart shows the bare word, yet the button stays enabled, because that
  // depends on the cart having lines and not on the total.
  if (t.total > 0) charge += "  " + fmtMoney(t.total);
  return div(cls("column gap-sm"), std::move(rows), std::move(preview),
             p(cls("muted text-xs"), "VAT included where applicable"),
             button(cls("btn btn-primary btn-lg btn-block pos-charge"), disabled(cart_.empty()),
                    charge, onClick([props] {
                      if (props.onCharge) props.onCharge();
                    })));
}

} // namespace vx::pos
