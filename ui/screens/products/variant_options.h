#pragma once

// Product options and the variant rows made from them, as the product forms edit them.
// Cart-independent: the point of sale and the order screens may use variantName,
// optionsFromVariants and isBackendVariantId to read a product's variants the same way.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vx::products {

inline constexpr std::size_t kMaxOptions = 3;

struct ProductOption {
  std::string name;
  std::vector<std::string> values;
  bool operator==(const ProductOption&) const = default;
};

using OptionValues = std::vector<std::pair<std::string, std::string>>; // option name -> value

// One variant as the form edits it: numbers stay text until saved.
struct VariantRow {
  std::string key; // the backend's `_id`, or one made on this device
  std::string name;
  OptionValues options;
  std::string price, compareAt, sku, barcode, stock, weight;
  nlohmann::json image; // the backend's image record, kept as it came
  bool operator==(const VariantRow&) const = default;
};

// "S / Red": the values in option order.
std::string variantName(const OptionValues& options);

// A backend record id: 24 lower-case hex digits other than all zeros (which stands for "none").
bool isBackendVariantId(std::string_view id);

// The options a product's variants imply: option names in first-seen order, each with its
// values in first-seen order.
std::vector<ProductOption> optionsFromVariants(const nlohmann::json& variants);
// The rows of a product's variants: keyed by `_id`, or "variant-<index>-<7 random base-36>"
// when it has none or the all-zero one; named by `name`, else by the option values.
std::vector<VariantRow> rowsFromVariants(const nlohmann::json& variants, std::mt19937& rng);

// The rows for a set of options: the cartesian product of the values in option and value order.
// A combination whose name was a row before keeps that row (its key, prices, codes, stock and
// weight); a new one gets the product's price, stock "0" and a key from makeKey. While any
// option has no values there are no rows.
std::vector<VariantRow> regenerateVariants(const std::vector<ProductOption>& options,
                                           const std::vector<VariantRow>& previous,
                                           const std::string& productPrice,
                                           const std::function<std::string()>& makeKey);

// Why a new option name cannot be added, or nothing: it must be non-empty, differ (ignoring
// case) from the existing ones, and there may be at most three options.
std::optional<std::string> optionNameProblem(const std::vector<ProductOption>& options,
                                             const std::string& name);

// A key for a new row: the time in milliseconds, "-", five random base-36 characters.
std::string newVariantKey(std::int64_t nowMs, std::mt19937& rng);
std::string randomBase36(std::size_t length, std::mt19937& rng);

// "1 variant", "6 variants".
std::string variantCountText(std::size_t n);

} // namespace vx::products
