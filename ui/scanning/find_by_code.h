#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx::scanning {

// A code matched to the catalogue: the product row and, when a variant's code matched, that
// variant (copies of the rows, so the match outlives a later change of the table).
struct CodeMatch {
  nlohmann::json product;
  std::optional<nlohmann::json> variant;
};

// How codes are compared: trimmed of surrounding white space and lower-cased (ASCII).
std::string normalizeCode(std::string_view code);
// A record's code field (`barcode`, `sku`) as compared: normalized text; a whole number (the
// backend may send a barcode as one) as its digits; anything else empty.
std::string codeOf(const nlohmann::json& record, const char* key);

// The first match of `code` among product rows (the synced `products` table). Every active
// variant of every product is tried before any product-level code: in list order, a product's
// variant barcodes, then its variant SKUs; only when no variant anywhere matched, the first
// product whose barcode matches, then the first whose SKU matches. Inactive variants
// (`is_active` false) never match. An empty code matches nothing.
std::optional<CodeMatch> findByCode(std::span<const nlohmann::json> products,
                                    std::string_view code);

} // namespace vx::scanning
