#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::pos {

struct VariantAxis {
  std::string name;                // "Size", or "Option 1" for axes read from names
  std::vector<std::string> values; // distinct, in order of first appearance

  bool operator==(const VariantAxis&) const = default;
};

// Variants laid out on axes (Size × Colour): every variant has one value on every axis.
struct VariantMatrix {
  std::vector<VariantAxis> axes;
  std::vector<std::vector<std::string>> valuesOf; // per variant, in axis order

  bool operator==(const VariantMatrix&) const = default;
};

// None for fewer than two variants. From the `options` when every variant has the same two or
// more keys (axes in key order, or in the order the first variant's name lists their values);
// else from names split at "/" into the same number (two or more) of parts; else none. Any
// empty value makes it none. Records keep their keys sorted, so "key order" is alphabetical
// unless the first name gives the order.
std::optional<VariantMatrix> variantMatrix(const std::vector<nlohmann::json>& variants);

// Choosing `value` on `axis`: among the variants that carry it, one in stock beats one out of
// stock, then the one that agrees with more of the other `chosen` values, then the first.
std::optional<std::size_t> bestVariantFor(const VariantMatrix& matrix,
                                          const std::vector<nlohmann::json>& variants,
                                          std::size_t axis, const std::string& value,
                                          const std::vector<std::string>& chosen);

// The variant whose values are exactly `values`.
std::optional<std::size_t> variantWithValues(const VariantMatrix& matrix,
                                             const std::vector<std::string>& values);

// Every variant carrying `value` on `axis` is out of stock.
bool valueOutOfStock(const VariantMatrix& matrix, const std::vector<nlohmann::json>& variants,
                     std::size_t axis, const std::string& value);

} // namespace vx::pos
