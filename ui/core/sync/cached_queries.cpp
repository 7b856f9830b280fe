#include "ui/core/sync/cached_queries.h"

#include "ui/core/sync/sync_tables.h"
#include "ui/core/sync/sync_time.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vx::sync {

using nlohmann::json;

namespace {

std::int64_t sortTime(const json& row) {
  std::string at = textOf(row, "created_at");
  if (at.empty()) at = textOf(row, "updated_at");
  return millisFromIso(at).value_or(std::numeric_limits<std::int64_t>::min());
}

std::vector<json> filtered(std::string_view table, const std::function<bool(const json&)>& keep) {
  std::vector<json> rows;
  for (auto& row : readTable(table)) {
    if (keep(row)) rows.push_back(std::move(row));
  }
  sortNewestFirst(rows);
  return rows;
}

} // namespace

void sortNewestFirst(std::vector<json>& rows) {
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    keys.emplace_back(sortTime(rows[i]), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<json> sorted;
  sorted.reserve(rows.size());
  for (const auto& [time, index] : keys)
    sorted.push_back(std::move(rows[index]));
  rows = std::move(sorted);
}

std::vector<json> cachedOrders(const std::string& filter) {
  return filtered("orders", [&](const json& o) {
    if (filter == "unfulfilled") {
      std::string f = textOf(o, "fulfillment_status");
      return (f.empty() ? "unfulfilled" : f) != "fulfilled";
    }
    if (filter == "unpaid") {
      // An order without a payment status has not been paid either.
      auto p = o.find("payment");
      return p == o.end() || textOf(*p, "status") != "paid";
    }
    if (filter == "open") {
      std::string s = textOf(o, "status");
      return s != "cancelled" && s != "canceled" && s != "archived";
    }
    return true;
  });
}

std::vector<json> cachedProducts(const std::string& status) {
  return filtered("products", [&](const json& p) {
    return status.empty() || status == "all" || textOf(p, "status") == status;
  });
}

std::vector<json> cachedCustomers(const std::string& query) {
  const std::string q = lowered(trimmed(query));
  return filtered("customers", [&](const json& c) {
    if (q.empty()) return true;
    std::string hay = textOf(c, "first_name") + " " + textOf(c, "last_name") + " " +
                      textOf(c, "name") + " " + textOf(c, "email") + " " + textOf(c, "phone");
    return lowered(hay).find(q) != std::string::npos;
  });
}

} // namespace vx::sync
