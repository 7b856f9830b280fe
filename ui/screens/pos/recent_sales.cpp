/*
 * Turns order rows into the till's view of recent sales: a day's count and revenue, filtering by
 * key and by text, newest-first order and day headings. The functions keep no state between calls
 * and take the current time as an argument, so a caller can use the same moment throughout.
 */
#include "ui/screens/pos/recent_sales.h"

#include "ui/runtime/record_text.h"
#include "ui/screens/orders/order_text.h"

#include <algorithm>
#include <ctime>

namespace vx::pos {

using nlohmann::json;

// Keys without their own branch in matchesSalesFilter, such as "mpesa", are compared with the
// order's payment method, so they must be spelled as it is.
const std::vector<SalesFilter> SALES_FILTERS = {
    {"all", "All"},   {"today", "Today"}, {"mpesa", "M-Pesa"},
    {"card", "Card"}, {"cash", "Cash"},   {"unsynced", "Unsynced"},
};

namespace {

// The shared empty object lets callers read on from a missing field, and being static it keeps the
// returned reference valid.
const json& objectField(const json& row, const char* key) {
  static const json empty = json::object();
  if (!row.is_object()) return empty;
  auto it = row.find(key);
  return it != row.end() && it->is_object() ? *it : empty;
}

int yearOf(money::EpochMillis ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_year + 1900;
}

} // namespace

SalesSummary summarizeDay(const std::vector<sync::RowPtr>& rows, money::EpochMillis now) {
  SalesSummary s;
  const int today = orders::localDay(now);
  for (const auto& row : rows) {
    auto at = orders::saleTime(*row);
    // Orders without a sale time are left out of both figures.
    if (!at || orders::localDay(*at) != today) continue;
    ++s.count;
    s.revenue += orders::orderTotal(*row);
  }
  return s;
}

bool matchesSalesFilter(const json& order, std::string_view key, money::EpochMillis now) {
  if (key == "all" || key.empty()) return true;
  if (key == "today") {
    auto at = orders::saleTime(order);
    return at && orders::localDay(*at) == orders::localDay(now);
  }
  if (key == "unsynced") return orders::isOfflineNumber(order);
  return orders::paymentMethodOf(order) == key;
}

bool matchesSalesSearch(const json& order, std::string_view text) {
  // A blank search matches everything; otherwise " JAN " becomes "jan" and is found inside "Jane".
  const std::string needle = lowered(trimmed(text));
  if (needle.empty()) return true;
  for (const std::string& hay : {displayTextOf(order, "order_number"),
                                 displayTextOf(objectField(order, "shipping_address"), "full_name"),
                                 displayTextOf(objectField(order, "payment"), "mpesa_receipt")}) {
    if (lowered(hay).find(needle) != std::string::npos) return true;
  }
  return false;
}

std::vector<sync::RowPtr> recentSales(const std::vector<sync::RowPtr>& rows,
                                      std::string_view filter, std::string_view search,
                                      money::EpochMillis now) {
  std::vector<std::pair<std::string, sync::RowPtr>> keyed;
  for (const auto& row : rows) {
    if (!row || !row->is_object()) continue;
    if (!matchesSalesFilter(*row, filter, now) || !matchesSalesSearch(*row, search)) continue;
    keyed.emplace_back(orders::saleTimeText(*row), row);
  }
  // Compares times as text, which relies on later times sorting higher; equal times keep their
  // incoming order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<sync::RowPtr> out;
  out.reserve(keyed.size());
  for (auto& [key, row] : keyed)
    out.push_back(std::move(row));
  return out;
}

std::string saleSectionTitle(money::EpochMillis day, money::EpochMillis now) {
  const int d = orders::localDay(day);
  if (d == orders::localDay(now)) return "Today";
  if (d == orders::localDay(now - 24LL * 3600 * 1000)) return "Yesterday";
  return money::formatWeekdayDayMonth(day, yearOf(day) != yearOf(now));
}

// The words are joined on directly, so they must bring their own space: 1 with " sale" gives "1
// sale", and 0 takes the plural.
std::string countText(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + std::string(n == 1 ? one : many);
}

} // namespace vx::pos
