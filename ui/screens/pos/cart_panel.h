#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/scope.h"
#include "ui/screens/pos/cart.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::pos {

struct CartPanelProps {
  CartPanelProps() {}
  bool kiosk = false;
  bool online = true;    // the promo code is offered only online
  bool fullView = false; // the narrow layout's full-window cart, with a close button
  nlohmann::json seller; // fees and card set-up of the tender preview
  std::function<void(const CartLine&)> onEditLine;
  std::function<void()> onPickCustomer;
  std::function<void()> onClearCustomer;
  std::function<void()> onCharge;
  std::function<void()> onClear;
  std::function<void()> onClose;
};

// `CartPanel`: the lines, the customer, the discount (amount or percent) and note, or in kiosk
// mode the promo code, the totals, the tender preview and the charge button. It keeps what is
// being typed and the promo code's checks; the cart itself is the screen's.
class CartPanel {
public:
  static constexpr ui::Millis kRecheckDelayMs = 350;

  // `changed` is called after the panel changed the cart by itself (a promo check's answer).
  CartPanel(Cart& cart, std::function<void()> changed);

  html::Node render(const CartPanelProps& props);

  // The screen calls this after every change of the cart: while a code is applied, a changed
  // subtotal is checked again 350 ms later (a newer change replaces the pending check).
  void cartChanged();
  // The cart was reset (a completed sale, the idle reset): forget typed text and messages.
  void resetEntry();

  bool applyingCode() const { return applying_; }

private:
  html::Node renderLines(const CartPanelProps& props);
  html::Node renderDiscountEntry();
  html::Node renderPromo(const CartPanelProps& props);
  html::Node renderTotals(const CartPanelProps& props, const CartTotals& totals);
  void setDiscountMode(CartDiscount::Mode mode);
  void typeDiscount(const std::string& text);
  ui::Task<void> applyCode(std::string code);
  ui::Task<void> recheck(std::string code, double subtotal);

  Cart& cart_;
  std::function<void()> changed_;
  std::string discountText_;
  std::string promoText_;
  std::string promoError_;
  bool applying_ = false;
  double lastSubtotal_ = 0;
  ui::Scope applyScope_;
  ui::Scope recheckScope_;
};

} // namespace vx::pos
