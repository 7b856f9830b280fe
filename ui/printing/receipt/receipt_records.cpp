#include "ui/printing/receipt/receipt_records.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vx::printing {
namespace {

using nlohmann::json;

const json& field(const json& record, std::string_view key) {
  static const json kNull;
  if (!record.is_object()) return kNull;
  const auto it = record.find(key);
  return it == record.end() ? kNull : *it;
}

// A text field; a number is taken as its shortest decimal text (an order number sent as 1042).
std::string text(const json& record, std::string_view key) {
  const json& value = field(record, key);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    const double x = value.get<double>();
    if (!std::isfinite(x)) return {};
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return {buffer, end};
  }
  return {};
}

double number(const json& record, std::string_view key, double fallback) {
  const json& value = field(record, key);
  if (!value.is_number()) return fallback;
  const double x = value.get<double>();
  return std::isfinite(x) ? x : fallback;
}

ReceiptItem itemFromJson(const json& item) {
  ReceiptItem out;
  out.title = text(item, "title");
  out.variantTitle = text(item, "variant_title");
  out.variantName = text(item, "variant_name");
  out.quantity = number(item, "quantity", 1);
  out.price = number(item, "price", 0);
  return out;
}

} // namespace

ReceiptOrder receiptOrderFromJson(const json& sale) {
  ReceiptOrder out;
  out.orderNumber = text(sale, "order_number");
  out.id = text(sale, "_id");
  out.currency = text(sale, "currency");
  out.createdAt = text(sale, "created_at");
  const json& customer = field(sale, "customer");
  out.customerFirstName = text(customer, "first_name");
  out.customerLastName = text(customer, "last_name");
  out.shippingFullName = text(field(sale, "shipping_address"), "full_name");
  out.paymentMethod = text(field(sale, "payment"), "method");
  if (const json& items = field(sale, "items"); items.is_array()) {
    out.items.reserve(items.size());
    for (const json& item : items)
      out.items.push_back(itemFromJson(item));
  }
  out.subtotal = number(sale, "subtotal", 0);
  out.discount = number(sale, "discount", 0);
  out.shippingCost = number(sale, "shipping_cost", 0);
  out.tax = number(sale, "tax", 0);
  out.serviceFee = number(sale, "service_fee", 0);
  out.total = number(sale, "total", 0);
  out.etimsQrUrl = text(sale, "etims_qr_url");
  out.etimsCuNumber = text(sale, "etims_cu_number");
  out.notes = text(sale, "notes");
  return out;
}

ReceiptStore receiptStoreFromJson(const json& store) {
  ReceiptStore out;
  out.storeName = text(store, "store_name");
  out.phone = text(store, "phone");
  out.businessEmail = text(store, "business_email");
  out.taxId = text(store, "tax_id");
  out.currency = text(store, "currency");
  return out;
}

} // namespace vx::printing
