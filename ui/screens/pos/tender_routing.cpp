/*
 * Translates between the sheet's cart and the shapes a sale travels in. saleFields builds the part
 * shared by the M-Pesa, card and counter-sale bodies, which then add their own keys, while
 * offlineOrderInput fills the input for an offline order. Answers are read the other way into a
 * SaleResult, an amount or a link, and an unusable amount or link comes back empty. The functions
 * keep no state between calls and send nothing themselves.
 */
#include "ui/screens/pos/tender_routing.h"

#include "ui/core/sync/offline_writers.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <cmath>

namespace vx::pos {

using nlohmann::json;

// A voucher goes out as its code with value 0; one with no code falls through to the amount branch
// and sends its value.
json discountPayload(const CartDiscount& d) {
  json out = json::object();
  if (d.mode == CartDiscount::Mode::Voucher && !d.code.empty()) {
    out["discount_type"] = "voucher";
    out["discount_value"] = 0;
    out["coupon_code"] = d.code;
  } else if (d.mode == CartDiscount::Mode::Percent) {
    out["discount_type"] = "percentage";
    // isfinite comes first because clamp lets NaN through: 120 becomes 100, NaN becomes 0.
    out["discount_value"] = std::clamp(std::isfinite(d.value) ? d.value : 0.0, 0.0, 100.0);
  } else {
    out["discount_type"] = "amount";
    out["discount_value"] = std::max(0.0, std::isfinite(d.value) ? d.value : 0.0);
  }
  return out;
}

// Lines carry ids and quantity but no title or price, unlike those of offlineOrderInput.
// alwaysTaxId sends tax_id even when empty, which counterSaleBody asks for; the M-Pesa and card
// bodies leave an empty one out.
json saleFields(const TenderRequest& request, const SaleExtras& extras, bool alwaysTaxId) {
  const Cart& cart = request.cart;
  json items = json::array();
  for (const CartLine& line : cart.lines) {
    json item = json::object();
    item["product_id"] = line.product_id;
    if (line.variant_id) item["variant_id"] = *line.variant_id;
    item["variant_name"] = line.variant_name.value_or("");
    item["image"] = line.image.value_or("");
    item["quantity"] = line.quantity;
    items.push_back(std::move(item));
  }
  json body = json::object();
  body["items"] = std::move(items);
  if (cart.customer) {
    json customer = json::object();
    customer["name"] = cart.customer->name;
    customer["email"] = cart.customer->email.value_or("");
    customer["phone"] = cart.customer->phone.value_or("");
    body["customer"] = std::move(customer);
  }
  body["discount"] = cart.totals().discount;
  // Adds the discount's type, value and any voucher code beside the resolved amount already in
  // discount.
  body.update(discountPayload(cart.discount));
  body["notes"] = cart.note;
  if (!extras.taxId.empty() || alwaysTaxId) body["tax_id"] = extras.taxId;
  if (request.till) body["location_id"] = request.till->id;
  if (!extras.promoterCode.empty()) body["promoter_code"] = extras.promoterCode;
  return body;
}

json mpesaCheckoutBody(const TenderRequest& request, const SaleExtras& extras,
                       const std::string& phone) {
  json body = saleFields(request, extras);
  body["phone"] = phone;
  return body;
}

json cardCheckoutBody(const TenderRequest& request, const SaleExtras& extras) {
  json body = saleFields(request, extras);
  body["method"] = "card";
  return body;
}

json counterSaleBody(const TenderRequest& request, const SaleExtras& extras,
                     const std::string& method) {
  json body = saleFields(request, extras, true);
  body["payment_method"] = method;
  return body;
}

sync::OfflineOrderInput offlineOrderInput(const TenderRequest& request, const std::string& method) {
  const Cart& cart = request.cart;
  sync::OfflineOrderInput in;
  in.sellerId = request.sellerId;
  for (const CartLine& line : cart.lines) {
    sync::OfflineOrderItem item(line.title, line.price, line.quantity);
    item.productId = line.product_id;
    item.variantId = line.variant_id;
    item.variantName = line.variant_name;
    item.image = line.image;
    in.items.push_back(std::move(item));
  }
  if (cart.customer) {
    sync::OfflineCustomer customer;
    customer.name = cart.customer->name;
    customer.email = cart.customer->email.value_or("");
    customer.phone = cart.customer->phone.value_or("");
    in.customer = std::move(customer);
  }
  const double discount = cart.totals().discount;
  in.discountAmount = discount;
  // Vouchers land in the amount branch too, recorded as the money they took off and without their
  // code.
  if (cart.discount.mode == CartDiscount::Mode::Percent) {
    in.discountType = "percentage";
    in.discountValue = std::clamp(cart.discount.value, 0.0, 100.0);
  } else {
    in.discountType = "amount";
    in.discountValue = discount;
  }
  in.serviceFeeAmount = 0;
  in.serviceFeeRate = 0;
  in.paymentMethod = method;
  if (std::string currency = displayTextOf(request.seller, "currency"); !currency.empty())
    in.currency = currency;
  in.notes = cart.note;
  if (request.till) {
    in.locationId = request.till->id;
    in.locationName = request.till->name;
  }
  return in;
}

// offlineOrderInput sets neither a tax id nor a promoter code, so a sale with either would lose it
// on that path.
bool needsBackendSale(const SaleExtras& extras) {
  return !extras.taxId.empty() || !extras.promoterCode.empty();
}

// Empty lets the caller use its own figure, as sendPrompt() does. A number sent as text, such as
// "1500", counts as missing.
std::optional<double> answerAmount(const json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("amount");
  if (it == answer.end() || !it->is_number()) return std::nullopt;
  const double amount = it->get<double>();
  if (!std::isfinite(amount)) return std::nullopt;
  return amount;
}

SaleResult saleResultFromCounterSale(const json& answer) {
  SaleResult r;
  r.clientUuid = displayTextOf(answer, "client_uuid");
  r.orderId = displayTextOf(answer, "order_id");
  r.orderNumber = displayTextOf(answer, "order_number");
  if (!r.clientUuid.empty()) r.receiptUrl = sync::receiptRedirectUrl(r.clientUuid);
  // Without a numeric total, r.total keeps its default of 0.
  if (auto it = answer.find("total"); it != answer.end() && it->is_number())
    r.total = it->get<double>();
  return r;
}

SaleResult saleResultFromOffline(const sync::OfflineOrderResult& recorded) {
  SaleResult r;
  r.clientUuid = recorded.clientUuid;
  r.orderId = recorded.orderId;
  r.orderNumber = recorded.orderNumber;
  r.receiptUrl = recorded.receiptUrl;
  r.total = recorded.total;
  return r;
}

std::string httpsLink(const json& answer, const char* key) {
  const std::string url = trimmed(displayTextOf(answer, key));
  // Case doesn't matter in the scheme, and at least one character must follow it.
  if (lowered(url.substr(0, 8)) != "https://" || url.size() <= 8) return {};
  // Turns away links with spaces or control characters inside. Where char is signed, the cast
  // keeps UTF-8 bytes of 0x80 and up from reading as negative and being rejected too.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20) return {};
  return url;
}

// Gives equal text for carts with the same lines in the same order, the same discount and the same
// customer; titles and the note don't count. JSON quoting keeps neighbouring fields from running
// together, and null tells no customer from one with empty fields.
std::string cartFingerprint(const Cart& cart) {
  json lines = json::array();
  for (const CartLine& line : cart.lines)
    lines.push_back(
        json::array({line.product_id, line.variant_id.value_or(""), line.quantity, line.price}));
  json customer = nullptr;
  if (cart.customer)
    customer = json::array({cart.customer->_id.value_or(""), cart.customer->name,
                            cart.customer->email.value_or(""), cart.customer->phone.value_or("")});
  const CartDiscount& d = cart.discount;
  json discount =
      json::array({static_cast<int>(d.mode), d.value, d.code, d.amount, cart.totals().discount});
  return json::array({lines, discount, customer}).dump();
}

} // namespace vx::pos
