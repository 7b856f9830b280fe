#include "ui/screens/products/products_routes.h"

#include "ui/core/session/permissions.h"
#include "ui/screens/products/add_product_screen.h"
#include "ui/screens/products/product_editor_screen.h"
#include "ui/screens/products/products_screen.h"
#include "ui/screens/shell/placeholder_screen.h"

namespace vx::products {

void defineProductRoutes(ui::RouteTable& routes) {
  ui::NavEntry nav;
  nav.label = "Products";
  nav.icon = "pricetag-outline";
  nav.activeIcon = "pricetag";
  nav.match = "products"; // the coming catalogue places sit under it by this key
  nav.order = 30;         // between Orders and Customers
  routes.add(
      "(app)/(tabs)/products",
      [](const ui::RouteMatch&) { return std::make_unique<ProductsScreen>(); }, "Products",
      {std::string(session::kManageInventory)}, std::move(nav));
  routes.add(
      "(app)/product/add",
      [](const ui::RouteMatch& m) {
        return std::make_unique<AddProductScreen>(m.queryParam("duplicateFrom"));
      },
      "Add product");
  // The spreadsheet import screen comes later; its route says so plainly.
  routes.add("(app)/product/import", shell::placeholderScreen("Import products"),
             "Import products");
  routes.add(
      "(app)/product/[id]",
      [](const ui::RouteMatch& m) { return std::make_unique<ProductEditorScreen>(m.param("id")); },
      "Product");
}

} // namespace vx::products
