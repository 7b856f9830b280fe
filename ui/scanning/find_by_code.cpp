/*
 * Finds the product or variant that a code belongs to by comparing normalized text in JSON rows.
 * Variants are searched first, through all products, and the products' own codes only after that.
 * Rows and fields of an unexpected shape are passed over and raise no error.
 */
#include "ui/scanning/find_by_code.h"

#include "ui/runtime/record_text.h"

#include <cctype>

namespace vx::scanning {

using nlohmann::json;

std::string codeOf(const json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return normalizeCode(it->get_ref<const std::string&>());
  if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
  return {};
}

namespace {

// Only an explicit false shuts a variant out; a missing or non-boolean flag counts as active.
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
  return lowered(trimmed(code));
}

std::optional<CodeMatch> findByCode(std::span<const json> products, std::string_view code) {
  const std::string wanted = normalizeCode(code);
  // `codeOf` gives an empty text for a missing field, so an empty code would otherwise match the
  // first record without one.
  if (wanted.empty()) return std::nullopt;
  for (const json& product : products) {
    // Here an earlier product's variant SKU beats a later product's variant barcode. The loops
    // below are nested the other way round, so there any product's barcode beats every SKU.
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
