/*
 * Formats amounts and works out discounts and tender fees from the seller record. The fee
 * functions share passesFees, and tenderPreview combines them into one price per tender. Missing
 * or mistyped seller fields fall back to a default instead of throwing.
 */
#include "ui/screens/pos/cart_money.h"

#include "ui/core/money/intl.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vx::pos {

using nlohmann::json;

std::string fmtMoney(double amount, std::string_view prefix) {
  if (!std::isfinite(amount)) amount = 0;
  const double shown = money::roundShillings(amount);
  // Decimals depend on the rounded amount, so a tiny floating-point remainder does not bring up
  // ".00".
  const int digits = shown != std::trunc(shown) ? 2 : 0;
  return std::string(prefix) + " " + money::formatNumber(amount, digits, digits);
}

double resolveDiscount(const std::optional<CartDiscount>& discount, double subtotal) {
  // Written as a negated comparison so that a NaN subtotal also gives 0.
  if (!discount || !(subtotal > 0)) return 0;
  double amount = 0;
  switch (discount->mode) {
  case CartDiscount::Mode::Amount:
    amount = std::max(0.0, discount->value);
    break;
  case CartDiscount::Mode::Percent: {
    // Example: 12.5 % of 99.99 is 1249.875 hundredths, rounded to 1250, so 12.50.
    const double p = std::clamp(discount->value, 0.0, 100.0);
    // s × p hundredths of a shilling, to the whole hundredth: the percentage to the cent.
    amount = money::roundWholeShillings(subtotal * p) / 100;
    break;
  }
  case CartDiscount::Mode::Voucher:
    amount = std::max(0.0, discount->amount);
    break;
  }
  // Catches a NaN or infinite value before the cap at the subtotal.
  if (!std::isfinite(amount)) return 0;
  return std::min(amount, subtotal);
}

namespace {

bool passesFees(const json& seller) {
  if (!seller.is_object()) return true;
  auto it = seller.find("pass_fees_to_buyer");
  // Only an explicit false stops the fees; a missing or non-boolean field counts as passing them
  // on.
  return it == seller.end() || !(it->is_boolean() && !it->get<bool>());
}

} // namespace

double mpesaFeeFor(const json& seller, double amount) {
  if (!passesFees(seller) || !(amount > 0)) return 0;
  // At 0.015, an amount of 1000 gives a fee of 15.
  return money::roundWholeShillings(amount * MPESA_FEE_RATE);
}

bool cardPaymentsReady(const json& seller) {
  if (!seller.is_object()) return false;
  auto it = seller.find("split_payments");
  return it != seller.end() && it->is_boolean() && it->get<bool>();
}

double cardFeeRateFor(const json& seller) {
  if (seller.is_object()) {
    auto rates = seller.find("transaction_fee_rates");
    if (rates != seller.end() && rates->is_object()) {
      auto card = rates->find("card");
      if (card != rates->end() && card->is_number()) {
        const double rate = card->get<double>();
        // A rate of 0 is accepted as the seller's own; a negative one falls through to
        // CARD_FEE_RATE.
        if (std::isfinite(rate) && rate >= 0) return rate;
      }
    }
  }
  return CARD_FEE_RATE;
}

double cardFeeFor(const json& seller, double amount) {
  if (!cardPaymentsReady(seller) || !passesFees(seller) || !(amount > 0)) return 0;
  return money::roundWholeShillings(amount * cardFeeRateFor(seller));
}

TenderPreview tenderPreview(const json& seller, double total) {
  TenderPreview t;
  t.cash = money::roundShillings(total);
  // Fees are taken from the total alone, so no fee is charged on another.
  t.mpesaFee = mpesaFeeFor(seller, total);
  t.mpesa = money::roundShillings(t.cash + t.mpesaFee);
  t.cardAvailable = cardPaymentsReady(seller);
  t.cardRate = cardFeeRateFor(seller);
  t.cardFee = cardFeeFor(seller, total);
  t.card = money::roundShillings(t.cash + t.cardFee);
  return t;
}

std::string ratePercentText(double rate) {
  // Rounds half up to a tenth of a percent: 0.029 becomes 29.5, floored to 29, then 2.9.
  return fmt::format("{:.1f}", std::floor(rate * 1000 + 0.5) / 10);
}

} // namespace vx::pos
