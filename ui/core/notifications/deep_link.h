#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vx::ui {
class RouteTable;
}

namespace vx::notifications {

// A notification's `action_url` comes from the backend: it is followed only when it is a route
// of this app — one leading "/" (not "//", no backslash, no scheme) that a route of the table
// answers. Anything else (an outside address, "javascript:", an unknown path) is not opened.
bool isInternalRoute(std::string_view url, const ui::RouteTable& routes);

// The same against the running interface's route table (remembered by rememberRouteTable).
// False when no table is known.
bool isInternalRoute(std::string_view url);

// Called once with the interface's route table when its routes are defined.
void rememberRouteTable(const ui::RouteTable& routes);

// Where opening a notification leads: its `action_url` when it is not blank (and only if it is
// an internal route; nullopt otherwise); else by `type`: payment kinds to the transactions, an
// order update to its order (or the orders), anything else to the inbox.
std::optional<std::string> deepLinkFor(const nlohmann::json& notification);

// The address of an order's screen.
std::string orderRoute(std::string_view orderId);

} // namespace vx::notifications
