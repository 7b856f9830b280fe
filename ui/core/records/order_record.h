#pragma once

// An order (the synced `orders` table, the counter sale record, the backend's order answers),
// decoded once. Amounts are decimal shillings. Text fields take numbers written out (an order
// number sent as 1042); number fields take only numbers. `raw` keeps the record for the fields
// nobody typed.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::records {

struct OrderItem {
  std::string productId;    // product_id
  std::string variantId;    // variant_id
  std::string title;        // as sent; empty when absent
  std::string variantName;  // variant_name
  std::string variantTitle; // variant_title
  std::string quantityText; // the quantity as a person reads it ("2", not "2.0")
  double quantity = 0;
  double price = 0;               // unit price
  std::optional<double> subtotal; // absent (or not a number): price × quantity is meant
  double discount = 0;
  nlohmann::json raw;

  static OrderItem decode(const nlohmann::json& record);
};

struct OrderPayment {
  std::string method; // as sent
  std::string status;
  std::string mpesaReceipt; // mpesa_receipt
  std::string paidAt;       // paid_at
};

struct Order {
  std::string id;          // _id
  std::string orderNumber; // order_number
  std::string clientUuid;  // client_uuid
  std::string status;
  std::string fulfillmentStatus; // fulfillment_status
  std::string currency;
  std::string createdAt;
  std::string updatedAt;
  std::string locationId;      // location_id
  std::string locationName;    // location_name
  std::string etimsSyncStatus; // etims_sync_status
  std::string notes;
  std::string customerFirstName; // customer.first_name
  std::string customerLastName;  // customer.last_name
  std::string shippingFullName;  // shipping_address.full_name
  OrderPayment payment;
  std::vector<OrderItem> items;
  double subtotal = 0;
  double discount = 0;
  double shippingCost = 0; // shipping_cost
  double serviceFee = 0;   // service_fee
  double serviceFeeRate = 0;
  double tax = 0;
  double tip = 0;
  std::optional<double> total;
  nlohmann::json raw;

  static Order decode(const nlohmann::json& record);
};

} // namespace vx::records
