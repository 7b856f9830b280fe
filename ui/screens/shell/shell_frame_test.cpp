/*
 * Checks the shell's helper functions directly and the running shell through a test harness. The
 * plain tests pass values in and compare results, with no sign-in. The fixture tests write a
 * session into the auth store, open an address at a chosen window size, then click and read the
 * rendered tree. Sign-in comes before the address is opened, because the guard sends a signed-out
 * visit to the login page. Width decides which controls exist: tests of the tab bar stay below
 * 1024 points, tests of the sidebar use 1024 or more.
 */
#include "ui/app/routes.h"
#include "ui/core/storage/local_storage.h"
#include "ui/screens/products/products_routes.h"
#include "ui/screens/shell/navigation.h"
#include "ui/screens/shell/page_title.h"
#include "ui/screens/shell/pinned_tools_store.h"
#include "ui/screens/shell/responsive.h"
#include "ui/screens/shell/shell_test_support.h"

#include <gtest/gtest.h>

namespace vx::shell {
namespace {

using nlohmann::json;

// With the Products tab as its area declares it (the permission its button needs).
class ShellFrameTest : public testing::ShellFixture {
public:
  // The fixture runs these extra routes before the shell's placeholders, so whatever the products
  // area registers is already in the table when the shell looks for gaps.
  ShellFrameTest() : ShellFixture(products::defineProductRoutes) {}
};

// Content width is the window less the sidebar: 1440 - 240 = 1200 and 1024 - 240 = 784. Below 1024
// the sidebar measures 0 and the content takes the full width.
TEST(Responsive, WidthClassesAndTheirMeasures) {
  struct Case {
    int width;
    const char* breakpoint;
    int columns, sidebar, content;
  };
  // Each limit is tried on both sides, 1024 against 1023 and 768 against 767, so an off-by-one in
  // either comparison fails here.
  for (const Case& c : {Case{1440, "desktop", 4, 240, 1200}, Case{1024, "desktop", 4, 240, 784},
                        Case{1023, "tablet", 3, 0, 1023}, Case{768, "tablet", 3, 0, 768},
                        Case{767, "mobile", 2, 0, 767}, Case{375, "mobile", 2, 0, 375}}) {
    Responsive r = responsiveFor(c.width, 700);
    EXPECT_EQ(r.breakpoint, c.breakpoint) << c.width;
    EXPECT_EQ(r.columns, c.columns) << c.width;
    EXPECT_EQ(r.sidebarWidth, c.sidebar) << c.width;
    EXPECT_EQ(r.contentMaxWidth, c.content) << c.width;
    EXPECT_EQ(r.isDesktop, c.width >= 1024);
    EXPECT_TRUE(r.isWeb);
  }
}

// One open page is resized across the limit and back, which also proves that a resize renders
// again without a new navigation.
TEST_F(ShellFrameTest, The1023PointWindowIsNarrowAnd1024ShowsTheSidebar) {
  signIn();
  h.open("/", 1023, 800);
  EXPECT_TRUE(h.button("Open menu").exists());
  EXPECT_FALSE(h.bySelector("aside", "class", "app-sidebar").exists());
  EXPECT_TRUE(h.bySelector("nav", "aria-label", "Tabs").exists());

  h.resize(1024, 800);
  EXPECT_TRUE(h.bySelector("aside", "class", "app-sidebar").exists());
  EXPECT_FALSE(h.button("Open menu").exists());
  EXPECT_FALSE(h.bySelector("nav", "aria-label", "Tabs").exists());
  EXPECT_TRUE(h.button("Search or jump to…").exists());
#if defined(__linux__)
  // The text of the button joins label and shortcut without a space, hence the run-together
  // string.
  EXPECT_EQ(h.button("Search or jump to…").text(), "Search or jump to…Ctrl+K") << "not ⌘K";
#endif

  h.resize(1023, 800);
  EXPECT_FALSE(h.bySelector("aside", "class", "app-sidebar").exists());
}

// Covers the guard in both directions: arriving without a session, and losing the session while a
// page is open.
TEST_F(ShellFrameTest, SignedOutGoesToSignInAndSigningOutLeavesTheShell) {
  h.open("/orders");
  EXPECT_EQ(h.currentPath(), "/login");
  signIn();
  // The group segment is accepted in a target but left out of the resulting path. The drafts page
  // is answered by the shell's placeholder, whose text is checked below.
  h.open("/(app)/drafts");
  EXPECT_EQ(h.currentPath(), "/drafts");
  EXPECT_TRUE(h.sees("This area is not available yet"));
  // Only the flag in the store changes here; the log-out action is not involved. The shell must
  // react to the state itself once the loop runs idle.
  session::useAuthStore().set([](session::AuthState& s) { s.isAuthenticated = false; });
  h.idle();
  EXPECT_EQ(h.currentPath(), "/login");
  EXPECT_FALSE(h.bySelector("aside", "class", "app-sidebar").exists());
}

TEST_F(ShellFrameTest, TabButtonsFollowThePermissionsWhileTheSidebarListsEverything) {
  // Orders asks for manage_orders, and Customers accepts view_customers as one of two keys.
  // Neither permission opens Products, so its button stays away.
  signIn(staffWith({"manage_orders", "view_customers"}));
  h.open("/", 800, 900);
  EXPECT_TRUE(h.button("Home").exists());
  EXPECT_TRUE(h.button("Orders").exists());
  EXPECT_TRUE(h.button("Customers").exists());
  EXPECT_FALSE(h.button("Products").exists());
  EXPECT_TRUE(h.button("More").exists());

  // An empty permission list is still a staff record. Passing nothing to signIn would make this
  // the owner, who is not limited by staff permissions. The open interface must drop the buttons
  // without navigating again.
  signIn(staffWith({}));
  h.idle();
  EXPECT_FALSE(h.button("Orders").exists());
  EXPECT_FALSE(h.button("Customers").exists());

  h.resize(1280, 900);
  auto entry = h.bySelector("button", "data-nav", "Products");
  EXPECT_TRUE(entry.exists()) << "the sidebar still lists Products";
}

TEST_F(ShellFrameTest,
       OnTransactionsTheFifthButtonReadsFinancesAndTheSidebarHighlightsTransactions) {
  signIn();
  // At 800 points the tab bar is shown, and its fifth button depends on the path: under finance it
  // reads Finances and replaces More.
  h.open("/(app)/finance/transactions", 800, 900);
  auto fifth = h.button("Finances");
  ASSERT_TRUE(fifth.exists());
  EXPECT_EQ(fifth.attr("aria-current"), "page");
  EXPECT_FALSE(h.button("More").exists());

  h.resize(1280, 900);
  auto highlighted = h.bySelector("button", "aria-current", "page");
  // Exactly one button may be current. The sub-entry takes the mark, and its parent Finances shows
  // activity by its icon alone.
  ASSERT_EQ(highlighted.count(), 1u);
  EXPECT_EQ(highlighted.attr("data-nav"), "Transactions");
  auto finances = h.bySelector("button", "data-nav", "Finances");
  EXPECT_EQ(finances.attr("aria-current"), "");
  // The icon is read as the button's first child, so putting another element before it breaks
  // these checks.
  const html::Node& icon = finances.node().children().front();
  EXPECT_EQ(*icon.attr("data-icon"), "card") << "Finances shows its filled icon";
  auto orders = h.bySelector("button", "data-nav", "Orders");
  // Orders is at rest here, so it has the outline name that top() builds: "receipt" plus
  // "-outline".
  EXPECT_EQ(*orders.node().children().front().attr("data-icon"), "receipt-outline");
  EXPECT_TRUE(h.sees("Expenses")) << "the active entry's sub-entries are shown";
  EXPECT_FALSE(h.sees("Abandoned checkouts")) << "a closed entry's are not";

  h.bySelector("button", "data-nav", "Orders").click();
  EXPECT_EQ(h.currentPath(), "/orders");
  EXPECT_TRUE(h.sees("Abandoned checkouts")) << "pressing an entry opens its sub-entries";
  EXPECT_EQ(h.bySelector("button", "aria-current", "page").attr("data-nav"), "Orders");
}

// An exact key matches its own address and nothing below it: "tools" is active on /tools but not
// on /tools/invoices. Other keys also cover deeper addresses, as "finance" does for
// /finance/transactions. Whole words count, so /order/abc does not activate "orders". Groups,
// "index" and the query are ignored.
TEST(Navigation, ActiveEntriesFollowTheMatchRules) {
  struct Case {
    const char* path;
    const char* key;
    bool exact;
    bool active;
  };
  for (const Case& c :
       {Case{"/", "/", true, true}, Case{"/(tabs)", "/", true, true},
        Case{"/index", "/", true, true}, Case{"/orders", "/", true, false},
        Case{"/tools", "tools", true, true}, Case{"/tools/invoices", "tools", true, false},
        Case{"/tools/invoices", "tools/invoices", false, true},
        Case{"/online-store/pages/abc", "online-store/pages", false, true},
        Case{"/online-store/themes", "online-store/pages", false, false},
        Case{"/orders?tab=drafts", "orders", false, true},
        Case{"/order/abc", "orders", false, false},
        Case{"/finance/transactions", "finance", false, true}}) {
    EXPECT_EQ(isMatchActive(c.path, c.key, c.exact), c.active) << c.path << " " << c.key;
  }
  // Tab buttons follow broader rules than the entries above: /order/abc lights Orders here
  // although the key "orders" does not match it.
  TabVisibility all;
  EXPECT_EQ(activeTabButton("/", all), TabButton::Home);
  EXPECT_EQ(activeTabButton("/order/abc", all), TabButton::Orders);
  EXPECT_EQ(activeTabButton("/inventory", all), TabButton::Products);
  EXPECT_EQ(activeTabButton("/customers/segments", all), TabButton::Customers);
  EXPECT_EQ(activeTabButton("/settings/general", all), TabButton::More);
  EXPECT_EQ(activeTabButton("/notifications", all), TabButton::None);
  TabVisibility noProducts;
  // With its button hidden, a products address lights no button at all; it does not fall back to
  // More.
  noProducts.products = false;
  EXPECT_EQ(activeTabButton("/inventory", noProducts), TabButton::None);
  // The fifth button's label comes from the path alone: the account page gives "Store", the tools
  // page "More".
  EXPECT_EQ(fifthButton("/account").label, "Store");
  EXPECT_EQ(fifthButton("/tools").label, "More");
}

TEST(PageTitle, ExactPathsThenPatternsWithoutGroupsOrTrailingSlash) {
  // The titles each area's routes declare, as the app assembles them.
  vx::testing::ScreenHarness h(app::defineRoutes);
  // This is the table of the whole app rather than the fixture's smaller one, so a title changed
  // in any area can fail this test.
  const ui::RouteTable& routes = h.routes();
  struct Case {
    const char* path;
    const char* title;
  };
  // The fixed address /customers/new must win over the pattern that also fits /customers/abc. An
  // address that fits no pattern, such as /order/a/b with its extra word, or that has no title
  // gets the bare app name.
  for (const Case& c :
       {Case{"/", "Home · Vendrix Seller"}, Case{"/(app)/(tabs)", "Home · Vendrix Seller"},
        Case{"/order/65f0a1/", "Order · Vendrix Seller"},
        Case{"/(app)/order/65f0a1", "Order · Vendrix Seller"},
        Case{"/customers/new", "New customer · Vendrix Seller"},
        Case{"/customers/segments/abc", "Customer segment · Vendrix Seller"},
        Case{"/customers/abc", "Customer · Vendrix Seller"},
        Case{"/online-store/themes/t1/customize", "Customize theme · Vendrix Seller"},
        Case{"/finance/transactions?page=2", "Transactions · Vendrix Seller"},
        Case{"/login", "Log in · Vendrix Seller"},
        Case{"/product/add", "Add product · Vendrix Seller"},
        Case{"/product/65f0a1", "Product · Vendrix Seller"},
        Case{"/collections/new", "New collection · Vendrix Seller"},
        Case{"/invite/t0k3n", "Join store · Vendrix Seller"}, Case{"/order/a/b", "Vendrix Seller"},
        Case{"/notifications", "Vendrix Seller"}}) {
    EXPECT_EQ(documentTitleFor(routes, c.path), c.title) << c.path;
  }
}

TEST_F(ShellFrameTest, AnOrderReachedWithATrailingSlashIsTitledOrder) {
  signIn();
  // The title updater is installed before the page opens, so the navigation that follows is the
  // one it has to pick up.
  installPageTitle(h.app());
  h.open("/order/65f0a1b2c3d4e5f601234567/");
  EXPECT_EQ(h.title(), "Order · Vendrix Seller");
  EXPECT_TRUE(h.sees("This area is not available yet"));
}

// Follows one pin through the places it shows up in: the tools page, the sidebar, the stored list
// and the More panel.
TEST_F(ShellFrameTest, PinningInvoicesPutsItAfterBrowseToolsAndEarlierPins) {
  signIn();
  h.open("/(app)/tools");
  h.button("Pin QR code generator").click();
  h.button("Pin Invoices").click();
  EXPECT_TRUE(h.button("Unpin Invoices").exists());

  // The tools section is found by its position among the sidebar's sections, so adding or moving a
  // section means changing this index.
  auto tools = h.bySelector("div", "class", "nav-section").nth(2);
  std::vector<std::string> labels;
  // Children without a data-nav attribute are not entries and are skipped.
  for (const auto& child : tools.node().children()) {
    if (const std::string* nav = child.attr("data-nav")) labels.push_back(*nav);
  }
  // Order printer is there without being pinned by this test: it is the default pin. New pins go
  // to the end in the order they were pressed.
  EXPECT_EQ(labels, (std::vector<std::string>{"Browse tools", "Order printer", "QR code generator",
                                              "Invoices"}));
  storage::LocalStorage local(h.context().get<storage::Database>());
  // Storage holds slugs, not labels, and is compared as exact text, so spacing and order in the
  // JSON count too.
  EXPECT_EQ(local.getItem("pinned_tools"), R"(["order-printer","qr-generator","invoices"])");

  h.button("Unpin Order printer").click();
  EXPECT_EQ(local.getItem("pinned_tools"), R"(["qr-generator","invoices"])");
  // The More panel lists only pinned tools that are live.
  h.open("/");
  // The More button belongs to the narrow layout, so the window must shrink before it can be
  // pressed.
  h.resize(800, 900);
  h.button("More").click();
  EXPECT_TRUE(h.bySelector("div", "class", "more-panel").exists());
  EXPECT_TRUE(h.byText("Invoices", true).exists());
  EXPECT_FALSE(h.byText("QR code generator", true).exists());
}

TEST(PinnedTools, AStoredListThatIsNotAnArrayAndUnknownSlugs) {
  testing::TempDir dir;
  storage::Database db(dir.path() / "profile");
  storage::LocalStorage local(db);
  // Valid JSON of the wrong shape: an object, not an array. The store must ignore it and return to
  // the default pin.
  local.setItem("pinned_tools", R"({"0":"invoices"})");
  PinnedToolsStore wrongShape(db);
  wrongShape.hydrate();
  EXPECT_EQ(wrongShape.pinnedSlugs(), std::vector<std::string>{"order-printer"});

  local.setItem("pinned_tools", R"(["retired-tool","invoices"])");
  PinnedToolsStore stored(db);
  stored.pin("invoices"); // reads the stored list first and appends nothing twice
  // The unknown slug stays in the stored list, so pinning does not throw away entries this build
  // cannot show. The section below simply leaves it out.
  EXPECT_EQ(stored.pinnedSlugs(), (std::vector<std::string>{"retired-tool", "invoices"}));
  std::vector<std::string> shown;
  for (const auto& item : toolsSection(stored.pinnedSlugs()).items)
    shown.push_back(item.label);
  EXPECT_EQ(shown, (std::vector<std::string>{"Browse tools", "Invoices"}));
}

TEST_F(ShellFrameTest, TheMorePanelNavigatesAMomentAfterClosing) {
  signIn();
  h.open("/", 800, 900);
  h.button("More").click();
  EXPECT_TRUE(h.button("Close More").exists());
  h.byText("Analytics", true).click();
  // The panel closes within the click, while the path is still the old one: navigateAfter closes
  // first and navigates from a delayed task.
  EXPECT_FALSE(h.bySelector("div", "class", "more-panel").exists());
  EXPECT_EQ(h.currentPath(), "/");
  // The delay is kMoreNavigateDelayMs, 100 ms. At 99 nothing has moved, and one more millisecond
  // completes it.
  h.advance(99);
  EXPECT_EQ(h.currentPath(), "/");
  h.advance(1);
  EXPECT_EQ(h.currentPath(), "/analytics");
}

TEST_F(ShellFrameTest, TheBusinessMenuLogsOutAfterTheConfirmation) {
  signIn();
  h.open("/", 1280, 900);
  EXPECT_TRUE(h.sees("Mama Mboga"));
  h.button("Business menu").click();
  EXPECT_TRUE(h.sees("wanjiru@example.co.ke"));
  h.byRole("menuitem", "Log out").click();
  EXPECT_TRUE(h.sees("Are you sure you want to log out?"));
  // Cancelling must leave both the page and the session as they were; the second round then takes
  // the other answer.
  h.button("Cancel").click();
  EXPECT_EQ(h.currentPath(), "/");
  EXPECT_TRUE(session::useAuthStore().state().isAuthenticated);

  h.button("Business menu").click();
  h.byRole("menuitem", "Log out").click();
  h.bySelector("button", "class", "btn btn-danger").click();
  // Logging out runs as a task of the app, so the test waits for that work to finish before it
  // reads the store and the path.
  h.settle();
  EXPECT_FALSE(session::useAuthStore().state().isAuthenticated);
  EXPECT_EQ(h.currentPath(), "/login");
}

} // namespace
} // namespace vx::shell
