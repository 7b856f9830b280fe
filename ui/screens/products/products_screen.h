#pragma once

#include "ui/core/sync/sync_tables.h"
#include "ui/runtime/latest_load.h"
#include "ui/runtime/screen.h"
#include "ui/runtime/task.h"
#include "ui/screens/products/category_tree.h"
#include "ui/screens/products/product_list_model.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vx::products {

// One column of the products table.
struct ProductColumn {
  std::string key, label;
  bool visible = true;
  bool operator==(const ProductColumn&) const = default;
};
std::vector<ProductColumn> defaultColumns();

// "(app)/(tabs)/products": the catalogue, 20 products a page from the backend, or every product
// of the local table when the backend cannot be reached. Search, sort and selection work on the
// loaded rows; only the rows in view are rendered, so a 50,000-product table stays quick.
class ProductsScreen final : public ui::Screen {
public:
  ProductsScreen();
  ~ProductsScreen() override;
  html::Node render() override;
  void onShow() override;

  static constexpr int kPageSize = 20;
  // Above this many rows the index is built on the worker pool.
  static constexpr std::size_t kOffThreadRows = 2000;

private:
  struct Loaded {
    std::shared_ptr<const ProductIndex> index;
    ProductMetrics metrics;
  };

  ui::Task<void> loadCategories();
  ui::Task<void> loadFirst();
  ui::Task<void> loadMore();
  // Starts a load of the first page (or of the device's copy), cancelling the one before with
  // every page, count and index that belonged to it.
  void startLoad(ui::Task<void> load);
  ui::Task<void> loadStatusCounts();
  ui::Task<void> reindex(std::vector<Row> rows);
  ui::Task<void> reloadFromCache();
  ui::Task<void> exportCsv();
  ui::Task<void> openImport();
  void tableChanged();
  void setFilter(std::string filter);
  void sortBy(SortKey key);
  void resetScroll();
  const std::vector<std::uint32_t>& visible() const;
  std::vector<const nlohmann::json*> exportRows() const;
  std::string categoryNameOf(const nlohmann::json& product) const;

  html::Node metricsRow();
  html::Node toolbar();
  html::Node columnsPanel();
  html::Node tableHeader(const std::vector<std::uint32_t>& rows);
  html::Node tableRow(const nlohmann::json& product);
  html::Node cardRow(const nlohmann::json& product);
  html::Node cell(const ProductColumn& column, const nlohmann::json& product);
  html::Node emptyState();
  std::string gridTemplate() const;

  std::string filter_ = "all";
  std::vector<Row> rows_;
  Loaded loaded_;
  ui::LatestLoad load_; // every load and reindex; older answers never arrive
  bool loadingFirst_ = true;
  bool loadingMore_ = false;
  bool indexing_ = false;
  bool failed_ = false;
  bool fromCache_ = false;
  int total_ = 0;
  int page_ = 0;
  // Active, draft and archived over the whole catalogue (the backend's totals online, the whole
  // local table offline), whatever the filter and however many pages are loaded: a count over
  // the loaded page would call 18 of 38 active products "Active".
  std::optional<ProductMetrics> statusCounts_;
  std::uint64_t tableVersionAtLoad_ = 0;
  bool shownOnce_ = false;

  std::string search_;
  SortKey sort_ = SortKey::Date;
  bool descending_ = true;
  std::vector<ProductColumn> columns_ = defaultColumns();
  bool columnsOpen_ = false;
  bool exportOpen_ = false;
  std::set<std::string> selected_;
  std::string notice_;
  CategoryTree categories_;

  // The visible rows for the current index, search and sort, made when one of them changes.
  struct Selection {
    const ProductIndex* index = nullptr;
    std::string search;
    SortKey sort = SortKey::Date;
    bool descending = true;
    std::vector<std::uint32_t> rows;
  };
  mutable Selection selection_;

  sync::SnapshotPtr tableSnapshot_;
  ui::Subscription tableChanges_;
};

} // namespace vx::products
