#pragma once

#include "ui/runtime/screen.h"
#include "ui/screens/shell/navigation.h"

#include <string>
#include <vector>

namespace vx::shell {

// The screens of `(app)/(tabs)/_layout`: four primary ones and two that never get a tab
// button ("finance" and "account"). A tab screen without its permission has no button; the
// screen itself still guards what it shows.
struct TabScreen {
  std::string name;  // route name under (tabs): "index", "orders", …
  std::string title; // "Home", "Orders", …
  bool hasButton = true;
};
const std::vector<TabScreen>& tabScreens();

// Whether a tab screen gets its button for the signed-in person: any one of the permissions its
// route declares ("orders" manage_orders, "products" manage_inventory, "customers"
// view_customers or manage_customers); "finance" and "account" never appear as buttons.
bool tabButtonShown(const std::string& name);
// The same for the narrow tab bar's three permission-bound buttons.
TabVisibility tabVisibility();

// `(app)/(tabs)/_layout` (a tabs layout: each tab keeps its state). The router's own tab bar is
// not drawn; the shell draws its own.
class TabsLayout final : public ui::Layout {};

} // namespace vx::shell
