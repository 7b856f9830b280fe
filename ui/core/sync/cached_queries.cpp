/*
 * Answers list queries from the synced tables, newest row first. The JSON queries go through
 * filtered(), which reads a table, keeps the rows its predicate accepts and sorts them; the
 * snapshot form of cachedProducts does the same over shared row pointers. Both orders rest on
 * newestFirstKey(), which turns a row's date into milliseconds.
 */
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

// The backend's own form, "2025-12-15T11:03:09.123Z", read without the general parser (it is
// read for every row of a 50,000-row table); anything else goes through that parser.
std::optional<std::int64_t> backendTimeMillis(std::string_view t) {
  // The length is tested first, which keeps the fixed indexes that follow in range.
  if (t.size() != 24 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != '.' || t[23] != 'Z')
    return std::nullopt;
  // Gives -1 at the first character that is no digit, which the range checks below turn into
  // "unreadable".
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
  // January and February were counted to the year before, so a leap day ends its year. 2025-12-15
  // gives era 5, yoe 25, doy 289, doe 9420 and days 20437.
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return ((days * 24 + hh) * 60 + mm) * 60000LL + ss * 1000LL + ms;
}

// A text field without copying it (these run over every row of a large table).
std::string_view textView(const json& row, const char* key) {
  // The view points into the row's own string, so the row must outlive it unchanged.
  auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

// Filtering comes before sorting, so dates are read just for the rows that are kept.
std::vector<json> filtered(std::string_view table, const std::function<bool(const json&)>& keep) {
  std::vector<json> rows;
  for (auto& row : readTable(table)) {
    if (keep(row)) rows.push_back(std::move(row));
  }
  sortNewestFirst(rows);
  return rows;
}

} // namespace

std::int64_t newestFirstKey(const json& row) {
  if (!row.is_object()) return std::numeric_limits<std::int64_t>::min();
  std::string_view at = textView(row, "created_at");
  // Only a missing, empty or non-text `created_at` gives way to `updated_at`; an unreadable one
  // does not.
  if (at.empty()) at = textView(row, "updated_at");
  if (auto fast = backendTimeMillis(at)) return *fast;
  return millisFromIso(at).value_or(std::numeric_limits<std::int64_t>::min());
}

void sortNewestFirst(std::vector<json>& rows) {
  // Each date is read once here, not at every comparison. Keys 5, 9, 5 give the row order 1, 0, 2:
  // the stable sort leaves equal times in their earlier order.
  std::vector<std::pair<std::int64_t, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    keys.emplace_back(newestFirstKey(rows[i]), i);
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
      // An empty status counts as unfulfilled, and so does a value such as "partial".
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

std::vector<RowPtr> cachedProducts(const TableSnapshot& table, const std::string& status) {
  std::vector<std::pair<std::int64_t, RowPtr>> keyed;
  keyed.reserve(table.rows.size());
  table.rows.forEach([&](const std::string&, const RowPtr& row) {
    // The kept entries share the snapshot's rows, so sorting moves pointers and copies no JSON.
    if (status.empty() || status == "all" || textView(*row, "status") == status)
      keyed.emplace_back(newestFirstKey(*row), row);
  });
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<RowPtr> rows;
  rows.reserve(keyed.size());
  for (auto& [key, row] : keyed)
    rows.push_back(std::move(row));
  return rows;
}

std::vector<json> cachedProducts(const std::string& status) {
  return filtered("products", [&](const json& p) {
    return status.empty() || status == "all" || textOf(p, "status") == status;
  });
}

std::vector<json> cachedCustomers(const std::string& query) {
  // Normalised once, outside the predicate that runs for every customer.
  const std::string q = lowered(trimmed(query));
  return filtered("customers", [&](const json& c) {
    if (q.empty()) return true;
    // The blanks between fields let a query run from the end of the first name into the last name.
    std::string hay = textOf(c, "first_name") + " " + textOf(c, "last_name") + " " +
                      textOf(c, "name") + " " + textOf(c, "email") + " " + textOf(c, "phone");
    return lowered(hay).find(q) != std::string::npos;
  });
}

} // namespace vx::sync
