/*
 * Lays variant records out on axes and answers lookups on the result. variantMatrix chooses
 * between two readers, one for the options and one for names split at "/", and both end in finish,
 * which gathers the distinct values of each axis. Row i of valuesOf belongs to variants[i], so the
 * lookups that take both need the same list, in the same order, that the matrix was built from.
 */
#include "ui/screens/pos/variant_matrix.h"

#include "ui/runtime/record_text.h"
#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace vx::pos {

using nlohmann::json;

namespace {

std::vector<std::string> nameParts(const json& variant) {
  std::vector<std::string> parts;
  const std::string name = displayTextOf(variant, "name");
  std::size_t start = 0;
  // Runs one step past the end so that the last part is closed too: "S / Black" gives "S" and
  // "Black", "Red / " gives "Red" and an empty part, and an empty name gives one empty part.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      parts.push_back(trimmed(std::string_view(name).substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<std::string> optionKeys(const json& variant) {
  std::vector<std::string> keys;
  auto it = variant.find("options");
  // No keys means fewer than two, which sends variantMatrix to the names.
  if (it == variant.end() || !it->is_object()) return keys;
  for (const auto& [k, v] : it->items())
    keys.push_back(k);
  return keys;
}

std::string optionText(const json& variant, const std::string& key) {
  // Needs a record that has `options`: operator[] on a const json must not be given a missing key.
  // fromOptions compares the keys of every variant before it calls this.
  const json& options = variant["options"];
  auto it = options.find(key);
  if (it == options.end()) return {};
  if (it->is_string()) return trimmed(it->get<std::string>());
  return displayText(*it);
}

std::string capitalised(std::string text) {
  // toupper is undefined for negative values, so the char goes through unsigned char first.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// No row may be longer than axisNames, since a value's position picks its axis. The rows {Red, L},
// {Red, M}, {Blue, L} give the axes {Red, Blue} and {L, M}.
std::optional<VariantMatrix> finish(std::vector<std::string> axisNames,
                                    std::vector<std::vector<std::string>> valuesOf) {
  VariantMatrix m;
  for (auto& name : axisNames)
    m.axes.push_back({std::move(name), {}});
  for (const auto& values : valuesOf) {
    for (std::size_t a = 0; a < values.size(); ++a) {
      if (values[a].empty()) return std::nullopt;
      auto& seen = m.axes[a].values;
      if (std::find(seen.begin(), seen.end(), values[a]) == seen.end()) seen.push_back(values[a]);
    }
  }
  m.valuesOf = std::move(valuesOf);
  return m;
}

std::optional<VariantMatrix> fromOptions(const std::vector<json>& variants) {
  std::vector<std::string> keys = optionKeys(variants.front());
  if (keys.size() < 2) return std::nullopt;
  for (const auto& v : variants) {
    if (optionKeys(v) != keys) return std::nullopt; // sorted by the record: same set, same order
  }
  // The first variant's name may list the values in the order the merchant thinks of them.
  std::vector<std::string> order = keys;
  std::vector<std::string> parts = nameParts(variants.front());
  // With the keys Colour and Size and the name "S / Black", "S" finds Size and "Black" finds
  // Colour, so the order becomes Size, Colour.
  if (parts.size() == keys.size()) {
    std::vector<std::string> byName;
    std::set<std::string> used;
    for (const auto& part : parts) {
      auto hit = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) {
        // A key is taken once, so two options with the same value still map to two different keys.
        return !used.count(k) && optionText(variants.front(), k) == part;
      });
      // A part that matches no free key leaves byName short, and the key order stands.
      if (hit == keys.end()) break;
      used.insert(*hit);
      byName.push_back(*hit);
    }
    if (byName.size() == keys.size()) order = byName;
  }
  std::vector<std::vector<std::string>> valuesOf;
  for (const auto& v : variants) {
    std::vector<std::string> values;
    for (const auto& k : order)
      values.push_back(optionText(v, k));
    valuesOf.push_back(std::move(values));
  }
  std::vector<std::string> names;
  for (const auto& k : order)
    names.push_back(capitalised(k));
  return finish(std::move(names), std::move(valuesOf));
}

std::optional<VariantMatrix> fromNames(const std::vector<json>& variants) {
  std::vector<std::vector<std::string>> valuesOf;
  for (const auto& v : variants) {
    auto parts = nameParts(v);
    if (parts.size() < 2) return std::nullopt;
    // Rows of equal length are what lets finish and valueOutOfStock index each row by axis.
    if (!valuesOf.empty() && parts.size() != valuesOf.front().size()) return std::nullopt;
    valuesOf.push_back(std::move(parts));
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < valuesOf.front().size(); ++i)
    names.push_back("Option " + std::to_string(i + 1));
  return finish(std::move(names), std::move(valuesOf));
}

} // namespace

std::optional<VariantMatrix> variantMatrix(const std::vector<json>& variants) {
  if (variants.size() < 2) return std::nullopt;
  const bool optionsUsable = optionKeys(variants.front()).size() >= 2 &&
                             std::all_of(variants.begin(), variants.end(), [&](const json& v) {
                               return optionKeys(v) == optionKeys(variants.front());
                             });
  // The choice is final: if an option value turns out empty the result is none, and the names are
  // not tried.
  if (optionsUsable) return fromOptions(variants);
  return fromNames(variants);
}

std::optional<std::size_t> bestVariantFor(const VariantMatrix& m, const std::vector<json>& variants,
                                          std::size_t axis, const std::string& value,
                                          const std::vector<std::string>& chosen) {
  std::optional<std::size_t> best;
  // Starts below 0 so that an out-of-stock variant with no agreeing value, which scores 0, can
  // still be chosen.
  int bestScore = -1;
  for (std::size_t i = 0; i < m.valuesOf.size() && i < variants.size(); ++i) {
    const auto& values = m.valuesOf[i];
    if (axis >= values.size() || values[axis] != value) continue;
    int agree = 0;
    for (std::size_t a = 0; a < values.size(); ++a)
      if (a != axis && a < chosen.size() && chosen[a] == values[a]) ++agree;
    // In stock outweighs any number of agreeing values.
    int score = (isOutOfStock(variants[i]) ? 0 : 1000) + agree;
    // Strictly greater keeps the earlier variant on a tie. For Size M with White chosen, M / Black
    // in stock scores 1000 and beats M / White out of stock, which scores 1.
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

std::optional<std::size_t> variantWithValues(const VariantMatrix& m,
                                             const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < m.valuesOf.size(); ++i)
    if (m.valuesOf[i] == values) return i;
  return std::nullopt;
}

bool valueOutOfStock(const VariantMatrix& m, const std::vector<json>& variants, std::size_t axis,
                     const std::string& value) {
  // Stays false when no variant carries the value, so an unknown value is not reported as out of
  // stock.
  bool any = false;
  for (std::size_t i = 0; i < m.valuesOf.size() && i < variants.size(); ++i) {
    // `axis` must be a valid index here; bestVariantFor, by contrast, skips rows that are too
    // short.
    if (m.valuesOf[i][axis] != value) continue;
    any = true;
    if (!isOutOfStock(variants[i])) return false;
  }
  return any;
}

} // namespace vx::pos
