/*
 * Turns a product's variant records into the options and rows a form edits, and rebuilds the rows
 * when the options change. Both readers, optionsFromVariants and rowsFromVariants, take their
 * values through optionValuesOf, so they agree on option order. regenerateVariants then finds
 * earlier rows again by the name that variantName builds, which makes that name the link between
 * old and new rows. Nothing is kept between calls: random characters come from the caller's
 * generator.
 */
#include "ui/screens/products/variant_options.h"

#include "ui/runtime/record_text.h"
#include "ui/screens/products/product_numbers.h"
#include "ui/screens/products/product_text.h"

#include <algorithm>
#include <cctype>

namespace vx::products {

using nlohmann::json;

namespace {

// A count or weight as the form shows it: 3, not the 3.0 a record may carry.
std::string numberField(const json& v, const char* key) {
  // Text passes through unchanged; a missing key or a value of another type gives "".
  auto it = v.find(key);
  if (it == v.end() || !it->is_number())
    return it != v.end() && it->is_string() ? it->get<std::string>() : "";
  return numberText(it->get<double>());
}

// Always gives at least one part: "" gives one empty part, and "S / Black" is cut at 1 and resumes
// at 4, giving "S" and "Black".
std::vector<std::string> nameParts(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = name.find(" / ", start);
    parts.push_back(name.substr(start, at == std::string::npos ? at : at - start));
    if (at == std::string::npos) return parts;
    start = at + 3;
  }
}

// The option values of a variant in option order. A parsed JSON object keeps its keys sorted,
// not in the order the backend wrote them, so the order is read back from the variant's name
// ("S / Black" puts Size before Colour) when the name holds exactly those values.
OptionValues optionValuesOf(const json& variant) {
  OptionValues out;
  auto it = variant.find("options");
  if (it == variant.end() || !it->is_object()) return out;
  for (const auto& [name, value] : it->items()) {
    std::string v = displayText(value);
    if (!name.empty() && !v.empty()) out.emplace_back(name, v);
  }
  // With Colour "Black" and Size "S", key order is Colour, Size; the name "S / Black" turns it
  // into Size, Colour.
  std::vector<std::string> parts = nameParts(displayText(variant.value("name", json())));
  // A differing count, as when a value itself contains " / ", means the name cannot be matched
  // part by part, so key order stands. Fewer than two values have no order to restore.
  if (parts.size() != out.size() || out.size() < 2) return out;
  OptionValues ordered;
  // Each value is used up once, so "M / M" takes two different options rather than the same one
  // twice.
  std::vector<bool> used(out.size(), false);
  for (const auto& part : parts) {
    bool found = false;
    for (std::size_t i = 0; i < out.size() && !found; ++i) {
      if (!used[i] && out[i].second == part) {
        used[i] = true;
        ordered.push_back(out[i]);
        found = true;
      }
    }
    // One unmatched part discards the partial order, so no option is dropped from the result.
    if (!found) return out;
  }
  return ordered;
}

} // namespace

std::string variantName(const OptionValues& options) {
  std::string name;
  for (const auto& [option, value] : options)
    name += (name.empty() ? "" : " / ") + value;
  return name;
}

