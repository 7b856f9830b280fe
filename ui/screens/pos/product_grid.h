#pragma once

#include "ui/runtime/html.h"
#include "ui/runtime/scope.h"
#include "ui/screens/pos/pos_collections.h"
#include "ui/screens/pos/sellable_catalogue.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::pos {

struct ProductGridProps {
  ProductGridProps() {}
  bool kiosk = false;
  int width = 800; // of the grid's area, in CSS pixels
  int height = 800;
  std::function<void(const std::string& productId)> onPick;
  std::function<void()> onCamera; // none in kiosk mode
};

// `ProductGrid`: the sellable products as tiles (windowed: a 50,000-product catalogue is a few
// dozen tiles in the page), the collection chips and the search.
class ProductGrid {
public:
  static constexpr int kTileWidth = 170;
  static constexpr int kKioskTileWidth = 230;
  static constexpr int kRowHeight = 236;
  static constexpr int kKioskRowHeight = 286;
  static constexpr const char* kListKey = "pos-tiles";
  static constexpr const char* kKioskListKey = "pos-tiles-kiosk";

  // A new grid is a new list in the page, at its top: an offset kept from an earlier till
  // would place the rows below the view.
  ProductGrid();

  // The business changed (or the screen opened): chips, chosen collection and search start over
  // and the collections load again.
  void setSeller(const std::string& sellerId);

  html::Node render(SellableCatalogue& catalogue, const ProductGridProps& props);

  // Columns for a width: as many tiles as fit, at least two, no more than products (above two).
  static int columnsFor(int width, std::size_t products, bool kiosk);

private:
  html::Node renderToolbar(const ProductGridProps& props);
  html::Node renderTile(const nlohmann::json& product, const ProductGridProps& props);
  ui::Task<void> load(std::string sellerId);

  std::string sellerId_;
  std::vector<PosCollection> collections_;
  std::optional<std::string> collection_;
  bool searching_ = false;
  std::string search_;
  ui::Scope scope_;
};

} // namespace vx::pos
