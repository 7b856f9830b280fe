/*
 * Decodes an order and its nested parts in one pass. Order::decode reads the flat fields, reaches
 * into customer, shipping_address and payment, and hands the elements of items to
 * OrderItem::decode. Missing parts leave their fields at the defaults, so a partial record still
 * gives a usable Order.
 */
#include "ui/core/records/order_record.h"

#include "ui/runtime/record_text.h"

namespace vx::records {

using nlohmann::json;

OrderItem OrderItem::decode(const json& record) {
  OrderItem item;
  item.productId = displayTextOf(record, "product_id");
  item.variantId = displayTextOf(record, "variant_id");
  item.title = displayTextOf(record, "title");
  item.variantName = displayTextOf(record, "variant_name");
  item.variantTitle = displayTextOf(record, "variant_title");
  // Both quantity fields read the same key. If it was sent as the text "2", quantityText still
  // shows "2" while quantity is 0, as number fields take only numbers.
  item.quantityText = displayTextOf(record, "quantity");
  item.quantity = numberOr(record, "quantity", 0);
  item.price = numberOr(record, "price", 0);
  if (record.is_object() && record.contains("subtotal"))
    item.subtotal = numberOr(record, "subtotal", 0);
  item.discount = numberOr(record, "discount", 0);
  item.raw = record;
  return item;
}

Order Order::decode(const json& record) {
  Order o;
  o.id = displayTextOf(record, "_id");
  o.orderNumber = displayTextOf(record, "order_number");
  o.clientUuid = displayTextOf(record, "client_uuid");
  o.status = displayTextOf(record, "status");
  o.fulfillmentStatus = displayTextOf(record, "fulfillment_status");
  o.currency = displayTextOf(record, "currency");
  o.createdAt = textOf(record, "created_at");
  o.updatedAt = textOf(record, "updated_at");
  o.locationId = displayTextOf(record, "location_id");
  o.locationName = displayTextOf(record, "location_name");
  o.etimsSyncStatus = displayTextOf(record, "etims_sync_status");
  o.notes = displayTextOf(record, "notes");
  const json& customer = fieldOf(record, "customer");
  o.customerFirstName = displayTextOf(customer, "first_name");
  o.customerLastName = displayTextOf(customer, "last_name");
  o.shippingFullName = displayTextOf(fieldOf(record, "shipping_address"), "full_name");
  // When payment is absent or not an object, the four payment texts stay empty.
  if (const json& payment = fieldOf(record, "payment"); payment.is_object()) {
    o.payment.method = displayTextOf(payment, "method");
    o.payment.status = displayTextOf(payment, "status");
    o.payment.mpesaReceipt = displayTextOf(payment, "mpesa_receipt");
    o.payment.paidAt = displayTextOf(payment, "paid_at");
  }
  if (const json& items = fieldOf(record, "items"); items.is_array()) {
    o.items.reserve(items.size());
    // Every element gives one OrderItem, even one that is not an object, so positions match those
    // in the record's own items array.
    for (const json& item : items)
      o.items.push_back(OrderItem::decode(item));
  }
  o.subtotal = numberOr(record, "subtotal", 0);
  o.discount = numberOr(record, "discount", 0);
  o.shippingCost = numberOr(record, "shipping_cost", 0);
  o.serviceFee = numberOr(record, "service_fee", 0);
  o.serviceFeeRate = numberOr(record, "service_fee_rate", 0);
  o.tax = numberOr(record, "tax", 0);
  o.tip = numberOr(record, "tip", 0);
  // Kept optional, unlike the amounts above, so a missing total can be told apart from a total of
  // 0.
  o.total = numberOf(record, "total");
  // A full copy, so the order does not depend on the caller's record. The items' JSON is thereby
  // held twice, here and in each item's raw.
  o.raw = record;
  return o;
}

} // namespace vx::records
