#pragma once

// Where the till hands a cart to the payment sheet. The charge button ("CHARGE", "PAY" in kiosk
// mode) calls openTenderSheet and nothing else; the payment sheet replaces only its body.
//
// Contract:
//  - the sheet receives a TenderRequest: a copy of the cart (lines, customer, discount, note),
//    the seller id and record, whether the till is in kiosk mode, the till's branch, and
//    onPaymentInFlight;
//  - it calls onPaymentInFlight(true) while an M-Pesa prompt waits, a card payment is pending or
//    the success view shows, and onPaymentInFlight(false) when that ends (the kiosk idle reset
//    pauses meanwhile);
//  - it calls onPendingChange with an M-Pesa prompt or card payment the backend created for this
//    cart and has not reported paid (and with nothing once it is paid or given up): the till keeps
//    it in its Cart (Cart::pending) and hands it back with the next charge of that cart;
//  - it answers the SaleResult when the sale is complete ("New sale", "Done", or the kiosk's
//    8 s timer) — the screen then clears the cart, the customer, the discount and the note
//    (Cart::reset), closes the narrow cart view and shows the sell mode — or nothing when it was
//    closed, which leaves the cart as it was.
// The amounts the sheet charges come from cart_money.h (resolveDiscount, tenderPreview,
// mpesaFeeFor, cardFeeFor), the same functions the cart previews with.

#include "ui/runtime/task.h"
#include "ui/screens/pos/cart.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::pos {

struct TenderRequest {
  TenderRequest() {}
  Cart cart;
  std::string sellerId;
  nlohmann::json seller; // the signed-in seller record (fees, card set-up, currency)
  bool kiosk = false;
  std::optional<TillLocation> till;
  std::function<void(bool inFlight)> onPaymentInFlight;
  std::function<void(std::optional<PendingCharge>)> onPendingChange;
};

// What the success view shows of a completed sale.
struct SaleResult {
  SaleResult() {}
  std::string clientUuid; // empty for M-Pesa prompt and card sales
  std::string orderId;
  std::string orderNumber;
  std::string receiptUrl; // may be empty
  double total = 0;
};

// Opens the payment sheet (TenderSheet) over the till; answers the completed sale, or nothing when
// the sheet was closed.
ui::Task<std::optional<SaleResult>> openTenderSheet(TenderRequest request);

} // namespace vx::pos
