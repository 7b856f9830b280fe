// The point of sale's backend operations: M-Pesa prompt and card checkout (with a simulated
// payer), payment status, prompting again, counter sales and voucher checks. Items are priced
// here from the catalogue; the till never sends prices.
#include "sandbox/core.h"
#include "sandbox/crypto.h"
#include "sandbox/http_util.h"
#include "sandbox/ids.h"
#include "sandbox/order_book.h"
#include "sandbox/pos_payments.h"
#include "sandbox/record_rules.h"
#include "sandbox/routes.h"
#include "sandbox/session.h"
#include "sandbox/vouchers.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <variant>

namespace vx::sandbox {
namespace {

// Why a sale cannot go ahead, as an HTTP status and message. The pricing helpers return it instead
// of touching the response, and the route handler passes it to sendError.
struct Refusal {
  int status;
  std::string error;
};

// Treats a missing field, a field of another type and a non-object alike, where json's own value()
// would throw on a wrong type. A quantity sent as the string "2" therefore becomes the fallback 0
// and is refused.
double numberOr(const json& object, const char* key, double fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// A product without a status counts as active, and an unknown status can be sold; just the three
// named ones block a sale, in upper or lower case.
bool sellable(const json& product) {
  std::string status = lowerCase(product.value("status", "active"));
  return status != "draft" && status != "archived" && status != "suspended";
}

// Images may be stored as a plain address or as an object with a url field.
std::string imageUrl(const json& image) {
  if (image.is_string()) return image.get<std::string>();
  return textField(image, "url");
}

// The sale's lines priced from the products and their variants.
std::variant<json, Refusal> priceItems(Core& core, const std::string& sellerId, const json& items) {
  // A request without items arrives here as null and gets the same answer as an empty cart.
  if (!items.is_array() || items.empty()) return Refusal{400, "The cart is empty"};
  json out = json::array();
  for (const auto& item : items) {
    std::string productId = textField(item, "product_id");
    // A malformed id skips the store lookup and is answered like a product that does not exist.
    // The lookup is by seller, so a product must belong to the one making the sale.
    auto product =
        isRecordId(productId) ? core.store->get("products", sellerId, productId) : std::nullopt;
    if (!product) return Refusal{400, "A product in the cart no longer exists"};
    std::string title = textField(*product, "title");
    if (!sellable(*product)) return Refusal{400, title + " is not for sale"};
    double quantity = numberOr(item, "quantity", 0);
    // A missing or non-numeric quantity is 0 by now and fails the lower bound; 1.5 passes the
    // bounds but differs from its floor of 1.
    if (quantity < 1 || quantity > 9999 || quantity != std::floor(quantity))
      return Refusal{400, "Quantities must be whole numbers from 1 to 9999"};

    json line = {{"_id", newRecordId(core.now())}, {"product_id", productId}, {"title", title},
                 {"quantity", quantity},           {"discount", 0},           {"tax", 0},
                 {"seller_id", sellerId},          {"status", "delivered"}};
    // The price comes from the stored product. A price in the request item is never read.
    double price = numberOr(*product, "price", 0);
    std::string image = imageUrl(product->value("thumbnail", json()));
    std::string sku = textField(*product, "sku");
    std::string variantId = textField(item, "variant_id");
    const json variants = product->value("variants", json::array());
    // Variants without an is_active field count as active. A product whose variants are all
    // inactive is sold like one without variants, while a single active variant makes the choice
    // compulsory.
    bool hasActive = std::any_of(variants.begin(), variants.end(),
                                 [](const json& v) { return v.value("is_active", true); });
    if (!variantId.empty()) {
      auto v = std::find_if(variants.begin(), variants.end(), [&](const json& v) {
        return textField(v, "_id") == variantId && v.value("is_active", true);
      });
      if (v == variants.end()) return Refusal{400, "A variant of " + title + " is not available"};
      // A variant without a price of its own keeps the product's price; image and SKU fall back in
      // the same way.
      price = numberOr(*v, "price", price);
      line["variant_id"] = variantId;
      line["variant_name"] = textField(*v, "name");
      if (std::string vi = imageUrl(v->value("image", json())); !vi.empty()) image = vi;
      if (!textField(*v, "sku").empty()) sku = textField(*v, "sku");
    } else if (hasActive) {
      return Refusal{400, "Choose a variant of " + title};
    } else {
      line["variant_name"] = "";
    }
    line["price"] = price;
    // Each line is rounded to cents before priceSale adds them, so the subtotal matches the sum of
    // the lines shown on the order.
    line["subtotal"] = roundCents(price * quantity);
    line["image"] = image;
    line["sku"] = sku;
    out.push_back(std::move(line));
  }
  return out;
}

// The money side of a sale before any fee. Amounts are in shillings, not cents, and the discount
// is never more than the subtotal.
struct Pricing {
  json items;
  double subtotal = 0, discount = 0;
  json discountFields; // discount_type, discount_value and coupon_code as recorded
};

// Prices the lines first, since a discount depends on their subtotal, then applies one kind of
// discount: voucher, percentage or fixed amount. The first refusal met ends the sale.
std::variant<Pricing, Refusal> priceSale(Core& core, const std::string& sellerId,
                                         const json& body) {
  auto items = priceItems(core, sellerId, body.value("items", json()));
  if (auto* refusal = std::get_if<Refusal>(&items)) return *refusal;
  Pricing p;
  p.items = std::get<json>(items);
  for (const auto& line : p.items)
    p.subtotal += line["subtotal"].get<double>();
  p.subtotal = roundCents(p.subtotal);

  std::string type = textField(body, "discount_type");
  double value = numberOr(body, "discount_value", 0);
  // A coupon code wins over the other kinds of discount, even when discount_type says percentage.
  if (type == "voucher" || !textField(body, "coupon_code").empty()) {
    std::string code = textField(body, "coupon_code");
    // Vouchers are reckoned in whole cents: a subtotal of 1490 is passed as 149000, and a discount
    // of 14900 comes back as 149 shillings.
    auto check = checkVoucher(core, sellerId, code,
                              static_cast<std::int64_t>(std::llround(p.subtotal * 100)));
    if (!check.ok) return Refusal{check.status, check.error};
    p.discount = static_cast<double>(check.discountCents) / 100;
    p.discountFields = {{"discount_type", "voucher"},
                        {"discount_value", 0},
                        {"coupon_code", check.voucher["code"]}};
  } else if (type == "percentage") {
    double percent = std::clamp(value, 0.0, 100.0);
    // Shillings times percent is already an amount in cents, so rounding here rounds to the cent:
    // 1490 at 10 % gives 14900, and dividing by 100 gives 149.
    p.discount = std::round(p.subtotal * percent) / 100;
    p.discountFields = {{"discount_type", "percentage"}, {"discount_value", percent}};
  } else {
    // Without a known discount_type, a plain discount number in the body is used, or 0 when there
    // is none.
    double amount = type == "amount" ? value : numberOr(body, "discount", 0);
    p.discount = std::max(0.0, amount);
    p.discountFields = {{"discount_type", "amount"}, {"discount_value", p.discount}};
  }
  // Keeps the sale from going below zero. discount_value above still holds the amount asked for:
  // 2000 off a sale of 1490 records 2000 there but a discount of 1490.
  p.discount = roundCents(std::min(p.discount, p.subtotal));
  return p;
}

// Expects A or P, nine digits and a capital letter, so callers must convert to upper case first.
// The pattern is compiled once and shared by later calls.
bool isKraPin(const std::string& pin) {
  static const std::regex form("^[AP][0-9]{9}[A-Z]$");
  return std::regex_match(pin, form);
}

// The order of a sale: priced lines, totals, buyer, till and tender.
std::variant<json, Refusal> newSaleOrder(Core& core, const std::string& sellerId, const json& body,
                                         const std::string& method) {
  // Trimmed and put in upper case before the check, so p051234567x is accepted and stored as
  // P051234567X. A blank PIN is allowed and leaves tax_id off the order.
  std::string taxId = trimmed(textField(body, "tax_id"));
  for (char& c : taxId)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!taxId.empty() && !isKraPin(taxId))
    return Refusal{400, "KRA PIN looks wrong - expected e.g. P051234567X"};
  auto priced = priceSale(core, sellerId, body);
  if (auto* refusal = std::get_if<Refusal>(&priced)) return *refusal;
  Pricing& p = std::get<Pricing>(priced);

  auto seller = core.store->get("sellers", sellerId, sellerId).value_or(json::object());
  // The order begins as pending and unfulfilled and has no total yet. checkout adds the fee, total
  // and payment attempt; sale overwrites the state with a finished, paid one. Nothing is stored
  // here.
  json order = {{"_id", newRecordId(core.now())},
                {"items", p.items},
                {"subtotal", p.subtotal},
                {"discount", p.discount},
                {"shipping_cost", 0},
                {"tip", 0},
                {"tax", 0},
                {"currency", seller.value("currency", "KES")},
                {"status", "pending"},
                {"fulfillment_status", "unfulfilled"},
                {"notes", textField(body, "notes")},
                {"source", "pos"},
                {"platform", "pos"},
                {"payment", {{"status", "pending"}, {"method", method}}}};
  // Puts the discount fields at the top level of the order, beside the discount amount itself.
  order.update(p.discountFields);
  const json customer = body.value("customer", json::object());
  std::string name = trimmed(textField(customer, "name"));
  order["shipping_address"] = {{"full_name", name.empty() ? "Walk-in customer" : name},
                               {"email", textField(customer, "email")},
                               {"phone", textField(customer, "phone")},
                               {"country", "Kenya"}};
  // The customer object is kept only with a name; for an unnamed buyer, the email and phone remain
  // in shipping_address.
  if (!name.empty()) order["customer"] = customer;
  if (!taxId.empty()) order["tax_id"] = taxId;
  if (std::string promoter = trimmed(textField(body, "promoter_code")); !promoter.empty())
    order["promoter_code"] = promoter;
  if (std::string locationId = textField(body, "location_id"); !locationId.empty()) {
    // Looked up among the seller's own locations. The name is copied onto the order next to the
    // id, so readers need no second lookup.
    auto location = core.store->get("locations", sellerId, locationId);
    if (!location) return Refusal{400, "The till's location no longer exists"};
    order["location_id"] = locationId;
    order["location_name"] = textField(*location, "name");
  }
  return order;
}

// Refuses on permission, body, phone and payout setup before pricing the cart, and stores the
// order only once all checks pass. The steps after pricing depend on their order: fee, payment,
// write, settle, answer.
void checkout(Core& core, const httplib::Request& req, httplib::Response& res,
              const Principal& who) {
  if (!who.can("manage_orders")) return sendError(res, 403, "You cannot take payments");
  auto body = readJsonBody(req, res);
  if (!body) return;
  // Anything other than "card", including a missing method, is treated as M-Pesa and so needs a
  // phone number.
  std::string method = textField(*body, "method") == "card" ? "card" : "mpesa";
  std::string phone;
  if (method == "mpesa") {
    phone = normalisePhone(textField(*body, "phone"));
    if (phone.empty()) return sendError(res, 400, "Enter the customer's M-Pesa phone number");
  }
  auto seller = core.store->get("sellers", who.sellerId, who.sellerId).value_or(json::object());
  if (method == "card" && !seller.value("split_payments", false))
    return sendError(res, 400, "Card payments unlock once payouts are set up");
  auto made = newSaleOrder(core, who.sellerId, *body, method);
  if (auto* refusal = std::get_if<Refusal>(&made))
    return sendError(res, refusal->status, refusal->error);
  json order = std::get<json>(made);
  // Must come before startPayment, which logs the total, and before the write, so that the stored
  // order carries the fee.
  applyTenderFee(order, seller, method);
  startPayment(core, who.sellerId, order, method, phone);
  // The payment fields from startPayment have to be stored before settling, because settle loads
  // the order from the store and gives up when it finds none.
  auto written = writeRecord(core, "orders", who.sellerId, order, false);
  if (!written.record) return sendError(res, 400, written.error);
  // An outcome due at once settles before the till hears back.
  settleIfDue(core, who.sellerId, textField(order, "_id"), false);
  sendJson(res, paymentAnswer(core, who.sellerId, textField(order, "_id")));
}

// Asking for the status is itself a poll: each request for an unsettled payment moves it one step
// towards its outcome. The answer is built after that step, so the poll that reaches the threshold
// already reports the result.
void paymentStatus(Core& core, const httplib::Request& req, httplib::Response& res,
                   const Principal& who) {
  std::string id = req.matches[1];
  if (!core.store->get("orders", who.sellerId, id)) return sendError(res, 404, "Order not found");
  settleIfDue(core, who.sellerId, id, true);
  sendJson(res, paymentAnswer(core, who.sellerId, id));
}

// Prompts again on the same order, so no second order appears and the total and fee from checkout
// stand. startPayment clears the old failure and replaces the earlier attempt with one using the
// outcome set now.
void retryStk(Core& core, const httplib::Request& req, httplib::Response& res,
              const Principal& who) {
  if (!who.can("manage_orders")) return sendError(res, 403, "You cannot take payments");
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string id = req.matches[1];
  auto order = core.store->get("orders", who.sellerId, id);
  if (!order) return sendError(res, 404, "Order not found");
  // Checked before startPayment, which would otherwise put a paid order back to pending.
  if (isPaid(*order)) return sendError(res, 409, "This order is already paid");
  json payment = order->value("payment", json::object());
  if (textField(payment, "method") != "mpesa")
    return sendError(res, 400, "Only M-Pesa payments can be prompted again");
  std::string phone = normalisePhone(textField(*body, "phone"));
  // With no usable number in the request, the one from the last prompt is used.
  if (phone.empty()) phone = textField(payment, "phone");
  if (phone.empty()) return sendError(res, 400, "Enter the customer's M-Pesa phone number");
  startPayment(core, who.sellerId, *order, "mpesa", phone);
  auto written = writeRecord(core, "orders", who.sellerId, *order, false);
  if (!written.record) return sendError(res, 400, written.error);
  settleIfDue(core, who.sellerId, id, false);
  sendJson(res, paymentAnswer(core, who.sellerId, id));
}

// Records a sale whose money is already taken, so the order is written as paid and delivered in
// one step, with no attempt in core.attempts and nothing to poll.
void sale(Core& core, const httplib::Request& req, httplib::Response& res, const Principal& who) {
  if (!who.can("manage_orders")) return sendError(res, 403, "You cannot record sales");
  auto body = readJsonBody(req, res);
  if (!body) return;
  std::string method = textField(*body, "payment_method");
  if (method.empty()) method = "cash";
  if (method != "cash" && method != "mpesa")
    return sendError(res, 400, "A counter sale is paid in cash or by M-Pesa");
  auto made = newSaleOrder(core, who.sellerId, *body, method);
  if (auto* refusal = std::get_if<Refusal>(&made))
    return sendError(res, refusal->status, refusal->error);
  json order = std::get<json>(made);
  // No tender fee applies at the counter, even for M-Pesa: a subtotal of 1490 less 90 is a total
  // of 1400.
  order["total"] = roundCents(order["subtotal"].get<double>() - order["discount"].get<double>());
  order["service_fee"] = 0;
  order["service_fee_rate"] = 0;
  order["client_uuid"] = newClientUuid();
  order["status"] = "delivered";
  order["fulfillment_status"] = "fulfilled";
  order["payment"] = {{"status", "paid"}, {"method", method}, {"paid_at", core.nowIso()}};
  auto written = writeRecord(core, "orders", who.sellerId, order, false);
  if (!written.record) return sendError(res, 400, written.error);
  // The answer is read from the stored record because the order built here has no order_number.
  const json& saved = *written.record;
  sendJson(res,
           {{"client_uuid", saved["client_uuid"]},
            {"order_id", saved["_id"]},
            {"order_number", saved["order_number"]},
            {"total", saved["total"]},
            {"order", saved}},
           201);
}

// Checks a code against a subtotal without making an order. Unlike the sale body, amounts here are
// in cents both ways, so the subtotal goes to checkVoucher without the factor of 100.
void validateVoucher(Core& core, const httplib::Request& req, httplib::Response& res,
                     const Principal& who) {
  auto body = readJsonBody(req, res);
  if (!body) return;
  // The fallback of -1 lets a missing or non-numeric subtotal fail the same test as a negative
  // one, while 0 is still passed on to the voucher check.
  double subtotal = numberOr(*body, "subtotal", -1);
  if (subtotal < 0) return sendError(res, 400, "subtotal (in cents) is required");
  auto check = checkVoucher(core, who.sellerId, textField(*body, "code"),
                            static_cast<std::int64_t>(std::llround(subtotal)));
  if (!check.ok) return sendError(res, check.status, check.error);
  sendJson(res, {{"valid", true},
                 {"code", check.voucher["code"]},
                 {"discount", check.discountCents},
                 {"voucher", check.voucher}});
}

} // namespace

void registerPosRoutes(httplib::Server& server, Core& core) {
  using namespace std::placeholders;
  // std::bind copies its arguments, so std::ref is needed to make the handlers share the one Core.
  // They keep that reference, so the Core must outlive the server's use of them.
  auto bound = [&core](auto fn) { return authed(core, std::bind(fn, std::ref(core), _1, _2, _3)); };
  // The id pattern is the part of the path that the handlers read as req.matches[1].
  const std::string order = std::string("/sellers/me/pos/orders/") + kIdPattern;
  server.Post(api("/sellers/me/pos/checkout"), bound(checkout));
  server.Get(api(order + "/payment-status"), bound(paymentStatus));
  server.Post(api(order + "/retry-stk"), bound(retryStk));
  server.Post(api("/sellers/me/pos/sale"), bound(sale));
  server.Post(api("/sellers/me/pos/voucher/validate"), bound(validateVoucher));
}

} // namespace vx::sandbox
