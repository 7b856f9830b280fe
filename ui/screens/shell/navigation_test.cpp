/*
 * Checks that an entry declared on a route reaches both the sidebar and the drawer without any
 * change to the shell. widgetRoutes adds two placeholder screens beside the product routes, and
 * the fixture builds the app from them. The single test opens one of them at a wide size, follows
 * the other by its sidebar entry, then narrows the window and opens the drawer.
 */
#include "ui/screens/products/products_routes.h"
#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/placeholder_screen.h"
#include "ui/screens/shell/shell_test_support.h"

#include <gtest/gtest.h>

namespace vx::shell {
namespace {

// An area the shell knows nothing of, declaring its own entries: one top entry after Products
// and one under Products between Price lists and Purchase orders.
void widgetRoutes(ui::RouteTable& routes) {
  // Brings in the "products" entry that "Bundles" names as its parent. Without it navigationTree
  // would leave "Bundles" out.
  products::defineProductRoutes(routes);
  ui::NavEntry widgets;
  widgets.label = "Widgets";
  widgets.icon = "cube-outline";
  widgets.activeIcon = "cube";
  widgets.match = "widgets";
  // The order decides the place, not the sequence of the add calls. The test expects 35 to fall
  // after Products and before Customers.
  widgets.order = 35;
  routes.add("(app)/widgets", placeholderScreen("Widgets"), "Widgets", {}, widgets);
  ui::NavEntry bundles;
  bundles.label = "Bundles";
  // The parent is named by its match key, "products", not by its label. No key is set for this
  // entry itself, so navigationTree falls back to the last part of its target.
  bundles.parent = "products";
  bundles.order = 45;
  routes.add("(app)/bundles", placeholderScreen("Bundles"), "Bundles", {}, bundles);
}

class NavigationTest : public testing::ShellFixture {
public:
  NavigationTest() : ShellFixture(widgetRoutes) {}

  // The order `labels` appear in the shown text, each once at least.
  static void expectInOrder(const std::string& text, const std::vector<std::string>& labels) {
    std::size_t at = 0;
    for (const auto& label : labels) {
      // Each search starts where the previous label ended, so a label that occurs only earlier in
      // the text fails. Other text may stand in between.
      const std::size_t found = text.find(label, at);
      ASSERT_NE(found, std::string::npos) << "“" << label << "” after the previous in: " << text;
      at = found + label.size();
    }
  }
};

TEST_F(NavigationTest, AnEntryDeclaredOnAnAreasRouteTakesItsPlaceInTheSidebarAndTheDrawer) {
  signIn();
  h.open("/(app)/bundles", 1280, 900);
  auto sidebar = h.bySelector("aside", "class", "app-sidebar");
  ASSERT_TRUE(sidebar.exists());
  expectInOrder(sidebar.text(), {"Orders", "Products", "Price lists", "Bundles", "Purchase orders",
                                 "Widgets", "Customers"});
  auto bundles = h.bySelector("button", "data-nav", "Bundles");
  EXPECT_EQ(bundles.attr("aria-current"), "page") << "its own address highlights it";

  h.bySelector("button", "data-nav", "Widgets").click();
  // The route was added as "(app)/widgets"; the group is not part of the address.
  EXPECT_EQ(h.currentPath(), "/widgets");
  EXPECT_EQ(h.bySelector("button", "data-nav", "Widgets").attr("aria-current"), "page");

  // The drawer draws nothing until the menu button sets its flag, so the click must come before
  // the lookup.
  h.resize(400, 800);
  h.button("Open menu").click();
  auto drawer = h.bySelector("aside", "class", "drawer");
  ASSERT_TRUE(drawer.exists());
  expectInOrder(drawer.text(), {"Products", "Widgets", "Customers", "Finances"});
}

} // namespace
} // namespace vx::shell
