/*
 * Decides which tab screens get a button, from a fixed table, the permissions their routes declare
 * and those the signed-in person holds. Nothing is cached but the table, so each call reflects the
 * current session.
 */
#include "ui/screens/shell/tabs_layout.h"

#include "ui/core/session/auth_store.h"
#include "ui/runtime/app.h"

#include <algorithm>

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
  const auto tab = std::find_if(tabScreens().begin(), tabScreens().end(),
                                [&](const TabScreen& t) { return t.name == name; });
  // Unknown names and screens without a button stop here, so "finance" gives false whatever its
  // route declares.
  if (tab == tabScreens().end() || !tab->hasButton) return false;
  // What each tab's route declares (ui/app/routes.cpp and the areas' routes).
  const auto permissions =
      ui::App::current().router().routes().permissionsFor("/(app)/(tabs)/" + name);
  // No declared permission means open to everyone; without this line any_of over an empty list
  // would return false and hide the tab.
  if (permissions.empty()) return true;
  const auto& auth = session::useAuthStore();
  return std::any_of(permissions.begin(), permissions.end(),
                     [&](const std::string& p) { return auth.hasPermission(p); });
}

TabVisibility tabVisibility() {
  TabVisibility v;
  v.orders = tabButtonShown("orders");
  v.products = tabButtonShown("products");
  v.customers = tabButtonShown("customers");
  return v;
}

} // namespace vx::shell
