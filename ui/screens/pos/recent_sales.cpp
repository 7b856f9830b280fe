#include "ui/screens/pos/recent_sales.h"

#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace vx::pos {

using nlohmann::json;

const std::vector<SalesFilter> SALES_FILTERS = {
    {"all", "All"},   {"today", "Today"}, {"mpesa", "M-Pesa"},
    {"card", "Card"}, {"cash", "Cash"},   {"unsynced", "Unsynced"},
};

namespace {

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

std::string saleTimeText(const json& order) {
  std::string t = displayTextOf(order, "time_of_supply");
  return t.empty() ? displayTextOf(order, "created_at") : t;
}

std::optional<money::EpochMillis> saleTime(const json& order) {
  return money::parseIsoTimestamp(saleTimeText(order));
}

int localDay(money::EpochMillis ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  if (ms < 0 && ms % 1000) --t;
  std::tm local{};
  localtime_r(&t, &local);
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

bool isOfflineNumber(const json& order) {
  return displayTextOf(order, "order_number").rfind("OFF-", 0) == 0;
}

std::string orderNumberText(const json& order) {
  std::string n = displayTextOf(order, "order_number");
  if (!n.empty()) return n;
  std::string id = displayTextOf(order, "_id");
  if (id.size() > 6) id = id.substr(id.size() - 6);
  for (char& c : id)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

std::string paymentMethodOf(const json& order) {
  return lowered(displayTextOf(objectField(order, "payment"), "method"));
}

double orderTotal(const json& order) {
  auto it = order.find("total");
  return it != order.end() && it->is_number() ? it->get<double>() : 0;
}

std::string saleCustomerName(const json& order) {
  std::string name = trimmed(displayTextOf(objectField(order, "shipping_address"), "full_name"));
  if (!name.empty()) return name;
  const json& customer = objectField(order, "customer");
  if (!customer.empty()) {
    std::string c = customerDisplayName(customer);
    if (c != "Unnamed") return c;
  }
  return {};
}

SalesSummary summarizeDay(const std::vector<sync::RowPtr>& orders, money::EpochMillis now) {
  SalesSummary s;
  const int today = localDay(now);
  for (const auto& row : orders) {
    auto at = saleTime(*row);
    if (!at || localDay(*at) != today) continue;
    ++s.count;
    s.revenue += orderTotal(*row);
  }
  return s;
}

bool matchesSalesFilter(const json& order, std::string_view key, money::EpochMillis now) {
  if (key == "all" || key.empty()) return true;
  if (key == "today") {
    auto at = saleTime(order);
    return at && localDay(*at) == localDay(now);
  }
  if (key == "unsynced") return isOfflineNumber(order);
  return paymentMethodOf(order) == key;
}

bool matchesSalesSearch(const json& order, std::string_view text) {
  const std::string needle = lowered(trimmed(text));
  if (needle.empty()) return true;
  for (const std::string& hay : {displayTextOf(order, "order_number"),
                                 displayTextOf(objectField(order, "shipping_address"), "full_name"),
                                 displayTextOf(objectField(order, "payment"), "mpesa_receipt")}) {
    if (lowered(hay).find(needle) != std::string::npos) return true;
  }
  return false;
}

std::vector<sync::RowPtr> recentSales(const std::vector<sync::RowPtr>& orders,
                                      std::string_view filter, std::string_view search,
                                      money::EpochMillis now) {
  std::vector<std::pair<std::string, sync::RowPtr>> keyed;
  for (const auto& row : orders) {
    if (!row || !row->is_object()) continue;
    if (!matchesSalesFilter(*row, filter, now) || !matchesSalesSearch(*row, search)) continue;
    keyed.emplace_back(saleTimeText(*row), row);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<sync::RowPtr> out;
  out.reserve(keyed.size());
  for (auto& [key, row] : keyed)
    out.push_back(std::move(row));
  return out;
}

std::string saleSectionTitle(money::EpochMillis day, money::EpochMillis now) {
  const int d = localDay(day);
  if (d == localDay(now)) return "Today";
  if (d == localDay(now - 24LL * 3600 * 1000)) return "Yesterday";
  return money::formatWeekdayDayMonth(day, yearOf(day) != yearOf(now));
}

std::string saleWhenText(money::EpochMillis at, money::EpochMillis now) {
  const int d = localDay(at);
  if (d == localDay(now)) return "Today " + money::formatTime(at);
  if (d == localDay(now - 24LL * 3600 * 1000)) return "Yesterday " + money::formatTime(at);
  return money::formatDayMonthYear(at) + ", " + money::formatTime(at);
}

std::string countText(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + std::string(n == 1 ? one : many);
}

} // namespace vx::pos
