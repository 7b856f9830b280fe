/*
 * Drives the palette through a simulated interface, with a test clock and a recorded backend, and
 * checks what the user would see and which requests go out. Time moves only through advance, and
 * settle lets the pending requests finish, so a test that expects results needs both, in that
 * order. The last test needs no interface and looks at the destination list directly.
 */
#include "ui/screens/shell/command_palette.h"
#include "ui/screens/shell/shell_test_support.h"

#include <gtest/gtest.h>

namespace vx::shell {
namespace {

using nlohmann::json;

class CommandPaletteTest : public testing::ShellFixture {
protected:
  // The requests made at sign-in are finished here, so they do not land in the middle of a test
  // that counts requests.
  void SetUp() override {
    signIn();
    h.open("/");
    h.settle(); // the unread count asked at sign-in
  }
  // One round of searching asks each of these three paths once, so a round raises the sum by 3.
  std::size_t searches() const {
    return requestsTo("/products/me") + requestsTo("/orders") + requestsTo("/buyers");
  }
  vx::testing::Locator input() { return h.byPlaceholder("Search or jump to…"); }
};

TEST_F(CommandPaletteTest, ModKTogglesThePaletteAndEscapeClosesIt) {
  EXPECT_FALSE(input().exists());
  h.pressHotkey("Mod+K");
  ASSERT_TRUE(input().exists());
  EXPECT_TRUE(h.sees("Jump to"));
  EXPECT_FALSE(h.view().effectsOfKind("focus").empty()) << "the search field takes the focus";
  h.pressHotkey("Mod+K");
  EXPECT_FALSE(input().exists());

  h.pressHotkey("Mod+K");
  // The text is typed only so that the reopened palette could show it if the query were kept.
  input().type("zz");
  h.pressHotkey("Escape");
  EXPECT_FALSE(input().exists());
  h.pressHotkey("Mod+K");
  EXPECT_EQ(input().value(), "") << "the palette starts afresh each time";
}

TEST_F(CommandPaletteTest, StockKeepsInventoryAndStockTakeAndSearchesOnlyFromTwoCharacters) {
  h.pressHotkey("Mod+K");
  // Counted as a difference, so requests made before this point do not matter.
  const std::size_t before = searches();
  input().type("s");
  h.advance(1000);
  h.settle();
  EXPECT_EQ(searches(), before) << "one character starts no search";

  input().type("t");
  // The pause is tested at its edge: nothing after 249 ms, then all three searches when the next
  // millisecond makes 250.
  h.advance(249);
  h.settle();
  EXPECT_EQ(searches(), before) << "not before 250 ms have passed since the last keystroke";
  h.advance(1);
  h.settle();
  EXPECT_EQ(searches(), before + 3);
  auto last = backend.requests();
  bool sawProductSearch = false;
  for (const auto& r : last) {
    if (r.path.ends_with("/products/me")) {
      sawProductSearch = true;
      EXPECT_EQ(r.param("search"), "st");
      EXPECT_EQ(r.param("limit"), "5");
    }
    // The order request is checked for its limit alone, because it carries no search text.
    if (r.path.ends_with("/orders")) {
      EXPECT_EQ(r.param("limit"), "50");
    }
  }
  EXPECT_TRUE(sawProductSearch);

  // The destinations are read before the clock moves, which shows that they are filtered without
  // waiting for a search. "Buyer directory" belongs to Customers, which "stock" does not match.
  input().type("ock");
  const std::string listed = h.bySelector("div", "class", "palette-list").text();
  EXPECT_NE(listed.find("Inventory"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Stock take"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Buyer directory"), std::string::npos) << listed;
  h.advance(250);
  h.settle();
  // The 6 is two rounds of three: one for "st" and one for "stock".
  EXPECT_EQ(searches(), before + 6) << "typing within 250 ms starts one search, not three";
}

TEST_F(CommandPaletteTest, ResultsAreListedAndTheArrowsAndEnterOpenOne) {
  // Each path gets a different case: a product that matches, two orders of which only the first
  // has "sugar" in its customer name, and a customer search that fails.
  backend.setHandler([](const httplib::Request& req, httplib::Response& res) {
    json body = json::object();
    if (req.path.ends_with("/products/me")) {
      body["products"] = json::array(
          {{{"_id", "p1"}, {"title", "Sugar 1kg"}, {"status", "active"}, {"price", 150}}});
    } else if (req.path.ends_with("/orders")) {
      body["orders"] = json::array(
          {{{"_id", "o1"},
            {"order_number", "#1001"}, // the backend's numbers carry their "#"
            {"status", "paid"},
            {"customer", {{"first_name", "Achieng"}, {"last_name", "Sugarman"}}}},
           {{"_id", "o2"}, {"order_number", "1002"}, {"customer", {{"first_name", "Baraka"}}}}});
    } else if (req.path.ends_with("/buyers")) {
      res.status = 500;
      body["error"] = "boom";
    }
    res.set_content(body.dump(), "application/json");
  });
  h.pressHotkey("Mod+K");
  input().type("sugar");
  h.advance(250);
  h.settle();
  EXPECT_TRUE(h.sees("Sugar 1kg"));
  EXPECT_TRUE(h.sees("#1001"));
  EXPECT_FALSE(h.sees("##1001")) << "one hash, whether or not the number has it";
  EXPECT_FALSE(h.sees("#1002")) << "orders are narrowed to the query";
  EXPECT_FALSE(h.bySelector("div", "aria-label", "Customers").exists())
      << "a failing search only empties its own group";

  // "sugar" matches no destination: the first row is the product.
  EXPECT_EQ(h.byRole("option").nth(0).attr("aria-selected"), "true");
  // There are two rows, the product at 0 and the order at 1. The keys move the selection 0, 1, 1,
  // 0, 1, so Enter opens order o1.
  input().press("ArrowDown");
  EXPECT_EQ(h.byRole("option").nth(1).attr("aria-selected"), "true");
  input().press("ArrowDown");
  EXPECT_EQ(h.byRole("option").nth(1).attr("aria-selected"), "true") << "the last row stays";
  input().press("ArrowUp");
  input().press("ArrowDown");
  input().press("Enter");
  EXPECT_FALSE(input().exists());
  // The palette is gone at once, but the route changes only after a short wait, hence the check on
  // both sides of the 80 ms.
  EXPECT_EQ(h.currentPath(), "/");
  h.advance(80);
  EXPECT_EQ(h.currentPath(), "/order/o1");
}

TEST_F(CommandPaletteTest, NothingMatchesOnceTheSearchesCameBackEmpty) {
  h.pressHotkey("Mod+K");
  // The text must match no destination either, since one "Jump to" row would keep the message
  // away.
  input().type("qqq");
  h.advance(250);
  h.settle();
  EXPECT_TRUE(h.sees("Nothing matches “qqq”"));
}

TEST(PaletteDestinations, ToolsCarryTheirFirstSentenceAndKeywords) {
  const PaletteDestination* printer = nullptr;
  for (const auto& d : paletteDestinations()) {
    if (d.title == "Order printer") printer = &d;
  }
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->subtitle, "Tool · Print invoices, packing slips, pick lists and receipts.");
  EXPECT_EQ(printer->target, "/(app)/tools/order-printer");
  std::vector<std::string> titles;
  // The padding and capitals check that the query is trimmed and lowered. Only the subtitle of
  // Finances contains the word, so the match does not come from a title or keyword.
  for (const auto* d : filterDestinations("  SETTLEMENT "))
    titles.push_back(d->title);
  EXPECT_EQ(titles, std::vector<std::string>{"Finances"});
}

} // namespace
} // namespace vx::shell
