/*
 * Reads the number, payment method, total, customer and time of an order out of its JSON. Missing
 * or mistyped fields give empty text, zero or nullopt, so callers need not check an order's shape
 * first. Sale times prefer time_of_supply and are compared by local calendar day.
 */
#include "ui/screens/orders/order_text.h"

#include "ui/core/records/customer_record.h"
#include "ui/runtime/record_text.h"

#include <cctype>
#include <ctime>

namespace vx::orders {

using nlohmann::json;

namespace {

// Falls back to one shared empty object, so lookups can be chained. The result otherwise points
// into row and is valid only as long as row is.
const json& objectField(const json& row, const char* key) {
  static const json empty = json::object();
  if (!row.is_object()) return empty;
  auto it = row.find(key);
  return it != row.end() && it->is_object() ? *it : empty;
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
  // Division truncates towards zero, so instants before 1970 need a step back: -1500 ms gives -1,
  // corrected to -2.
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
    std::string c = records::Customer::decode(customer).displayName();
    // "Unnamed" is displayName's placeholder; it is turned into empty text here.
    if (c != "Unnamed") return c;
  }
  return {};
}

std::string saleWhenText(money::EpochMillis at, money::EpochMillis now) {
  const int d = localDay(at);
  if (d == localDay(now)) return "Today " + money::formatTime(at);
  if (d == localDay(now - 24LL * 3600 * 1000)) return "Yesterday " + money::formatTime(at);
  return money::formatDayMonthYear(at) + ", " + money::formatTime(at);
}

} // namespace vx::orders
