#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx::sync {

// One line of a sale made on the device. Amounts are decimal shillings.
struct OfflineOrderItem {
  OfflineOrderItem() {}
  OfflineOrderItem(std::string title, double price, double quantity)
      : title(std::move(title)), price(price), quantity(quantity) {}
  std::string title;
  double price = 0;
  double quantity = 0;
  std::optional<std::string> productId;
  std::optional<std::string> variantId;
  std::optional<std::string> variantName;
  std::optional<std::string> image;
  std::optional<double> discount;
};

struct OfflineCustomer {
  OfflineCustomer() {}
  std::string name;
  std::string email;
  std::string phone;
};

struct OfflineOrderInput {
  OfflineOrderInput() {}
  std::vector<OfflineOrderItem> items;
  std::string sellerId;
  std::optional<OfflineCustomer> customer;
  std::optional<double> discountAmount;
  std::optional<std::string> discountType;
  std::optional<double> discountValue;
  std::optional<double> shippingAmount;
  std::optional<double> serviceFeeAmount;
  std::optional<double> serviceFeeRate;
  std::optional<std::string> paymentMethod;
  std::optional<std::string> currency;
  std::optional<std::string> notes;
  std::optional<std::string> locationId;
  std::optional<std::string> locationName;
};

struct OfflineOrderResult {
  OfflineOrderResult() {}
  std::string clientUuid;
  std::string orderId;
  std::string orderNumber; // "OFF-" and the client id's first six characters, upper case
  std::string receiptUrl;
  double total = 0;
};

// A counter sale built on the device (numbered "OFF-…", paid, delivered), stored in the local
// orders table and queued as an upsert of "orders" whose mutation id is the client id — in one
// durable transaction. It returns only once the sale is on disk; throws DurableWriteError when it
// could not be stored (the sale was NOT recorded), std::invalid_argument "offline order needs at
// least one item" for an empty cart.
OfflineOrderResult createOfflineOrder(const OfflineOrderInput& input);

} // namespace vx::sync
