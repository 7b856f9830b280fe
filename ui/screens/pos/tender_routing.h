#pragma once

// How the payment sheet records a sale: what it sends the backend (`posAPI.checkout`,
// `posAPI.sale`), what it builds on the device (`createOfflineOrder`), and how each answer
// becomes the SaleResult. A sale with a buyer KRA PIN or a promoter code is the backend's at
// once; a cash or hand-recorded M-Pesa sale without either is queued on the device, online or
// not; an M-Pesa prompt or card sale is created by checkout and completed when reported paid.

#include "ui/core/sync/offline_order.h"
#include "ui/screens/pos/cart.h"
#include "ui/screens/pos/tender_entry.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::pos {

// What the sheet adds to the cart: the buyer's KRA PIN and promoter code (both already trimmed
// and upper-cased; empty when not given).
struct SaleExtras {
  SaleExtras() {}
  std::string taxId;
  std::string promoterCode;
};

// `discountPayload`: voucher → "voucher", 0 and `coupon_code`; percent → "percentage" clamped to
// 0–100; otherwise "amount" with the typed amount, at least 0.
nlohmann::json discountPayload(const CartDiscount& discount);

// The sale fields of checkout and sale: items (no prices: the backend prices them), customer,
// discount, the discountPayload fields, notes, tax_id (absent when empty unless `alwaysTaxId`),
// location_id and promoter_code (absent when empty).
nlohmann::json saleFields(const TenderRequest& request, const SaleExtras& extras,
                          bool alwaysTaxId = false);
nlohmann::json mpesaCheckoutBody(const TenderRequest& request, const SaleExtras& extras,
                                 const std::string& phone);
nlohmann::json cardCheckoutBody(const TenderRequest& request, const SaleExtras& extras);
// `posAPI.sale`: `payment_method` and the sale fields, tax_id always present.
nlohmann::json counterSaleBody(const TenderRequest& request, const SaleExtras& extras,
                               const std::string& method);

// The counter sale record's input: the lines with titles and prices, the customer, the resolved
// discount, no fees, the note, the method, the till and the seller's currency.
sync::OfflineOrderInput offlineOrderInput(const TenderRequest& request, const std::string& method);

// A counter sale goes to the backend (`posAPI.sale`) when it carries a PIN or a promoter code.
bool needsBackendSale(const SaleExtras& extras);

// The answer of `posAPI.sale`, with its receipt link made from the client id.
SaleResult saleResultFromCounterSale(const nlohmann::json& answer);
SaleResult saleResultFromOffline(const sync::OfflineOrderResult& recorded);

// A link from the backend, used only when it is https; "" otherwise.
std::string httpsLink(const nlohmann::json& answer, const char* key);

// What identifies a cart for a pending charge: its lines (product, variant, quantity, price), its
// discount and its customer. A cart rung up again unchanged has the same fingerprint.
std::string cartFingerprint(const Cart& cart);

// The answer's `amount` when it is a number.
std::optional<double> answerAmount(const nlohmann::json& answer);

} // namespace vx::pos
