/*
 * Turns a cart into a complete order document and queues it for the backend. The ids and the
 * timestamp are taken first, because the order number, the queue entry, the receipt link and the
 * returned result all reuse them. Each cart line then becomes a row, the rounded row subtotals are
 * summed, and the order-level amounts are applied to that sum. The finished document moves into
 * the outbox, and the caller gets a result only if that call returns.
 */
#include "ui/core/sync/offline_order.h"

#include "ui/core/money/money.h"
#include "ui/core/sync/ids.h"
#include "ui/core/sync/offline_writers.h"
#include "ui/core/sync/outbox.h"
#include "ui/core/sync/sync_time.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace vx::sync {

using nlohmann::json;

namespace {

// A whole count as an integer (3, not 3.0), as the backend writes it.
json countValue(double n) {
  // Below 9e15, just under 2^53, a double holds whole numbers exactly, so the cast loses nothing.
  // Fractions such as 1.5 kg, NaN and infinities fail the test and stay doubles.
  if (n == std::floor(n) && std::abs(n) < 9e15) return static_cast<std::int64_t>(n);
  return n;
}

json itemRow(const OfflineOrderItem& item, const std::string& sellerId) {
  json row = json::object();
  row["_id"] = mintObjectIdHex();
  // The two ids are left out of the row when absent, whereas a missing variant name or image is
  // written as an empty string.
  if (item.productId) row["product_id"] = *item.productId;
  if (item.variantId) row["variant_id"] = *item.variantId;
  row["title"] = item.title;
  row["variant_name"] = item.variantName.value_or("");
  row["image"] = item.image.value_or("");
  row["price"] = money::roundShillings(item.price);
  row["quantity"] = countValue(item.quantity);
  // The unrounded price is multiplied first and the product rounded once, so a rounding error in
  // the price is not multiplied by the quantity.
  row["subtotal"] = money::roundShillings(item.price * item.quantity);
  row["discount"] = money::roundShillings(item.discount.value_or(0));
  row["tax"] = 0;
  row["status"] = "delivered";
  row["seller_id"] = sellerId;
  return row;
}

std::string upper(std::string s) {
  for (auto& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

} // namespace

OfflineOrderResult createOfflineOrder(const OfflineOrderInput& input) {
  if (input.items.empty()) throw std::invalid_argument("offline order needs at least one item");

  const std::string clientId = mintId();
  const std::string orderId = mintObjectIdHex();
  // Read once, so that payment, supply, creation and update times in the order are identical.
  const std::string now = nowIso();
  // Six of the client id's random characters: its first six are the high digits of the time,
  // which stay the same for about 47 seconds, so two sales at one till would share a number.
  const std::string orderNumber = "OFF-" + upper(clientId.substr(clientId.find('-') + 1, 6));

  json items = json::array();
  double subtotal = 0;
  double itemCount = 0;
  for (const auto& item : input.items) {
    json row = itemRow(item, input.sellerId);
    // Adds the rounded figure stored in the row, not the raw product, so the order's subtotal
    // agrees with the lines printed above it.
    subtotal += row["subtotal"].get<double>();
    itemCount += item.quantity;
    items.push_back(std::move(row));
  }
  subtotal = money::roundShillings(subtotal);
  const double discount = money::roundShillings(input.discountAmount.value_or(0));
  const double shipping = money::roundShillings(input.shippingAmount.value_or(0));
  const double serviceFee = money::roundShillings(input.serviceFeeAmount.value_or(0));
  // For example, 3 at 19.99 make 59.97; less a discount of 5, with no shipping or service fee, the
  // total is 54.97.
  const double total = money::roundShillings(subtotal - discount + shipping + serviceFee);

  json order = json::object();
  order["_id"] = orderId;
  order["order_number"] = orderNumber;
  order["client_uuid"] = clientId;
  order["items"] = std::move(items);
  order["item_count"] = countValue(itemCount);
  order["subtotal"] = subtotal;
  order["discount"] = discount;
  order["discount_type"] = input.discountType.value_or("amount");
  order["discount_value"] = money::roundShillings(input.discountValue.value_or(0));
  order["shipping_cost"] = shipping;
  order["service_fee"] = serviceFee;
  // The rate is recorded only beside a positive fee; without one it is 0 even if the input carries
  // a rate.
  order["service_fee_rate"] = serviceFee > 0 ? input.serviceFeeRate.value_or(0) : 0.0;
  order["tip"] = 0;
  order["tax"] = 0;
  order["total"] = total;
  order["currency"] = input.currency.value_or("KES");
  order["status"] = "delivered";
  order["fulfillment_status"] = "fulfilled";
  json address = json::object();
  // A customer with an empty name also becomes the walk-in customer, but keeps the e-mail and
  // phone given.
  address["full_name"] =
      input.customer && !input.customer->name.empty() ? input.customer->name : "Walk-in customer";
  address["email"] = input.customer ? input.customer->email : "";
  address["phone"] = input.customer ? input.customer->phone : "";
  address["country"] = "Kenya";
  order["shipping_address"] = std::move(address);
  json payment = json::object();
  payment["status"] = "paid";
  payment["method"] =
      input.paymentMethod && !input.paymentMethod->empty() ? *input.paymentMethod : "cash";
  payment["paid_at"] = now;
  order["payment"] = std::move(payment);
  order["etims_sync_status"] = "pending";
  order["time_of_supply"] = now;
  order["notes"] = input.notes.value_or("");
  order["source"] = "app";
  order["platform"] = "pos-offline";
  order["created_at"] = now;
  order["updated_at"] = now;
  // The location id decides for both fields: a location name without an id is dropped.
  if (input.locationId) {
    order["location_id"] = *input.locationId;
    order["location_name"] = input.locationName.value_or("");
  }

  // Durable before it returns: a sale shown as recorded is on disk, in the queue and the table.
  outbox().enqueueUpsert("orders", std::move(order), clientId);

  // Built from the local values, since the order document has been moved into the outbox by now.
  // An exception from the outbox skips this, so no result exists for a sale that was not stored.
  OfflineOrderResult result;
  result.clientUuid = clientId;
  result.orderId = orderId;
  result.orderNumber = orderNumber;
  result.receiptUrl = receiptRedirectUrl(clientId);
  result.total = total;
  return result;
}

} // namespace vx::sync
