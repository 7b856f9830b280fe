/*
 * Numbers and completes new orders, and carries out what follows from payment: less stock, a
 * voucher use and a tax receipt. An order passes through completeNewOrder before it is stored and
 * orderWritten afterwards, since the first sets the etims_sync_status by which the second
 * schedules a receipt. The effects of payment hang on the step from unpaid to paid, found by
 * comparing with the earlier record, so later writes of a paid order do not repeat them.
 * issueDueReceipts finishes the job once a receipt falls due.
 */
#include "sandbox/order_book.h"

#include "sandbox/core.h"
#include "sandbox/http_util.h"
#include "sandbox/record_rules.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vx::sandbox {
namespace {

double numberOr(const json& object, const char* key, double fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// Lowers a stock figure, never below zero.
void lower(json& object, const char* key, double quantity) {
  if (object.is_object() && object.contains(key) && object[key].is_number())
    object[key] = std::max(0.0, object[key].get<double>() - quantity);
}

// One sold line: the variant's stock (or the product's), and the row of the selling location
// (the first row when the sale names none).
void takeLine(json& product, const json& item, const std::string& locationId) {
  double quantity = numberOr(item, "quantity", 0);
  // Without this a negative quantity would raise the stock, as lower() subtracts it.
  if (quantity <= 0) return;
  std::string variantId = textField(item, "variant_id");
  bool byVariant = false;
  if (auto v = product.find("variants");
      !variantId.empty() && v != product.end() && v->is_array()) {
    for (auto& variant : *v) {
      if (textField(variant, "_id") == variantId) {
        lower(variant, "stock", quantity);
        byVariant = true;
      }
    }
  }
  auto rows = product.find("inventory_locations");
  bool hasRows = rows != product.end() && rows->is_array() && !rows->empty();
  if (hasRows) {
    // The first row also stands in when the sale names a location that none of the rows has.
    json* row = &(*rows)[0];
    for (auto& r : *rows) {
      if (!locationId.empty() && textField(r, "location_id") == locationId) row = &r;
    }
    lower(*row, "available", quantity);
  }
  // Only for products where neither a variant nor a row took the sale. Selling 3 of a variant with
  // stock 5 from a row with 2 available leaves 2 and 0, and the product's own figure is not
  // touched here.
  if (!byVariant && !hasRows) lower(product, "stock", quantity);
}

void takeStock(Core& core, const std::string& sellerId, const json& order) {
  const json& items = order.value("items", json::array());
  std::string locationId = textField(order, "location_id");
  // Each product is loaded once and written once after the last line, so lines for the same
  // product add up: stock 10 with lines of 2 and 3 ends at 5.
  std::map<std::string, json> touched;
  for (const auto& item : items) {
    std::string productId = textField(item, "product_id");
    if (productId.empty()) continue;
    if (!touched.count(productId)) {
      auto product = core.store->get("products", sellerId, productId);
      if (!product) continue;
      touched[productId] = *product;
    }
    takeLine(touched[productId], item, locationId);
  }
  for (auto& [id, product] : touched)
    writeRecord(core, "products", sellerId, product, false);
}

void countVoucherUse(Core& core, const std::string& sellerId, const json& order) {
  std::string code = textField(order, "coupon_code");
  if (code.empty()) return;
  for (auto voucher : core.store->list("vouchers", sellerId)) {
    // Codes match in any mix of cases, and only the first match is counted.
    if (lowerCase(textField(voucher, "code")) == lowerCase(code)) {
      voucher["used_count"] = numberOr(voucher, "used_count", 0) + 1;
      core.save("vouchers", sellerId, voucher);
      return;
    }
  }
}

} // namespace

double roundCents(double amount) {
  // 0.125 becomes 12.5, then 13, then 0.13; -0.125 gives -0.12, as halves go up and not away from
  // zero.
  return std::floor(amount * 100 + 0.5) / 100;
}
double roundShilling(double amount) {
  return std::floor(amount + 0.5);
}

bool isPaid(const json& order) {
  return order.is_object() && order.contains("payment") &&
         textField(order["payment"], "status") == "paid";
}

std::string nextOrderNumber(Core& core, const std::string& sellerId) {
  return fmt::format("#{}", core.store->nextCounter("order_number:" + sellerId, 1001));
}

void completeNewOrder(Core& core, const std::string& sellerId, json& order) {
  std::string number = textField(order, "order_number");
  // rfind with position 0 is a test for the prefix. "OFF-7" is kept here and then replaced by a
  // "#" number; another non-empty number stays as it is.
  if (number.rfind("OFF-", 0) == 0) order["offline_order_number"] = number;
  if (number.empty() || number.rfind("OFF-", 0) == 0)
    order["order_number"] = nextOrderNumber(core, sellerId);
  if (!order.contains("item_count")) {
    double count = 0;
    // Counts units, not lines: quantities 2 and 3 give 5.
    for (const auto& item : order["items"])
      count += numberOr(item, "quantity", 0);
    order["item_count"] = count;
  }
  if (!order.contains("status")) order["status"] = "pending";
  if (!order.contains("currency")) order["currency"] = "KES";
  if (!order.contains("fulfillment_status")) order["fulfillment_status"] = "unfulfilled";
  // operator[] adds a null for a missing key, so this one test covers a missing, null or malformed
  // payment.
  if (!order["payment"].is_object()) order["payment"] = {{"status", "pending"}};
  if (!order.contains("time_of_supply")) order["time_of_supply"] = core.nowIso();
  // No earlier record: an order that arrives already paid counts as just paid.
  notePaymentChange(order, nullptr);
}

void notePaymentChange(json& order, const json* before) {
  if (!isPaid(order) || (before && isPaid(*before))) return;
  std::string etims = textField(order, "etims_sync_status");
  if (etims != "synced" && etims != "skipped") order["etims_sync_status"] = "pending";
}

void orderWritten(Core& core, const std::string& sellerId, const json& order, const json* before) {
  if (!before) ++core.counts.ordersCreated;
  if (!isPaid(order) || (before && isPaid(*before))) return;
  takeStock(core, sellerId, order);
  countVoucherUse(core, sellerId, order);
  // An order marked "skipped" or "synced" beforehand still takes stock above but gets no receipt.
  if (textField(order, "etims_sync_status") == "pending")
    core.store->scheduleReceipt(sellerId, order["_id"], core.now() + core.options.etimsDelayMs);
}

void issueDueReceipts(Core& core) {
  for (const auto& due : core.store->takeDueReceipts(core.now())) {
    auto order = core.store->get("orders", due.sellerId, due.orderId);
    // The order may have changed or gone since it was scheduled. Testing before the counter is
    // drawn keeps such cases from using up a serial.
    if (!order || textField(*order, "etims_sync_status") != "pending") continue;
    std::int64_t serial = core.store->nextCounter("etims_invoice:" + due.sellerId, 1);
    // Padded to ten digits: 42 becomes "0000000042".
    std::string invoice = fmt::format("{:010}", serial);
    (*order)["etims_sync_status"] = "synced";
    (*order)["etims_cu_number"] = "KRACU0100000321";
    (*order)["etims_invoice_number"] = invoice;
    (*order)["etims_qr_url"] = "https://etims.sandbox.invalid/verify/" + invoice;
    (*order)["etims_last_error"] = nullptr;
    core.save("orders", due.sellerId, *order);
  }
}

} // namespace vx::sandbox
