#include "ui/screens/shell/shell_routes.h"

#include "ui/core/session/permissions.h"
#include "ui/screens/shell/account_screen.h"
#include "ui/screens/shell/app_layout.h"
#include "ui/screens/shell/placeholder_screen.h"
#include "ui/screens/shell/tabs_layout.h"
#include "ui/screens/shell/tools.h"
#include "ui/screens/shell/tools_screen.h"

#include <string>
#include <utility>
#include <vector>

namespace vx::shell {

namespace {

// The pattern's words as an address shows them: groups left out, "index" dropped, parameters
// alike whatever their names.
std::string addressShape(const std::string& pattern) {
  std::string out, word;
  auto flush = [&] {
    if (word.empty() || word == "index" ||
        (word.size() >= 2 && word.front() == '(' && word.back() == ')')) {
      word.clear();
      return;
    }
    if (word.front() == '[') word = "[]";
    out += "/" + word;
    word.clear();
  };
  for (char c : pattern) {
    if (c == '/')
      flush();
    else
      word += c;
  }
  flush();
  return out.empty() ? "/" : out;
}

bool answered(const ui::RouteTable& routes, const std::string& pattern) {
  const std::string shape = addressShape(pattern);
  for (const auto& r : routes.routes()) {
    if (r.factory && addressShape(r.pattern) == shape) return true;
  }
  return false;
}

// A place the shell knows of before its area exists: its page title, and whether the shell
// answers it with its placeholder until a screen does. `heading` names a placeholder whose
// address has no page title.
struct Place {
  // A constructor rather than an aggregate: most entries give only the first two or three.
  Place(std::string pattern, std::string title, bool placeholder = true, std::string heading = {},
        std::vector<std::string> permissions = {})
      : pattern(std::move(pattern)), title(std::move(title)), placeholder(placeholder),
        heading(std::move(heading)), permissions(std::move(permissions)) {}

