#pragma once

#include "ui/core/money/money.h"
#include "ui/screens/pos/cart_types.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::pos {

// "Ksh 1,234" for whole shillings, "Ksh 1,234.50" otherwise (en-KE grouping). Every amount on the
// point-of-sale screens goes through it.
std::string fmtMoney(double amount, std::string_view prefix = "Ksh");

// The discount amount in shillings: 0 without a discount or for a subtotal of 0 or less; never
// more than the subtotal. A percentage is clamped to 0–100 and taken to the cent.
double resolveDiscount(const std::optional<CartDiscount>& discount, double subtotal);

inline constexpr double MPESA_FEE_RATE = 0.015;
// The card rate when the seller record names none: the rate the payment sheet charges then.
inline constexpr double CARD_FEE_RATE = 0.029;

// The M-Pesa fee added for the buyer: amount × 1.5 % in whole shillings, when the seller passes
// fees to the buyer (`pass_fees_to_buyer` not false) and the amount is above 0; else 0.
double mpesaFeeFor(const nlohmann::json& seller, double amount);
// Card payments are set up: the seller's `split_payments` is true.
bool cardPaymentsReady(const nlohmann::json& seller);
// The seller's card rate (`transaction_fee_rates.card`, a fraction), else CARD_FEE_RATE.
double cardFeeRateFor(const nlohmann::json& seller);
// The card fee the payment sheet charges: amount × the seller's card rate in whole shillings,
// only when card payments are set up, fees are passed to the buyer and the amount is above 0.
double cardFeeFor(const nlohmann::json& seller, double amount);

// What each tender costs the buyer for a total, by the payment sheet's own rules, so that the
// cart never previews an amount the sheet will not charge.
struct TenderPreview {
  double cash = 0;
  double mpesaFee = 0;
  double mpesa = 0;
  bool cardAvailable = false; // card payments are set up
  double cardRate = 0;
  double cardFee = 0;
  double card = 0;

  // The cart's box shows while either fee is above 0.
  bool showsFees() const { return mpesaFee > 0 || cardFee > 0; }
};
TenderPreview tenderPreview(const nlohmann::json& seller, double total);

// A rate as a percentage with one decimal: 0.029 → "2.9".
std::string ratePercentText(double rate);

} // namespace vx::pos
