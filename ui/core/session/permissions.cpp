/*
 * Looks up permission keys and role presets. PERMISSIONS is the source of the keys, roles() builds
 * the preset table from it once, and rolePermissions and roleLabel search that table.
 */
#include "ui/core/session/permissions.h"

#include <algorithm>

namespace vx::session {

bool isPermissionKey(std::string_view key) {
  return std::any_of(PERMISSIONS.begin(), PERMISSIONS.end(),
                     [key](const PermissionInfo& p) { return p.key == key; });
}

const std::vector<RoleInfo>& roles() {
  static const std::vector<RoleInfo> all = [] {
    // "admin" takes every key from PERMISSIONS, so a new one reaches it by itself; the other
    // presets are listed by hand.
    std::vector<std::string_view> every;
    for (const auto& p : PERMISSIONS)
      every.push_back(p.key);
    return std::vector<RoleInfo>{
        {"admin", "Admin", every},
        {"manager",
         "Manager",
         {kManageOrders, kManageInventory, kViewCustomers, kViewAnalytics, kManageSettings}},
        {"staff", "Staff", {kManageOrders, kManageInventory, kViewCustomers}},
        {"custom", "Custom", {}},
    };
  }();
  return all;
}

std::vector<std::string> rolePermissions(std::string_view role) {
  for (const auto& r : roles()) {
    // Copies the views into strings the caller owns.
    if (r.key == role) return {r.permissions.begin(), r.permissions.end()};
  }
  return {};
}

std::string roleLabel(std::string_view role) {
  for (const auto& r : roles()) {
    if (r.key == role) return std::string(r.label);
  }
  return std::string(role);
}

} // namespace vx::session
