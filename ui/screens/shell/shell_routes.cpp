/*
 * Fills the route table with the shell's layouts, its own two screens and a list of places known
 * before their areas exist. The list gives each place a pattern plus, where it has them, a title,
 * permissions and navigation entries. The last step walks that list and compares it with what the
 * table already holds: titles go in directly, entries only if no equal one is declared,
 * placeholders only if no screen answers the address. Since both checks read the table as it
 * stands at that moment, an area registered afterwards would not be noticed.
 */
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
  // For example, "(app)/(tabs)/customers" and "(app)/customers" both become "/customers", and
  // "(app)/order/[id]" becomes "/order/[]".
  std::string out, word;
  // Ends the current word and either appends or drops it. Empty words, from a leading or doubled
  // slash, vanish, so they never add a slash to the result.
  auto flush = [&] {
    if (word.empty() || word == "index" ||
        (word.size() >= 2 && word.front() == '(' && word.back() == ')')) {
      word.clear();
      return;
    }
    // The word cannot be empty here, so front() is valid. Dropping the parameter's name makes
    // "[id]" equal to a parameter of any other name, while a fixed word such as "new" stays
    // distinct from it.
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
  // The last word has no slash after it, so the loop leaves it pending. Without this call
  // "(app)/drafts" would come out as "/".
  flush();
  // When all words were dropped the address is the root, as for "(app)/(tabs)/index".
  return out.empty() ? "/" : out;
}

// Tells whether a screen already serves this address, under whatever groups or parameter names it
// was registered. Placeholders added earlier in the same pass count as well.
bool answered(const ui::RouteTable& routes, const std::string& pattern) {
  const std::string shape = addressShape(pattern);
  for (const auto& r : routes.routes()) {
    // A record without a factory has no screen to show, so it does not hold the placeholder back.
    if (r.factory && addressShape(r.pattern) == shape) return true;
  }
  return false;
}

