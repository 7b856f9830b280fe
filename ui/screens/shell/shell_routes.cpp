#include "ui/screens/shell/shell_routes.h"

#include "ui/screens/shell/account_screen.h"
#include "ui/screens/shell/app_layout.h"
#include "ui/screens/shell/placeholder_screen.h"
#include "ui/screens/shell/tabs_layout.h"
#include "ui/screens/shell/tools.h"
#include "ui/screens/shell/tools_screen.h"

#include <string>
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

const std::vector<std::string>& destinations() {
  static const std::vector<std::string> patterns = [] {
    std::vector<std::string> p = {
        // Tab screens first: "/customers" is then the Customers tab.
        "(app)/(tabs)/index",
        "(app)/(tabs)/orders",
        "(app)/(tabs)/customers",
        "(app)/(tabs)/finance",
        // The navigation tree.
        "(app)/drafts",
        "(app)/abandoned-checkouts",
        "(app)/archived-orders",
        "(app)/collections",
        "(app)/inventory",
        "(app)/transfers",
        "(app)/price-lists",
        "(app)/purchase-orders",
        "(app)/suppliers",
        "(app)/gift-cards",
        "(app)/vouchers",
        "(app)/customers",
        "(app)/customers/segments",
        "(app)/customers/[id]",
        "(app)/finance/expenses",
        "(app)/finance/expenses/new",
        "(app)/finance/accounts",
        "(app)/finance/transactions",
        "(app)/finance/reports",
        "(app)/analytics",
        "(app)/analytics/live",
        "(app)/analytics/traffic",
        "(app)/analytics/behavior",
        "(app)/analytics/sales",
        "(app)/marketing",
        "(app)/marketing/share-links",
        "(app)/marketing/promotions",
        "(app)/marketing/programs",
        "(app)/discounts",
        "(app)/online-store/themes",
        "(app)/online-store/files",
        "(app)/online-store/pages",
        "(app)/online-store/navigation",
        "(app)/online-store/preferences",
        "(app)/settings",
        "(app)/settings/myaccount",
        "(app)/settings/general",
        "(app)/settings/locations",
        "(app)/settings/domains",
        "(app)/settings/policies",
        "(app)/settings/security",
        "(app)/support/help-center",
        "(app)/support/contact",
        // Where search results and notifications lead.
        "(app)/order/[id]",
    };
    for (const auto& tool : TOOLS())
      p.push_back("(app)/tools/" + tool.slug);
    return p;
  }();
  return patterns;
}

std::string titleOf(const std::string& pattern) {
  if (pattern == "(app)/settings/myaccount") return "My account";
  if (pattern == "(app)/settings/security") return "Security";
  if (pattern == "(app)/support/help-center") return "Help center";
  if (pattern == "(app)/support/contact") return "Contact support";
  if (pattern == "(app)/archived-orders") return "Archived orders";
  if (pattern == "(app)/finance/reports") return "Reports";
  if (pattern == "(app)/customers/segments") return "Segments";
  const std::string prefix = "(app)/tools/";
  if (pattern.rfind(prefix, 0) == 0) {
    if (const Tool* tool = findTool(pattern.substr(prefix.size()))) return tool->name;
  }
  return ""; // the page title of the path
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
  routes.add("(app)/(tabs)/account",
             [](const ui::RouteMatch&) { return std::make_unique<AccountScreen>(); });
}

void defineShellPlaceholders(ui::RouteTable& routes) {
  for (const auto& pattern : destinations()) {
    if (answered(routes, pattern)) continue;
    routes.add(pattern, placeholderScreen(titleOf(pattern)));
  }
}

} // namespace vx::shell
