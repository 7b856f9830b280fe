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
  std::string status = lowered(displayTextOf(product, "status"));
  if (status.empty()) status = "active";
  return status != "draft" && status != "archived" && status != "suspended";
}

std::optional<std::string> productImage(const json& product) {
  if (!product.is_object()) return std::nullopt;
  if (auto t = product.find("thumbnail"); t != product.end() && t->is_object()) {
    std::string url = displayTextOf(*t, "url");
    if (!url.empty()) return url;
  }
  if (auto images = product.find("images");
      images != product.end() && images->is_array() && !images->empty()) {
    const json& first = images->front();
    std::string url = first.is_string() ? first.get<std::string>() : displayTextOf(first, "url");
    if (!url.empty()) return url;
  }
  return std::nullopt;
}

std::vector<json> activeVariants(const json& product) {
  std::vector<json> out;
  if (!product.is_object()) return out;
  auto it = product.find("variants");
  if (it == product.end() || !it->is_array()) return out;
  for (const auto& v : *it) {
    if (!v.is_object()) continue;
    auto active = v.find("is_active");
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
  return s && *s <= 0;
}

double priceOf(const json& product, const json* variant) {
  if (variant) {
    if (auto p = numberOf(*variant, "price")) return *p;
  }
  return numberOf(product, "price").value_or(0);
}

CartLine lineFor(const json& product, const json* variant, int quantity) {
  CartLine line;
  line.product_id = displayTextOf(product, "_id");
  line.title = displayTextOf(product, "title");
  if (variant) {
    std::string id = displayTextOf(*variant, "_id");
    if (!id.empty()) line.variant_id = id;
    std::string name = displayTextOf(*variant, "name");
    if (!name.empty()) line.variant_name = name;
    if (auto img = variant->find("image"); img != variant->end() && img->is_object()) {
      std::string url = displayTextOf(*img, "url");
      if (!url.empty()) line.image = url;
    }
  }
  if (!line.image) line.image = productImage(product);
  line.price = priceOf(product, variant);
  line.quantity = quantity;
  line.key = lineKey(line.product_id, line.variant_id);
  return line;
}

std::string customerDisplayName(const json& c) {
  std::string first = trimmed(displayTextOf(c, "first_name"));
  std::string last = trimmed(displayTextOf(c, "last_name"));
  std::string joined = first;
  if (!last.empty()) joined += (joined.empty() ? "" : " ") + last;
  if (!joined.empty()) return joined;
  for (const char* key : {"name", "email", "phone"}) {
    std::string v = trimmed(displayTextOf(c, key));
    if (!v.empty()) return v;
  }
  return "Unnamed";
}

SaleCustomer saleCustomerOf(const json& c) {
  SaleCustomer s;
  std::string id = displayTextOf(c, "_id");
  if (!id.empty()) s._id = id;
  s.name = customerDisplayName(c);
  auto opt = [&](const char* key) -> std::optional<std::string> {
    std::string v = displayTextOf(c, key);
    if (v.empty()) return std::nullopt;
    return v;
  };
  s.email = opt("email");
  s.phone = opt("phone");
  s.kra_pin = opt("kra_pin");
  return s;
}

std::string normalizeKraPin(std::string_view pin) {
  std::string out = trimmed(pin);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isValidKraPin(std::string_view pin) {
  if (pin.size() != 11) return false;
  if (pin[0] != 'A' && pin[0] != 'P') return false;
  for (std::size_t i = 1; i <= 9; ++i)
    if (pin[i] < '0' || pin[i] > '9') return false;
  return pin[10] >= 'A' && pin[10] <= 'Z';
}

} // namespace vx::pos
