/*
 * Builds plain receipt structs from a sale record and a store record, picking values out by their
 * snake_case keys. The sale conversion descends into nested objects for customer, address and
 * payment, and passes each entry of the item array through a file-local helper. No fallback
 * between fields, such as the store's currency for the sale's, is applied here; both values are
 * simply carried over.
 */
#include "ui/printing/receipt/receipt_records.h"

#include "ui/runtime/record_text.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::printing {
namespace {

using nlohmann::json;

ReceiptItem itemFromJson(const json& item) {
  ReceiptItem out;
  out.title = displayTextOf(item, "title");
  out.variantTitle = displayTextOf(item, "variant_title");
  out.variantName = displayTextOf(item, "variant_name");
  // Without a usable quantity the item counts as one unit, while a missing price becomes 0; the
  // item is kept either way.
  out.quantity = numberOr(item, "quantity", 1);
  out.price = numberOr(item, "price", 0);
  return out;
}

} // namespace

ReceiptOrder receiptOrderFromJson(const json& sale) {
  ReceiptOrder out;
  out.orderNumber = displayTextOf(sale, "order_number");
  out.id = displayTextOf(sale, "_id");
  out.currency = displayTextOf(sale, "currency");
  out.createdAt = displayTextOf(sale, "created_at");
  const json& customer = fieldOf(sale, "customer");
  out.customerFirstName = displayTextOf(customer, "first_name");
  out.customerLastName = displayTextOf(customer, "last_name");
  out.shippingFullName = displayTextOf(fieldOf(sale, "shipping_address"), "full_name");
  out.paymentMethod = displayTextOf(fieldOf(sale, "payment"), "method");
  // Only an array is walked, since iterating a JSON object would visit its member values as if
  // they were items. Anything else leaves the list empty.
  if (const json& items = fieldOf(sale, "items"); items.is_array()) {
    out.items.reserve(items.size());
    for (const json& item : items)
      out.items.push_back(itemFromJson(item));
  }
  // The amounts come from the record and are not summed from the items, so they need not agree
  // with quantity times price.
  out.subtotal = numberOr(sale, "subtotal", 0);
  out.discount = numberOr(sale, "discount", 0);
  out.shippingCost = numberOr(sale, "shipping_cost", 0);
  out.tax = numberOr(sale, "tax", 0);
  out.serviceFee = numberOr(sale, "service_fee", 0);
  out.total = numberOr(sale, "total", 0);
  out.etimsQrUrl = displayTextOf(sale, "etims_qr_url");
  out.etimsCuNumber = displayTextOf(sale, "etims_cu_number");
  out.notes = displayTextOf(sale, "notes");
  return out;
}

ReceiptStore receiptStoreFromJson(const json& store) {
  ReceiptStore out;
  out.storeName = displayTextOf(store, "store_name");
  out.phone = displayTextOf(store, "phone");
  out.businessEmail = displayTextOf(store, "business_email");
  out.taxId = displayTextOf(store, "tax_id");
  out.currency = displayTextOf(store, "currency");
  return out;
}

} // namespace vx::printing
