#include "ui/screens/products/product_list_model.h"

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

// The backend's own form, "2025-12-15T11:03:09.123Z", read without the general parser (it is
// read for every row of a 50,000-row table); anything else goes through that parser.
std::optional<std::int64_t> backendTimeMillis(std::string_view t) {
  if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != '.' || t[23] != 'Z')
    return std::nullopt;
  auto digits = [&](std::size_t at, std::size_t n) -> int {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2), hh = digits(11, 2), mm = digits(14, 2),
      ss = digits(17, 2), ms = digits(20, 3);
  if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31 || hh < 0 || hh > 23 || mm < 0 || mm > 59 ||
      ss < 0 || ss > 59 || ms < 0)
    return std::nullopt;
  // Days from the civil date (proleptic Gregorian calendar).
  y -= m <= 2;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return ((days * 24 + hh) * 60 + mm) * 60000LL + ss * 1000LL + ms;
}

// A text field without copying it (these run over every row of a large table).
std::string_view textView(const json& p, const char* key) {
  auto it = p.find(key);
  if (it == p.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

std::int64_t dateKey(const json& p) {
  std::string_view at = textView(p, "created_at");
  if (at.empty()) at = textView(p, "updated_at");
  if (auto fast = backendTimeMillis(at)) return *fast;
  return sync::millisFromIso(at).value_or(std::numeric_limits<std::int64_t>::min());
}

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
    std::string title = lowerCase(textView(p, "title"));
    std::string category = categoryName ? categoryName(p) : std::string();
    std::string hay = title;
    hay += '\n';
    hay += lowerCase(textView(p, "brand_name"));
    hay += '\n';
    hay += lowerCase(category);
    haystacks_.push_back(std::move(hay));
    titleKeys_.push_back(std::move(title));
    dateKeys_.push_back(dateKey(p));
    priceKeys_.push_back(numberOr(p, "price", 0));
    stockKeys_.push_back(numberOr(p, "stock", 0));
  }
  byDate_ = descendingOrder(dateKeys_);
}

const std::vector<std::uint32_t>& ProductIndex::orderOf(SortKey key) const {
  switch (key) {
  case SortKey::Title:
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
  const std::string needle = lowerCase(search);
  const auto& order = orderOf(key);
  std::vector<std::uint32_t> out;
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
    m.active += status == "active";
    m.draft += status == "draft";
    m.archived += status == "archived";
    m.outOfStock += productStock(*row) == 0;
  }
  return m;
}

std::vector<Row> cachedProductRows(const std::string& status) {
  auto& table = sync::getTableStore("products");
  table.hydrate();
  return cachedProductRows(*table.getSnapshot(), status);
}

std::vector<Row> cachedProductRows(const sync::TableSnapshot& table, const std::string& status) {
  std::vector<std::pair<std::int64_t, Row>> keyed;
  keyed.reserve(table.rows.size());
  table.rows.forEach([&](const std::string&, const Row& row) {
    if (status.empty() || status == "all" || textView(*row, "status") == status)
      keyed.emplace_back(dateKey(*row), row);
  });
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Row> rows;
  rows.reserve(keyed.size());
  for (auto& [key, row] : keyed)
    rows.push_back(std::move(row));
  return rows;
}

std::string productTitle(const json& p) {
  return stringField(p, "title");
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
