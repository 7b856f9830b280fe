#include "ui/screens/shell/tabs_layout.h"

#include "ui/core/session/auth_store.h"
#include "ui/core/session/permissions.h"

namespace vx::shell {

const std::vector<TabScreen>& tabScreens() {
  static const std::vector<TabScreen> screens = {
      {"index", "Home", true},        {"orders", "Orders", true},
      {"products", "Products", true}, {"customers", "Customers", true},
      {"finance", "Finances", false}, {"account", "Account", false},
  };
  return screens;
}

bool tabButtonShown(const std::string& name) {
  const auto& auth = session::useAuthStore();
  if (name == "index") return true;
  if (name == "orders") return auth.hasPermission(session::kManageOrders);
  if (name == "products") return auth.hasPermission(session::kManageInventory);
  // "manage_customers" is not one of the nine keys; a staff record may still carry it.
  if (name == "customers")
    return auth.hasPermission(session::kViewCustomers) || auth.hasPermission("manage_customers");
  return false;
}

TabVisibility tabVisibility() {
  TabVisibility v;
  v.orders = tabButtonShown("orders");
  v.products = tabButtonShown("products");
  v.customers = tabButtonShown("customers");
  return v;
}

} // namespace vx::shell
