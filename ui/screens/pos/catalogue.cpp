#include "ui/screens/pos/catalogue.h"

#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::pos {

using nlohmann::json;

std::string fieldText(const json& row, std::string_view key) {
  return displayTextOf(row, key);
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmedText(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return std::string(text);
}

bool sellable(const json& product) {
  std::string status = lowerAscii(fieldText(product, "status"));
  if (status.empty()) status = "active";
  return status != "draft" && status != "archived" && status != "suspended";
}

std::optional<std::string> productImage(const json& product) {
  if (!product.is_object()) return std::nullopt;
  if (auto t = product.find("thumbnail"); t != product.end() && t->is_object()) {
    std::string url = fieldText(*t, "url");
    if (!url.empty()) return url;
  }
  if (auto images = product.find("images");
      images != product.end() && images->is_array() && !images->empty()) {
    const json& first = images->front();
    std::string url = first.is_string() ? first.get<std::string>() : fieldText(first, "url");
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
  if (!row.is_object()) return std::nullopt;
  auto it = row.find("stock");
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

bool isOutOfStock(const json& row) {
  auto s = stockOf(row);
  return s && *s <= 0;
}

namespace {
std::optional<double> numberField(const json& row, const char* key) {
  if (!row.is_object()) return std::nullopt;
  auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}
} // namespace

double priceOf(const json& product, const json* variant) {
  if (variant) {
    if (auto p = numberField(*variant, "price")) return *p;
  }
  return numberField(product, "price").value_or(0);
}

CartLine lineFor(const json& product, const json* variant, int quantity) {
  CartLine line;
  line.product_id = fieldText(product, "_id");
  line.title = fieldText(product, "title");
  if (variant) {
    std::string id = fieldText(*variant, "_id");
    if (!id.empty()) line.variant_id = id;
    std::string name = fieldText(*variant, "name");
    if (!name.empty()) line.variant_name = name;
    if (auto img = variant->find("image"); img != variant->end() && img->is_object()) {
      std::string url = fieldText(*img, "url");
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
  std::string first = trimmedText(fieldText(c, "first_name"));
  std::string last = trimmedText(fieldText(c, "last_name"));
  std::string joined = first;
  if (!last.empty()) joined += (joined.empty() ? "" : " ") + last;
  if (!joined.empty()) return joined;
  for (const char* key : {"name", "email", "phone"}) {
    std::string v = trimmedText(fieldText(c, key));
    if (!v.empty()) return v;
  }
  return "Unnamed";
}

SaleCustomer saleCustomerOf(const json& c) {
  SaleCustomer s;
  std::string id = fieldText(c, "_id");
  if (!id.empty()) s._id = id;
  s.name = customerDisplayName(c);
  auto opt = [&](const char* key) -> std::optional<std::string> {
    std::string v = fieldText(c, key);
    if (v.empty()) return std::nullopt;
    return v;
  };
  s.email = opt("email");
  s.phone = opt("phone");
  s.kra_pin = opt("kra_pin");
  return s;
}

std::string normalizeKraPin(std::string_view pin) {
  std::string out = trimmedText(pin);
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