  std::string pattern;
  std::string title;
  bool placeholder;
  std::string heading;
  std::vector<std::string> permissions; // any one of them offers it in the navigation
};

const std::vector<Place>& places() {
  static const std::vector<Place> list = [] {
    std::vector<Place> p = {
        // Tab screens first: "/customers" is then the Customers tab.
        {"(app)/(tabs)/index", "Home"},
        {"(app)/(tabs)/orders", "Orders", true, "", {std::string(session::kManageOrders)}},
        // "manage_customers" is not one of the nine keys; a staff record may still carry it.
        {"(app)/(tabs)/customers",
         "Customers",
         true,
         "",
         {std::string(session::kViewCustomers), "manage_customers"}},
        {"(app)/(tabs)/finance", "Finances"},
        // The navigation tree.
        {"(app)/drafts", "Draft orders"},
        {"(app)/abandoned-checkouts", "Abandoned checkouts"},
        {"(app)/archived-orders", "", true, "Archived orders"},
        {"(app)/collections", "Collections"},
        {"(app)/inventory", "Inventory"},
        {"(app)/transfers", "Transfers"},
        {"(app)/price-lists", "Price lists"},
        {"(app)/purchase-orders", "Purchase orders"},
        {"(app)/suppliers", "Suppliers"},
        {"(app)/gift-cards", "Gift cards"},
        {"(app)/vouchers", "Vouchers"},
        {"(app)/customers", "Customers"},
        {"(app)/customers/segments", "", true, "Segments"},
        {"(app)/customers/[id]", "Customer"},
        {"(app)/finance/expenses", "Expenses"},
        {"(app)/finance/expenses/new", "Record expense"},
        {"(app)/finance/accounts", "Accounts & statements"},
        {"(app)/finance/transactions", "Transactions"},
        {"(app)/finance/reports", "", true, "Reports"},
        {"(app)/analytics", "Analytics overview"},
        {"(app)/analytics/live", "Live visitors"},
        {"(app)/analytics/traffic", "Traffic analytics"},
        {"(app)/analytics/behavior", "Customer behavior"},
        {"(app)/analytics/sales", "Sales analytics"},
        {"(app)/marketing", "Marketing overview"},
        {"(app)/marketing/share-links", "Share links"},
        {"(app)/marketing/promotions", "Promotions"},
        {"(app)/marketing/programs", "Programs"},
        {"(app)/discounts", "Discounts"},
        {"(app)/online-store/themes", "Themes"},
        {"(app)/online-store/files", "Files"},
        {"(app)/online-store/pages", "Pages"},
        {"(app)/online-store/navigation", "Navigation"},
        {"(app)/online-store/preferences", "Store preferences"},
        {"(app)/settings", "Settings"},
        {"(app)/settings/myaccount", "", true, "My account"},
        {"(app)/settings/general", "General settings"},
        {"(app)/settings/locations", "Locations"},
        {"(app)/settings/domains", "Domains"},
        {"(app)/settings/policies", "Policies"},
        {"(app)/settings/security", "", true, "Security"},
        {"(app)/support/help-center", "", true, "Help center"},
        {"(app)/support/contact", "", true, "Contact support"},
        // Where search results and notifications lead.
        {"(app)/order/[id]", "Order"},
        // Titled before their screens exist; until then they are not found.
        {"(app)/create-order", "Create order", false},
        {"(app)/collections/new", "New collection", false},
        {"(app)/customers/new", "New customer", false},
        {"(app)/discounts/new", "New discount", false},
        {"(app)/vouchers/new", "New voucher", false},
        {"(app)/gift-cards/new", "New gift card", false},
        {"(app)/price-lists/new", "New price list", false},
        {"(app)/purchase-orders/new", "New purchase order", false},
        {"(app)/transfers/new", "New transfer", false},
        {"(app)/finance/settings", "Expenses", false},
        {"(app)/marketing/programs/new", "New program", false},
        {"(app)/marketing/programs/edit", "Edit program", false},
        {"(app)/online-store/pages/new", "New page", false},
        {"(app)/settings/users", "Users & permissions", false},
        {"(app)/settings/payments", "Payments", false},
        {"(app)/settings/payments/payout", "Payout method", false},
        {"(app)/settings/checkout", "Checkout settings", false},
        {"(app)/settings/customers", "Customer settings", false},
        {"(app)/settings/shipping", "Shipping & delivery", false},
        {"(app)/settings/channels", "Channels & integrations", false},
        {"(app)/finance/accounts/[id]", "Account statements", false},
        {"(app)/finance/expenses/[id]", "Expense record", false},
        {"(app)/collections/[id]", "Collection", false},
        {"(app)/customers/segments/[id]", "Customer segment", false},
        {"(app)/discounts/[id]", "Discount", false},
        {"(app)/vouchers/[id]", "Voucher", false},
        {"(app)/gift-cards/[id]", "Gift card", false},
        {"(app)/price-lists/[id]", "Price list", false},
        {"(app)/purchase-orders/[id]", "Purchase order", false},
        {"(app)/suppliers/[id]", "Supplier", false},
        {"(app)/transfers/[id]", "Transfer", false},
        {"(app)/online-store/pages/[id]", "Edit page", false},
        {"(app)/online-store/navigation/[id]", "Edit menu", false},
        {"(app)/online-store/themes/[id]/customize", "Customize theme", false},
    };
    for (const auto& tool : TOOLS())
      p.push_back({"(app)/tools/" + tool.slug, "", true, tool.name});
    return p;
  }();
  return list;
}

} // namespace

void defineShellLayouts(ui::RouteTable& routes) {
  routes.addLayout(
      "(app)", [] { return std::make_unique<AppLayout>(); }, ui::LayoutKind::Stack, appGuard);
  routes.addLayout(
      "(app)/(tabs)", [] { return std::make_unique<TabsLayout>(); }, ui::LayoutKind::Tabs);
}

void defineShellRoutes(ui::RouteTable& routes) {
  routes.add("(app)/tools", [](const ui::RouteMatch&) { return std::make_unique<ToolsScreen>(); });
  routes.add(
      "(app)/(tabs)/account",
      [](const ui::RouteMatch&) { return std::make_unique<AccountScreen>(); }, "Account");
}

void defineShellPlaceholders(ui::RouteTable& routes) {
  for (const auto& place : places()) {
    if (!place.title.empty() || !place.permissions.empty())
      routes.addTitle(place.pattern, place.title, place.permissions);
    if (!place.placeholder || answered(routes, place.pattern)) continue;
    routes.add(place.pattern,
               placeholderScreen(place.heading.empty() ? place.title : place.heading));
  }
}

} // namespace vx::shell
