/*
 * Turns loosely typed product and customer rows into the values the cart works with. The JSON
 * forms of lineFor and saleCustomerOf decode the row and pass it to the record forms, so both give
 * the same result, while priceOf reads JSON directly. Absent data falls back to a default or to an
 * empty optional instead of failing. A KRA PIN has to be normalized before it is validated.
 */
#include "ui/screens/pos/catalogue.h"

#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::pos {

using nlohmann::json;

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool sellable(const json& product) {
  // Only the three listed states block a sale, so an unknown status is sellable.
  std::string status = lowered(displayTextOf(product, "status"));
  if (status.empty()) status = "active";
  return status != "draft" && status != "archived" && status != "suspended";
}

std::optional<std::string> productImage(const json& product) {
  std::string url = records::productImageUrl(product);
  if (url.empty()) return std::nullopt;
  return url;
}

std::vector<json> activeVariants(const json& product) {
  std::vector<json> out;
  if (!product.is_object()) return out;
  auto it = product.find("variants");
  if (it == product.end() || !it->is_array()) return out;
  for (const auto& v : *it) {
    if (!v.is_object()) continue;
    auto active = v.find("is_active");
    // Only a boolean false drops the variant; a missing entry or one of another type keeps it.
    if (active != v.end() && active->is_boolean() && !active->get<bool>()) continue;
    out.push_back(v);
  }
  return out;
}

std::optional<double> stockOf(const json& row) {
  return numberOf(row, "stock");
}

bool isOutOfStock(const json& row) {
  auto s = stockOf(row);
  // A row without a stock number is not out of stock.
  return s && *s <= 0;
}

double priceOf(const records::Product& product, const records::ProductVariant* variant) {
  // Tests whether a price is present, not its value, so a variant priced at 0 stays at 0 and
  // doesn't take the product's price.
  if (variant && variant->price) return *variant->price;
  return product.price.value_or(0);
}

double priceOf(const json& product, const json* variant) {
  if (variant) {
    if (auto p = numberOf(*variant, "price")) return *p;
  }
  return numberOf(product, "price").value_or(0);
}

CartLine lineFor(const records::Product& product, const records::ProductVariant* variant,
                 int quantity) {
  CartLine line;
  line.product_id = product.id;
  line.title = product.title;
  if (variant) {
    if (!variant->id.empty()) line.variant_id = variant->id;
    if (!variant->name.empty()) line.variant_name = variant->name;
    if (!variant->imageUrl.empty()) line.image = variant->imageUrl;
  }
  if (!line.image && !product.imageUrl().empty()) line.image = product.imageUrl();
  line.price = priceOf(product, variant);
  line.quantity = quantity;
  // The key is made from the two ids, so both must be set before this.
  line.key = lineKey(line.product_id, line.variant_id);
  return line;
}

CartLine lineFor(const json& product, const json* variant, int quantity) {
  std::optional<records::ProductVariant> v;
  if (variant) v = records::ProductVariant::decode(*variant);
  // `v` owns the decoded variant, and the pointer to it is used only during this call.
  return lineFor(records::Product::decode(product), v ? &*v : nullptr, quantity);
}

std::string customerDisplayName(const json& c) {
  return records::Customer::decode(c).displayName();
}

SaleCustomer saleCustomerOf(const records::Customer& c) {
  SaleCustomer s;
  if (!c.id.empty()) s._id = c.id;
  s.name = c.displayName();
  auto opt = [](const std::string& v) -> std::optional<std::string> {
    if (v.empty()) return std::nullopt;
    return v;
  };
  s.email = opt(c.email);
  s.phone = opt(c.phone);
  s.kra_pin = opt(c.kraPin);
  return s;
}

SaleCustomer saleCustomerOf(const json& c) {
  return saleCustomerOf(records::Customer::decode(c));
}

std::string normalizeKraPin(std::string_view pin) {
  std::string out = trimmed(pin);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isValidKraPin(std::string_view pin) {
  // The length check comes first because the fixed indexes below rely on it.
  if (pin.size() != 11) return false;
  if (pin[0] != 'A' && pin[0] != 'P') return false;
  for (std::size_t i = 1; i <= 9; ++i)
    if (pin[i] < '0' || pin[i] > '9') return false;
  return pin[10] >= 'A' && pin[10] <= 'Z';
}

} // namespace vx::pos