bool isBackendVariantId(std::string_view id) {
  if (id.size() != 24 || id == std::string(24, '0')) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<ProductOption> optionsFromVariants(const json& variants) {
  std::vector<ProductOption> options;
  if (!variants.is_array()) return options;
  for (const auto& variant : variants) {
    if (!variant.is_object()) continue;
    for (const auto& [name, value] : optionValuesOf(variant)) {
      auto option = std::find_if(options.begin(), options.end(),
                                 [&](const ProductOption& o) { return o.name == name; });
      // Inserting may move the vector's storage, so the iterator is taken anew from insert before
      // it is used below.
      if (option == options.end()) option = options.insert(options.end(), ProductOption{name, {}});
      if (std::find(option->values.begin(), option->values.end(), value) == option->values.end())
        option->values.push_back(value);
    }
  }
  return options;
}

std::vector<VariantRow> rowsFromVariants(const json& variants, std::mt19937& rng) {
  std::vector<VariantRow> rows;
  if (!variants.is_array()) return rows;
  std::size_t index = 0;
  for (const auto& v : variants) {
    if (!v.is_object()) {
      // Skipped entries still count, so the index in a made-up key is the position in the input
      // array.
      ++index;
      continue;
    }
    VariantRow row;
    std::string id = displayText(v.value("_id", json()));
    row.key = isBackendVariantId(id)
                  ? id
                  : "variant-" + std::to_string(index) + "-" + randomBase36(7, rng);
    row.options = optionValuesOf(v);
    row.name = displayText(v.value("name", json()));
    if (row.name.empty()) row.name = variantName(row.options);
    row.price = priceFieldText(v.value("price", json()));
    row.compareAt = priceFieldText(v.value("compare_at", json()));
    row.sku = displayText(v.value("sku", json()));
    row.barcode = displayText(v.value("barcode", json()));
    row.stock = numberField(v, "stock");
    // A blank stock is shown as "0", while a weight of "0" is shown as blank.
    if (row.stock.empty()) row.stock = "0";
    row.weight = numberField(v, "weight");
    if (row.weight == "0") row.weight.clear();
    // The check is required: reading a missing key from a const JSON object is undefined.
    if (v.contains("image")) row.image = v["image"];
    rows.push_back(std::move(row));
    ++index;
  }
  return rows;
}

std::vector<VariantRow> regenerateVariants(const std::vector<ProductOption>& options,
                                           const std::vector<VariantRow>& previous,
                                           const std::string& productPrice,
                                           const std::function<std::string()>& makeKey) {
  std::vector<VariantRow> rows;
  // Without this, the empty starting combination below would come out as one nameless row.
  if (options.empty()) return rows;
  for (const auto& option : options) {
    if (option.values.empty()) return rows;
  }
  // Starts with one empty combination for the first option to extend. Sizes S, M and colours
  // Black, Red grow it from 1 to 2 to 4, the last option changing fastest: S / Black, S / Red, M /
  // Black, M / Red.
  std::vector<OptionValues> combinations{{}};
  for (const auto& option : options) {
    std::vector<OptionValues> next;
    for (const auto& partial : combinations) {
      for (const auto& value : option.values) {
        OptionValues c = partial;
        c.emplace_back(option.name, value);
        next.push_back(std::move(c));
      }
    }
    combinations = std::move(next);
  }
  for (auto& combination : combinations) {
    std::string name = variantName(combination);
    // The whole name must match, so adding a Colour option to a row "S" looks for "S / Black" and
    // starts a new row.
    auto kept = std::find_if(previous.begin(), previous.end(),
                             [&](const VariantRow& r) { return r.name == name; });
    VariantRow row;
    if (kept != previous.end()) {
      row = *kept;
    } else {
      row.key = makeKey();
      row.price = productPrice;
      row.stock = "0";
    }
    row.name = std::move(name);
    // Kept rows take the new options too: names hold only values, so a renamed option still
    // matches its old row.
    row.options = std::move(combination);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<std::string> optionNameProblem(const std::vector<ProductOption>& options,
                                             const std::string& name) {
  // Checked first, so at the limit even a blank name gets this answer.
  if (options.size() >= kMaxOptions) return "You can add up to 3 options";
  std::string wanted = lowered(trimmed(name));
  if (wanted.empty()) return "Enter an option name";
  for (const auto& o : options) {
    if (lowered(o.name) == wanted) return "An option with this name already exists";
  }
  return std::nullopt;
}

std::string randomBase36(std::size_t length, std::mt19937& rng) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Both bounds are inclusive: 35 is "z", and the terminator after it is never picked.
  std::uniform_int_distribution<int> digit(0, 35);
  std::string out;
  for (std::size_t i = 0; i < length; ++i)
    out += kDigits[digit(rng)];
  return out;
}

// Keys made in the same millisecond differ only by the random part, one of 36^5 = 60,466,176, so a
// clash is unlikely but not ruled out.
std::string newVariantKey(std::int64_t nowMs, std::mt19937& rng) {
  return std::to_string(nowMs) + "-" + randomBase36(5, rng);
}

std::string variantCountText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " variant" : " variants");
}

} // namespace vx::products
