#include "ui/scanning/find_by_code.h"

#include <cctype>

namespace vx::scanning {

using nlohmann::json;

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A record's code as text: the backend may send a barcode as a number.
std::string codeOf(const json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return normalizeCode(it->get_ref<const std::string&>());
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  return {};
}

bool isActive(const json& variant) {
  auto it = variant.find("is_active");
  return it == variant.end() || !it->is_boolean() || it->get<bool>();
}

const json* variantsOf(const json& product) {
  if (!product.is_object()) return nullptr;
  auto it = product.find("variants");
  return it != product.end() && it->is_array() ? &*it : nullptr;
}

const json* matchingVariant(const json& product, const std::string& code, const char* key) {
  const json* variants = variantsOf(product);
  if (!variants) return nullptr;
  for (const json& v : *variants) {
    if (v.is_object() && isActive(v) && codeOf(v, key) == code) return &v;
  }
  return nullptr;
}

} // namespace

std::string normalizeCode(std::string_view code) {
  std::size_t begin = 0, end = code.size();
  while (begin < end && isSpace(code[begin]))
    ++begin;
  while (end > begin && isSpace(code[end - 1]))
    --end;
  std::string out(code.substr(begin, end - begin));
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<CodeMatch> findByCode(std::span<const json> products, std::string_view code) {
  const std::string wanted = normalizeCode(code);
  if (wanted.empty()) return std::nullopt;
  for (const json& product : products) {
    for (const char* key : {"barcode", "sku"}) {
      if (const json* v = matchingVariant(product, wanted, key)) return CodeMatch{product, *v};
    }
  }
  for (const char* key : {"barcode", "sku"}) {
    for (const json& product : products) {
      if (codeOf(product, key) == wanted) return CodeMatch{product, std::nullopt};
    }
  }
  return std::nullopt;
}

} // namespace vx::scanning
