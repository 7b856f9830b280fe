#include "ui/core/notifications/deep_link.h"

#include "ui/runtime/context.h"
#include "ui/runtime/record_text.h"
#include "ui/runtime/route_table.h"

#include <cctype>

namespace vx::notifications {

namespace {

struct KnownRoutes {
  const ui::RouteTable* table = nullptr;
};

} // namespace

bool isInternalRoute(std::string_view url, const ui::RouteTable& routes) {
  if (url.size() < 1 || url.front() != '/') return false;
  if (url.size() > 1 && (url[1] == '/' || url[1] == '\\')) return false;
  for (char c : url) {
    // A backslash reads as a slash to a browser; control characters and blanks are never part
    // of a route.
    if (c == '\\' || std::iscntrl(static_cast<unsigned char>(c)) || c == ' ') return false;
  }
  return routes.match(url).has_value();
}

void rememberRouteTable(const ui::RouteTable& routes) {
  ui::use<KnownRoutes>().table = &routes;
}

bool isInternalRoute(std::string_view url) {
  ui::Context* context = ui::Context::currentOrNull();
  if (!context || !context->has<KnownRoutes>()) return false;
  const ui::RouteTable* table = context->get<KnownRoutes>().table;
  return table && isInternalRoute(url, *table);
}

std::string orderRoute(std::string_view orderId) {
  return "/(app)/order/" + ui::percentEncode(orderId);
}

std::optional<std::string> deepLinkFor(const nlohmann::json& notification) {
  const std::string action = trimmed(textOf(notification, "action_url"));
  if (!action.empty()) {
    if (isInternalRoute(action)) return action;
    return std::nullopt;
  }
  const std::string type = textOf(notification, "type");
  if (type == "c2b" || type == "payout" || type == "payout_sent" || type == "card_settled") {
    return "/(app)/finance/transactions";
  }
  if (type == "order_update") {
    const std::string orderId = trimmed(textOf(notification, "order_id"));
    if (!orderId.empty()) return orderRoute(orderId);
    return "/(app)/(tabs)/orders";
  }
  return "/(app)/notifications";
}

} // namespace vx::notifications
