#pragma once

// The cart's values, shared by the point of sale, its payment sheet and manual order creation.
// Amounts are decimal shillings, as the product and order records carry them.

#include <optional>
#include <string>
#include <string_view>

namespace vx::pos {

// One line of the cart; its key is unique within the cart.
struct CartLine {
  std::string key; // lineKey(product_id, variant_id)
  std::string product_id;
  std::string title;
  std::optional<std::string> variant_id;
  std::optional<std::string> variant_name;
  std::optional<std::string> image;
  double price = 0; // unit price
  int quantity = 1; // >= 1

  bool operator==(const CartLine&) const = default;
};

// The product id, or the product id, "::" and the variant id.
std::string lineKey(std::string_view productId, const std::optional<std::string>& variantId);

struct CartDiscount {
  enum class Mode { Amount, Percent, Voucher };
  Mode mode = Mode::Amount;
  double value = 0;  // shillings (Amount), a percentage (Percent), 0 (Voucher)
  std::string code;  // Voucher: upper-case code
  double amount = 0; // Voucher: shillings granted by the backend

  bool operator==(const CartDiscount&) const = default;
};

// Mode "amount" with value 0: the cart's discount after every reset.
inline const CartDiscount NO_DISCOUNT{};

// The customer attached to the sale; none shows as "Walk-in customer". Without an id it is a
// name typed for this sale only.
struct SaleCustomer {
  std::optional<std::string> _id;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> kra_pin;

  bool operator==(const SaleCustomer&) const = default;
};

// One business location: where the till's sales are recorded and stock is deducted.
struct TillLocation {
  std::string id;
  std::string name;

  bool operator==(const TillLocation&) const = default;
};

// An M-Pesa prompt or card payment the backend created for this cart and has not reported paid.
// It stays with the cart when the payment sheet closes, so charging the same cart again re-prompts
// (and first checks) that order instead of creating a second one.
struct PendingCharge {
  std::string method; // "mpesa" or "card"
  std::string orderId;
  std::string orderNumber;
  std::string fingerprint; // cartFingerprint of the cart it was created for
  double amount = 0;       // what the buyer is charged
  // Card only: the checkout's links (https only) and reference.
  std::string authorizationUrl;
  std::string reference;
  std::string receiptUrl;

  bool operator==(const PendingCharge&) const = default;
};

} // namespace vx::pos
