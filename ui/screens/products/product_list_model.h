#pragma once

#include "ui/core/sync/row_map.h"
#include "ui/core/sync/sync_tables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The rows of the Products tab: what is loaded (backend pages, or the local table when the
// backend cannot be reached), searched and sorted without copying a record.
namespace vx::products {

using Row = sync::RowPtr; // shared, never changed

enum class SortKey { Date, Title, Price, Inventory };
const char* sortKeyName(SortKey key);  // "date", "title", "price", "inventory"
const char* sortKeyLabel(SortKey key); // "Date", "Title", "Price", "Inventory"
// The "Sort by" button's order: title, date, price, inventory, then title again.
SortKey nextSortKey(SortKey key);

// The loaded rows with what searching and sorting read, computed once per set of rows: the
// lower-case search text (title, vendor, category name) and each sort key. Immutable once
// built, so it may be built on a worker thread and read anywhere.
class ProductIndex {
public:
  using CategoryName = std::function<std::string(const nlohmann::json& product)>;
  ProductIndex() = default;
  ProductIndex(std::vector<Row> rows, const CategoryName& categoryName);

  std::size_t size() const { return rows_.size(); }
  const std::vector<Row>& rows() const { return rows_; }
  const Row& row(std::size_t i) const { return rows_[i]; }

  // The positions of the rows that hold the search text (case-insensitive; every row for an
  // empty text), in the order of the sort: descending by default, ties in loaded order.
  std::vector<std::uint32_t> select(const std::string& search, SortKey key, bool descending) const;

private:
  const std::vector<std::uint32_t>& orderOf(SortKey key) const;
  std::vector<Row> rows_;
  std::vector<std::string> haystacks_;
  // The four orders, descending; ascending is read backwards with ties kept in loaded order.
  // Each is made the first time it is asked for (the date order, the default, when built), so a
  // large index is ready sooner; it is asked for on the interface thread only.
  mutable std::vector<std::uint32_t> byDate_, byTitle_, byPrice_, byStock_;
  mutable bool titleSorted_ = false, priceSorted_ = false, stockSorted_ = false;
  std::vector<std::int64_t> dateKeys_;
  std::vector<std::string> titleKeys_;
  std::vector<double> priceKeys_, stockKeys_;
};

// The metrics row over the loaded rows.
struct ProductMetrics {
  std::size_t active = 0, draft = 0, archived = 0, outOfStock = 0;
};
ProductMetrics metricsOf(const std::vector<Row>& rows);

std::string productTitle(const nlohmann::json& p);
double productStock(const nlohmann::json& p); // missing counts as 0
// "Active", "Draft", "Archived", otherwise the raw status.
std::string statusLabel(const std::string& status);

} // namespace vx::products
