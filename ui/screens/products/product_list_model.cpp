/*
 * Turns loaded product rows into an index that is searched and sorted by position, so records are
 * never copied or moved around. The constructor computes one search text and four sort keys per
 * row, in arrays that run parallel to the rows: position i means the same product in each of them.
 * select() takes a descending order from orderOf(), which sorts on first use, and filters it by
 * the search text; ascending results are read from that same order backwards. The remaining
 * functions count statuses and give names, labels and single fields for display.
 */
#include "ui/screens/products/product_list_model.h"

#include "ui/core/sync/cached_queries.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/products/product_text.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <numeric>
#include <utility>

namespace vx::products {

using nlohmann::json;

namespace {

// A text field without copying it (these run over every row of a large table).
std::string_view textView(const json& p, const char* key) {
  // The view points into the record's own string, so it is valid only while the record lives
  // unchanged. A missing key and a value that is not a string both give an empty view.
  auto it = p.find(key);
  if (it == p.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

// Sorts positions and leaves the keys where they are: keys {2, 5, 5} give {1, 2, 0}. Equal keys
// keep their loaded order, which select() relies on for ties. The early return gives the same
// result as the sort would, since equal neighbours also pass the check.
template <class Key> std::vector<std::uint32_t> descendingOrder(const std::vector<Key>& keys) {
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  // Rows read from the table come newest first already.
  if (std::is_sorted(keys.begin(), keys.end(), std::greater<Key>())) return order;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys[a] > keys[b]; });
  return order;
}

} // namespace

const char* sortKeyName(SortKey key) {
  switch (key) {
  case SortKey::Date:
    return "date";
  case SortKey::Title:
    return "title";
  case SortKey::Price:
    return "price";
  case SortKey::Inventory:
    return "inventory";
  }
  return "date";
}

const char* sortKeyLabel(SortKey key) {
  switch (key) {
  case SortKey::Date:
    return "Date";
  case SortKey::Title:
    return "Title";
  case SortKey::Price:
    return "Price";
  case SortKey::Inventory:
    return "Inventory";
  }
  return "Date";
}

SortKey nextSortKey(SortKey key) {
  switch (key) {
  case SortKey::Title:
    return SortKey::Date;
  case SortKey::Date:
    return SortKey::Price;
  case SortKey::Price:
    return SortKey::Inventory;
  case SortKey::Inventory:
    return SortKey::Title;
  }
  return SortKey::Title;
}

ProductIndex::ProductIndex(std::vector<Row> rows, const CategoryName& categoryName)
    : rows_(std::move(rows)) {
  const std::size_t n = rows_.size();
  haystacks_.reserve(n);
  dateKeys_.reserve(n);
  titleKeys_.reserve(n);
  priceKeys_.reserve(n);
  stockKeys_.reserve(n);
  for (const auto& row : rows_) {
    const json& p = *row;
    std::string title = lowered(textView(p, "title"));
    std::string category = categoryName ? categoryName(p) : std::string();
    // The line breaks keep the fields apart, so a search cannot match the end of a title joined to
    // the start of a vendor. "Rice", "Pishori Farms" and "Groceries" become "rice\npishori
    // farms\ngroceries". The title is copied here and must not be moved into titleKeys_ before
    // this.
    std::string hay = title;
    hay += '\n';
    hay += lowered(textView(p, "brand_name"));
    hay += '\n';
    hay += lowered(category);
    haystacks_.push_back(std::move(hay));
    titleKeys_.push_back(std::move(title));
    dateKeys_.push_back(sync::newestFirstKey(p));
    priceKeys_.push_back(numberOr(p, "price", 0));
    stockKeys_.push_back(numberOr(p, "stock", 0));
  }
  byDate_ = descendingOrder(dateKeys_);
}

const std::vector<std::uint32_t>& ProductIndex::orderOf(SortKey key) const {
  switch (key) {
  case SortKey::Title:
    // exchange() returns the old flag and sets it in one step, so the sort runs on the first
    // request only. A separate flag is needed because an empty order may simply mean there are no
    // rows.
    if (!std::exchange(titleSorted_, true)) byTitle_ = descendingOrder(titleKeys_);
    return byTitle_;
  case SortKey::Price:
    if (!std::exchange(priceSorted_, true)) byPrice_ = descendingOrder(priceKeys_);
    return byPrice_;
  case SortKey::Inventory:
    if (!std::exchange(stockSorted_, true)) byStock_ = descendingOrder(stockKeys_);
    return byStock_;
  case SortKey::Date:
    break;
  }
  return byDate_;
}

std::vector<std::uint32_t> ProductIndex::select(const std::string& search, SortKey key,
                                                bool descending) const {
  const std::string needle = lowered(search);
  const auto& order = orderOf(key);
  std::vector<std::uint32_t> out;
  // 64 is a starting capacity for a filtered result, not a limit.
  out.reserve(needle.empty() ? order.size() : 64);
  auto keep = [&](std::uint32_t i) {
    if (needle.empty() || haystacks_[i].find(needle) != std::string::npos) out.push_back(i);
  };
  if (descending) {
    for (std::uint32_t i : order)
      keep(i);
    return out;
  }
  // Ascending: the descending order backwards, each run of equal keys kept in loaded order.
  auto equal = [&](std::uint32_t a, std::uint32_t b) {
    switch (key) {
    case SortKey::Title:
      return titleKeys_[a] == titleKeys_[b];
    case SortKey::Price:
      return priceKeys_[a] == priceKeys_[b];
    case SortKey::Inventory:
      return stockKeys_[a] == stockKeys_[b];
    case SortKey::Date:
      break;
    }
    return dateKeys_[a] == dateKeys_[b];
  };
  // Walks the runs of equal keys from the back, but each run forwards. With keys {3, 5, 5} the
  // descending order is {1, 2, 0}; this gives {0, 1, 2}, where a plain reversal would give {0, 2,
  // 1} and swap the tied rows.
  std::size_t end = order.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && equal(order[begin - 1], order[end - 1]))
      --begin;
    for (std::size_t i = begin; i < end; ++i)
      keep(order[i]);
    end = begin;
  }
  return out;
}

ProductMetrics metricsOf(const std::vector<Row>& rows) {
  ProductMetrics m;
  for (const auto& row : rows) {
    std::string_view status = textView(*row, "status");
    // Each comparison adds 0 or 1. A row with another status counts in none of the three, yet it
    // can still count as out of stock, so the four figures need not add up to the number of rows.
    m.active += status == "active";
    m.draft += status == "draft";
    m.archived += status == "archived";
    m.outOfStock += productStock(*row) == 0;
  }
  return m;
}

std::string productTitle(const json& p) {
  return textOf(p, "title");
}

double productStock(const json& p) {
  return numberOr(p, "stock", 0);
}

std::string statusLabel(const std::string& status) {
  if (status == "active") return "Active";
  if (status == "draft") return "Draft";
  if (status == "archived") return "Archived";
  return status;
}

} // namespace vx::products