// An area that came declares its own entry; the place's then steps aside like its placeholder.
bool declared(const ui::RouteTable& routes, const ui::NavEntry& entry) {
  // Parent and label together identify an entry; pattern, order and icon are not compared. An area
  // that changes the label gets its entry listed beside the shell's, so the two texts have to stay
  // equal.
  for (const auto& e : routes.navEntries()) {
    if (e.parent == entry.parent && e.label == entry.label) return true;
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

  // Adds an entry of the navigation tree leading here.
  Place nav(ui::NavEntry entry) && {
    // Entries accumulate, so calls can be chained. The Themes place uses this to carry both the
    // top entry "Online Store" and its first sub-entry.
    entries.push_back(std::move(entry));
    // Hands the place on by value. Returning a reference would leave it pointing into the
    // temporary that the list is built from.
    return std::move(*this);
  }

  // Kept with its groups, because they decide which layouts surround the page; addressShape
  // removes them only for comparing.
  std::string pattern;
  // Empty when the address has no page title; the placeholder then takes its text from `heading`.
  std::string title;
  // False registers the title alone, so until an area brings a screen the address is not found.
  bool placeholder;
  std::string heading;
  std::vector<std::string> permissions; // any one of them offers it in the navigation
  std::vector<ui::NavEntry> entries;
};

// A top entry of the navigation: `icon` is the filled icon, its outline the resting one.
ui::NavEntry top(int order, std::string label, const std::string& icon, std::string match,
                 std::string section = "") {
  // The parent stays empty, which sets a top entry apart from one made by sub(). With icon
  // "receipt" the active icon is "receipt" and the resting one "receipt-outline", so both names
  // must exist in the icon set.
  ui::NavEntry e;
  e.section = std::move(section);
  e.label = std::move(label);
  e.activeIcon = icon;
  e.icon = icon + "-outline";
  e.match = std::move(match);
  // Orders are spaced by tens, which leaves room for an area to place its entry between two of
  // these.
  e.order = order;
  return e;
}

// An entry under the top entry whose match key is `parent`; without `match`, it matches the
// last word of its address.
ui::NavEntry sub(std::string parent, int order, std::string label, std::string match = "") {
  // `parent` has to equal the top entry's match key, not its label: "online-store", not "Online
  // Store". Icons are left empty.
  ui::NavEntry e;
  e.parent = std::move(parent);
  e.label = std::move(label);
  e.match = std::move(match);
  e.order = order;
  return e;
}

// Built once, on the first call, and shared from then on. The order of the rows matters, since an
// earlier placeholder takes the address from a later row of the same shape.
const std::vector<Place>& places() {
  static const std::vector<Place> list = [] {
    // Both customers rows have the shape "/customers". The tab row comes first and gets the
    // placeholder; the later row finds the address answered and adds just its title and navigation
    // entry. Swapping them would put the placeholder outside the tabs. Rows in plain braces go
    // through the constructor, so a row of two values gets a placeholder, no heading and no
    // permissions.
    std::vector<Place> p = {
        // Tab screens first: "/customers" is then the Customers tab.
        Place("(app)/(tabs)/index", "Home").nav([] {
          // top() has no parameter for an exact match, so the entry is adjusted in a lambda. Exact
          // matching keeps Home from lighting up on other pages: "/orders" does not match the key
          // "/".
          auto home = top(10, "Home", "home", "/");
          home.exact = true;
          return home;
        }()),
        Place("(app)/(tabs)/orders", "Orders", true, "", {std::string(session::kManageOrders)})
            .nav(top(20, "Orders", "receipt", "orders")),
        // "manage_customers" is not one of the nine keys; a staff record may still carry it.
        {"(app)/(tabs)/customers",
         "Customers",
         true,
         "",
         {std::string(session::kViewCustomers), "manage_customers"}},
        Place("(app)/(tabs)/finance", "Finances").nav(top(50, "Finances", "card", "finance")),
        // The navigation tree's places.
        Place("(app)/drafts", "Draft orders").nav(sub("orders", 10, "Drafts")),
        Place("(app)/abandoned-checkouts", "Abandoned checkouts")
            .nav(sub("orders", 20, "Abandoned checkouts")),
        Place("(app)/archived-orders", "", true, "Archived orders")
            .nav(sub("orders", 30, "Archived")),
        Place("(app)/collections", "Collections").nav(sub("products", 10, "Collections")),
        Place("(app)/inventory", "Inventory").nav(sub("products", 20, "Inventory")),
        Place("(app)/transfers", "Transfers").nav(sub("products", 30, "Transfers")),
        Place("(app)/price-lists", "Price lists").nav(sub("products", 40, "Price lists")),
        Place("(app)/purchase-orders", "Purchase orders")
            .nav(sub("products", 50, "Purchase orders")),
        Place("(app)/suppliers", "Suppliers").nav(sub("products", 60, "Suppliers")),
        Place("(app)/gift-cards", "Gift cards").nav(sub("products", 70, "Gift cards")),
        Place("(app)/vouchers", "Vouchers").nav(sub("products", 80, "Vouchers")),
        Place("(app)/customers", "Customers").nav(top(40, "Customers", "people", "customers")),
        Place("(app)/customers/segments", "", true, "Segments").nav([] {
          // Adjusted after creation in the same way, as sub() has no parameter for this flag.
          auto segments = sub("customers", 10, "Segments");
          segments.narrowOnly = true;
          return segments;
        }()),
        {"(app)/customers/[id]", "Customer"},
        Place("(app)/finance/expenses", "Expenses").nav(sub("finance", 10, "Expenses")),
        {"(app)/finance/expenses/new", "Record expense"},
        Place("(app)/finance/accounts", "Accounts & statements")
            .nav(sub("finance", 20, "Accounts & statements")),
        Place("(app)/finance/transactions", "Transactions").nav(sub("finance", 30, "Transactions")),
        Place("(app)/finance/reports", "", true, "Reports").nav(sub("finance", 40, "Reports")),
        Place("(app)/analytics", "Analytics overview")
            .nav(top(60, "Analytics", "bar-chart", "analytics")),
        Place("(app)/analytics/live", "Live visitors").nav(sub("analytics", 10, "Live")),
        Place("(app)/analytics/traffic", "Traffic analytics").nav(sub("analytics", 20, "Traffic")),
        Place("(app)/analytics/behavior", "Customer behavior")
            .nav(sub("analytics", 30, "Behavior")),
        Place("(app)/analytics/sales", "Sales analytics").nav(sub("analytics", 40, "Sales")),
        Place("(app)/marketing", "Marketing overview")
            .nav(top(70, "Marketing", "megaphone", "marketing")),
        Place("(app)/marketing/share-links", "Share links")
            .nav(sub("marketing", 10, "Share Links")),
        Place("(app)/marketing/promotions", "Promotions").nav(sub("marketing", 20, "Promotions")),
        Place("(app)/marketing/programs", "Programs").nav(sub("marketing", 30, "Programs")),
        Place("(app)/discounts", "Discounts").nav(top(80, "Discounts", "ticket", "discounts")),
        Place("(app)/online-store/themes", "Themes")
            .nav(top(100, "Online Store", "storefront", "online-store", "SALES CHANNELS"))
            .nav(sub("online-store", 10, "Themes", "online-store/themes")),
        Place("(app)/online-store/files", "Files").nav(sub("online-store", 20, "Files")),
        Place("(app)/online-store/pages", "Pages")
            .nav(sub("online-store", 30, "Pages", "online-store/pages")),
        Place("(app)/online-store/navigation", "Navigation")
            .nav(sub("online-store", 40, "Navigation", "online-store/navigation")),
        Place("(app)/online-store/preferences", "Store preferences")
            .nav(sub("online-store", 50, "Preferences", "online-store/preferences")),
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
    // Every tool gets an address from its slug, for example "(app)/tools/invoices". The title is
    // empty, so no page title is registered here and the tool's name serves as the placeholder's
    // heading. A tool added to TOOLS() needs no row of its own above.
    for (const auto& tool : TOOLS())
      p.push_back({"(app)/tools/" + tool.slug, "", true, tool.name});
    return p;
  }();
  return list;
}

} // namespace

// The guard is attached to "(app)" alone; the tabs layout is nested in it by its pattern and names
// no guard. Both factories build a new layout on each call, so state owned by a layout, such as
// the frame's open panels, starts afresh with it.
void defineShellLayouts(ui::RouteTable& routes) {
  routes.addLayout(
      "(app)", [] { return std::make_unique<AppLayout>(); }, ui::LayoutKind::Stack, appGuard);
  routes.addLayout(
      "(app)/(tabs)", [] { return std::make_unique<TabsLayout>(); }, ui::LayoutKind::Tabs);
}

// These two addresses have no row in places(), so nothing later in this code supplies them. The
// account screen therefore passes its title here, while the tools screen is added without one.
// Neither screen uses the route match.
void defineShellRoutes(ui::RouteTable& routes) {
  routes.add("(app)/tools", [](const ui::RouteMatch&) { return std::make_unique<ToolsScreen>(); });
  routes.add(
      "(app)/(tabs)/account",
      [](const ui::RouteMatch&) { return std::make_unique<AccountScreen>(); }, "Account");
}

// Handles each place in three steps: title, navigation entries, placeholder. The first two come
// before the skip below, so a place whose screen already exists still contributes its title and
// any entries not yet declared.
void defineShellPlaceholders(ui::RouteTable& routes) {
  for (const auto& place : places()) {
    // A row with neither is left out, such as "(app)/archived-orders". Permissions alone are
    // enough to register, because they are passed along in the same call as the title.
    if (!place.title.empty() || !place.permissions.empty())
      routes.addTitle(place.pattern, place.title, place.permissions);
    for (const auto& entry : place.entries) {
      // Entries are judged one at a time: an area that declares only "Themes" under "online-store"
      // replaces that sub-entry and leaves the top entry "Online Store" in place.
      if (!declared(routes, entry)) routes.addNavEntry(place.pattern, entry);
    }
    // The table is asked afresh for every place, so a placeholder added in an earlier round
    // already counts. This is what keeps two rows of one shape from both getting a screen.
    if (!place.placeholder || answered(routes, place.pattern)) continue;
    // The heading wins where there is one: "(app)/archived-orders" shows "Archived orders", while
    // "(app)/drafts" has no heading and shows its title, "Draft orders".
    routes.add(place.pattern,
               placeholderScreen(place.heading.empty() ? place.title : place.heading));
  }
}

} // namespace vx::shell
