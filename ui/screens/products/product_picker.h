#pragma once

#include "ui/runtime/dialogs.h"
#include "ui/runtime/latest_load.h"
#include "ui/runtime/loadable.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx::products {

struct ProductPickerOptions {
  ProductPickerOptions() {}
  std::string title = "Add products";
  std::vector<std::string> excludeIds; // products already chosen elsewhere: not listed
  std::string confirmLabel = "Add";
};

// A reusable sheet for choosing products of the merchant (the quick collection dialog here, the
// collection form, any screen that gathers products). It lists the first 20 products at once;
// typing asks again 300 ms after the last keystroke, with `search` when the text has at least
// two characters. A failed request shows an empty list ("No products found" with two or more
// characters typed, else "No products available"). Tapping a row toggles it; the footer counts
// the chosen ones; "Add" answers them (records as listed) in the order they were chosen, and
// closing answers nothing.
//
//   ProductPickerOptions o;
//   o.excludeIds = alreadyInCollection;
//   auto chosen = co_await pickProducts(std::move(o));   // std::optional<std::vector<json>>
//
// Await it in a screen's task. From another dialog, spawn the task in the screen's scope (see
// QuickCollectionDialog): a dialog's own tasks can outlive the dialog host at shutdown.
class ProductPicker final : public ui::Sheet<std::vector<nlohmann::json>> {
public:
  explicit ProductPicker(ProductPickerOptions options);
  html::Node render() override;

  static constexpr int kDebounceMs = 300;
  static constexpr int kPageSize = 20;

private:
  void search(std::string query, bool wait);
  ui::Task<void> load(std::string query, bool wait);
  void toggle(const nlohmann::json& product);

  ProductPickerOptions options_;
  std::string query_;
  ui::LatestLoad search_; // a keystroke replaces the search before it
  // A failed request shows the empty list, so this is never Failed.
  ui::Loadable<std::vector<nlohmann::json>> rows_;
  std::vector<nlohmann::json> chosen_;
};

// "1 product selected", "3 products selected".
std::string selectedCountText(std::size_t n);

ui::Task<std::optional<std::vector<nlohmann::json>>> pickProducts(ProductPickerOptions options);

} // namespace vx::products
