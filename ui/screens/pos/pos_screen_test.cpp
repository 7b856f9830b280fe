// The till against the sandbox's demo shop: adding by tile, search and scan, editing lines,
// discounts and the tender preview, customers, recent sales and the branch.
#include "ui/core/storage/forced_offline.h"
#include "ui/core/storage/sync_storage.h"
#include "ui/screens/pos/pos_screen.h"
#include "ui/screens/pos/pos_test_support.h"
#include "ui/screens/pos/till_location.h"

namespace vx::pos {
namespace {

using namespace testing;

// The till's scan tone: a sine made in the page, high for a hit and low for a miss; the sound
// files are other screens'.
json lastTone(::vx::testing::ScreenHarness& h) {
  EXPECT_TRUE(h.view().effectsOfKind("sound").empty()) << "no sound file at the till";
  auto tones = h.view().effectsOfKind("tone");
  if (tones.empty()) return json();
  json t = tones.back();
  return {{"frequency", t["frequency"]}, {"gain", t["gain"]}, {"durationMs", t["durationMs"]}};
}
// Where the till last put the keyboard's caret.
std::string lastFocus(::vx::testing::ScreenHarness& h) {
  auto focus = h.view().effectsOfKind("focus");
  return focus.empty() ? std::string() : focus.back().value("selector", "");
}
const json kHitTone = {{"frequency", 880}, {"gain", 0.05}, {"durationMs", 90}};
const json kMissTone = {{"frequency", 220}, {"gain", 0.05}, {"durationMs", 90}};

TEST_F(PosFixture, AddsByTileBySearchAndByAWedgeScan) {
  signIn();
  openTill();
  EXPECT_TRUE(tile(1).exists());
  EXPECT_FALSE(tile(38).exists()) << "a draft is not for sale";
  EXPECT_FALSE(tile(40).exists()) << "nor an archived product";

  tile(1).click();
  EXPECT_TRUE(h.sees("QUANTITY"));
  h.button("Add · Ksh 185").click();
  EXPECT_TRUE(has(cartText(), "Cart · 1"));
  // The dialog puts its quantity; it does not add to the line.
  tile(1).click();
  h.button("Add · Ksh 185").click();
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_TRUE(has(cartLines()[0], "1 × Ksh 185"));
  tile(1).click();
  h.button("Increase").click();
  h.button("Add · Ksh 370").click();
  EXPECT_TRUE(has(cartLines()[0], "2 × Ksh 185"));

  // The collection chips narrow the tiles.
  h.button("Gifts & crafts").click();
  EXPECT_EQ(h.bySelector("button", "class", "pos-tile column").count(), 4u);
  EXPECT_TRUE(tile(37).exists());
  EXPECT_FALSE(tile(1).exists());
  h.button("All").click();
  EXPECT_TRUE(tile(1).exists());

  h.button("Search").click();
  EXPECT_EQ(lastFocus(h), "#pos-search");
  h.byPlaceholder("Search name, SKU or barcode").fill("maize");
  EXPECT_TRUE(tile(2).exists());
  EXPECT_FALSE(tile(1).exists());
  h.byPlaceholder("Search name, SKU or barcode").fill("kcs-030");
  EXPECT_EQ(h.bySelector("button", "class", "pos-tile column").count(), 1u) << "by SKU";
  tile(30).click();
  h.button("Add · Ksh 1,250").click();
  EXPECT_EQ(cartLines().size(), 2u);
  h.button("Close search").click();
  EXPECT_TRUE(tile(1).exists());

  // A hardware scanner: one more unit on the line, the toast and the high tone.
  h.scan(productBarcode(1));
  EXPECT_TRUE(has(cartLines()[0], "3 × Ksh 185"));
  EXPECT_EQ(h.byTestId("scan-toast").text(), "White Sugar 1kg Ksh 185");
  EXPECT_EQ(lastTone(h), kHitTone);
  h.scan(variantBarcode(34, 2));
  ASSERT_EQ(cartLines().size(), 3u);
  EXPECT_TRUE(has(cartLines()[2], "Cotton T-Shirt M / Black 1 × Ksh 850"));
  EXPECT_EQ(h.byTestId("scan-toast").text(), "Cotton T-Shirt M / Black Ksh 850");
  h.scan("kcs-011");
  EXPECT_TRUE(has(cartLines()[3], "Drinking Water 1L"));
  h.scan(" 4006381333931 ");
  EXPECT_EQ(h.byTestId("scan-toast").text(), "Unknown code 4006381333931");
  EXPECT_EQ(lastTone(h), kMissTone);
  EXPECT_EQ(cartLines().size(), 4u) << "a miss changes nothing";
  h.advance(1799);
  EXPECT_TRUE(h.byTestId("scan-toast").exists());
  h.advance(1);
  EXPECT_FALSE(h.byTestId("scan-toast").exists());

  // A product-level code of a product with several active variants asks which one.
  json kanga = {{"_id", "66500200000000000000a001"},
                {"title", "Kanga Wrap"},
                {"price", 700},
                {"barcode", "5000000000017"},
                {"variants",
                 {{{"_id", "v1"}, {"name", "Red"}, {"price", 700}, {"is_active", true}},
                  {{"_id", "v2"}, {"name", "Blue"}, {"price", 700}, {"is_active", true}},
                  {{"_id", "v3"}, {"name", "Gold"}, {"price", 750}, {"is_active", true}}}}};
  sync::getTableStore("products").applyRow(kanga);
  h.idle();
  h.scan("5000000000017");
  EXPECT_EQ(h.byTestId("scan-toast").text(), "Choose variant Kanga Wrap");
  EXPECT_EQ(lastTone(h), kHitTone);
  EXPECT_TRUE(h.sees("SELECT ONE OR MORE"));
  h.button("Close").click();
  EXPECT_EQ(cartLines().size(), 4u);

  // No wedge while a dialog is open: the keys belong to the dialog.
  tile(2).click();
  h.scan(productBarcode(1));
  h.button("Close").click();
  EXPECT_TRUE(has(cartLines()[0], "3 × Ksh 185"));
  EXPECT_TRUE(has(cartText(), "Cart · 6"));

  // The wedge listens only in the sell mode.
  modeButton("Orders").click();
  EXPECT_TRUE(h.sees("Recent sales"));
  h.scan(productBarcode(1));
  EXPECT_TRUE(h.sees("Recent sales"));
  modeButton("Sell").click();
  EXPECT_TRUE(has(cartText(), "Cart · 6"));
}

TEST_F(PosFixture, VariantsAreChosenOnTheirAxesAndAnEditReplacesTheLine) {
  signIn();
  openTill();
  tile(34).click();
  EXPECT_TRUE(h.sees("SELECT ONE OR MORE"));
  EXPECT_TRUE(h.sees("SIZE · S"));
  EXPECT_TRUE(h.sees("COLOUR · Black"));
  // Nothing in the set yet: the main button adds the variant the chips name.
  h.button("White").click();
  EXPECT_TRUE(h.sees("COLOUR · White"));
  h.button("M").click();
  // M / White is out of stock: choosing M lands on M / Black, the one in stock.
  EXPECT_EQ(h.byTestId("matched-variant").text().rfind("M / Black", 0), 0u)
      << h.byTestId("matched-variant").text();
  h.button("Add").click();
  h.button("L").click();
  h.button("White").click();
  h.button("Add").click();
  EXPECT_TRUE(h.sees("SELECTED · 2"));
  h.button("Add 2 · Ksh 1,750").click();
  ASSERT_EQ(cartLines().size(), 2u);
  EXPECT_TRUE(has(cartLines()[0], "M / Black"));
  EXPECT_TRUE(has(cartLines()[1], "L / White 1 × Ksh 900"));

  // Editing the first line to another colour: the line becomes that variant, no second line.
  h.byTestId("cart-line").nth(0).click();
  EXPECT_TRUE(h.sees("QUANTITY"));
  h.button("Increase").click();
  h.button("S").click();
  h.button("White").click();
  h.button("Update · Ksh 1,700").click();
  ASSERT_EQ(cartLines().size(), 2u);
  EXPECT_TRUE(has(cartLines()[0], "S / White 2 × Ksh 850"));
  EXPECT_FALSE(has(cartText(), "M / Black"));

  // Editing it into the variant of the other line leaves one line of it.
  h.byTestId("cart-line").nth(0).click();
  h.button("L").click();
  h.byRole("button", "Update · Ksh 1,800").click();
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_TRUE(has(cartLines()[0], "L / White 2 × Ksh 900"));

  h.byTestId("cart-line").nth(0).click();
  h.button("Remove").click();
  EXPECT_TRUE(cartLines().empty());
}

TEST_F(PosFixture, DiscountsByAmountAndPercentAndTheTenderPreview) {
  signIn();
  openTill();
  h.scan(productBarcode(1));  // 185
  h.scan(productBarcode(30)); // 1,250
  EXPECT_TRUE(has(cartText(), "Subtotal Ksh 1,435"));
  EXPECT_TRUE(h.button("CHARGE Ksh 1,435").exists());

  h.byLabel("DISCOUNT (KES)").type("100");
  EXPECT_TRUE(has(cartText(), "Discount − Ksh 100"));
  EXPECT_TRUE(has(cartText(), "Total Ksh 1,335"));
  // The demo business has card payouts at 2.9 %: the preview charges what the sheet charges.
  EXPECT_TRUE(has(cartText(), "Cash Ksh 1,335"));
  EXPECT_TRUE(has(cartText(), "M-Pesa · incl. 1.5% fee Ksh 1,355"));
  EXPECT_TRUE(has(cartText(), "Card · incl. 2.9% fee Ksh 1,374"));
  EXPECT_TRUE(has(cartText(), "VAT included where applicable"));

  h.button("%").click();
  EXPECT_TRUE(h.byLabel("DISCOUNT (%)").exists());
  EXPECT_EQ(h.byLabel("DISCOUNT (%)").value(), "");
  EXPECT_FALSE(has(cartText(), "Discount")) << "switching the mode starts from nothing";
  h.byLabel("DISCOUNT (%)").fill("10");
  EXPECT_TRUE(has(cartText(), "Discount · 10% − Ksh 143.50"));
  EXPECT_TRUE(has(cartText(), "Total Ksh 1,291.50"));
  h.byLabel("DISCOUNT (%)").fill("150");
  EXPECT_TRUE(has(cartText(), "Total Ksh 0"));
  EXPECT_TRUE(h.button("CHARGE").exists()) << "no amount on the button at 0";
  EXPECT_FALSE(h.button("CHARGE").disabled());
  EXPECT_FALSE(has(cartText(), "M-Pesa · incl.")) << "no fees on nothing";

  // Without card payouts the cart previews no card price; with another rate, that rate.
  h.byLabel("DISCOUNT (%)").fill("");
  json seller = run.store().state().seller;
  seller["split_payments"] = false;
  run.store().setSeller(seller);
  h.idle();
  EXPECT_TRUE(has(cartText(), "M-Pesa · incl. 1.5% fee"));
  EXPECT_FALSE(has(cartText(), "Card · incl."));
  seller["split_payments"] = true;
  seller["transaction_fee_rates"]["card"] = 0.035;
  run.store().setSeller(seller);
  h.idle();
  EXPECT_TRUE(has(cartText(), "Card · incl. 3.5% fee Ksh 1,485")); // 1435 + 50.2 → 50

  // The charge button hands over to the payment sheet.
  h.button("CHARGE Ksh 1,435").click();
  EXPECT_TRUE(h.byTestId("tender-sheet").exists());
  h.button("Close").click();
  EXPECT_FALSE(h.byTestId("tender-sheet").exists());
  EXPECT_EQ(cartLines().size(), 2u) << "closing the sheet leaves the cart as it was";

  h.button("Clear").click();
  EXPECT_FALSE(h.byTestId("cart").exists()) << "no pane for an empty cart";
}

TEST_F(PosFixture, ANewCustomerIsQueuedWhenTheBackendCannotBeReached) {
  signIn();
  openTill();
  h.scan(productBarcode(1));
  h.button("Customer: Walk-in customer").click();
  EXPECT_FALSE(h.sees("On this sale"));
  EXPECT_EQ(lastFocus(h), "#pos-customer-search");
  EXPECT_EQ(h.byPlaceholder("Search name, phone or email").attr("id"), "pos-customer-search");
  h.byPlaceholder("Search name, phone or email").fill("Achieng Otieno");
  EXPECT_TRUE(h.button("Use \"Achieng Otieno\" for this sale only").exists());
  h.button("New customer").click();
  EXPECT_EQ(lastFocus(h), "#pos-new-first");
  EXPECT_EQ(h.byLabel("First name *").value(), "Achieng");
  EXPECT_EQ(h.byLabel("Last name").value(), "Otieno");
  h.button("Save & attach to sale").click();
  EXPECT_EQ(h.byRole("alert").text(), "A valid email is required");
  h.byLabel("Email *").fill("Achieng@Example.co.ke");
  h.byLabel("KRA PIN (optional, e.g. P051234567X)").fill("P05123456X");
  h.button("Save & attach to sale").click();
  EXPECT_EQ(h.byRole("alert").text(), "KRA PIN looks wrong - expected e.g. P051234567X");
  h.byLabel("KRA PIN (optional, e.g. P051234567X)").fill("p051234567x");
  EXPECT_EQ(h.byLabel("KRA PIN (optional, e.g. P051234567X)").value(), "P051234567X");

  // The backend cannot be reached: the create gets no answer (libcurl sends a request again by
  // itself on another pooled connection when a reused one closes without one, so every try is
  // dropped), and the first push fails too.
  ASSERT_EQ(sync::outboxSize(), 0u);
  sandbox.sandbox.dropNext("POST /buyers", 10);
  sandbox.sandbox.failNext("POST /sync/push", 1, 503);
  h.button("Save & attach to sale").click();
  h.settle();
  sandbox.sandbox.clearFaults();
  EXPECT_FALSE(h.sees("Save & attach to sale")) << "the picker closed";
  EXPECT_TRUE(h.button("Customer: Achieng Otieno").exists());
  auto entries = sync::outboxSnapshot();
  ASSERT_EQ(entries.size(), 1u) << "created on this device and queued";
  EXPECT_EQ(entries[0].table, "customers");
  EXPECT_EQ(entries[0].row["email"], "achieng@example.co.ke");
  EXPECT_EQ(entries[0].row["kra_pin"], "P051234567X");
  const std::string id = entries[0].row["_id"];
  EXPECT_TRUE(sync::getTableStore("customers").getSnapshot()->rows.contains(id));
  // The queue drains once the backend answers again.
  for (int i = 0; i < 10 && sync::outboxSize() > 0; ++i) {
    h.advance(2000);
    h.settle();
  }
  EXPECT_EQ(sync::outboxSize(), 0u);
  EXPECT_EQ(sandbox.get("/buyers/" + id, token)->status, 200);

  // The customers mode attaches a customer from the synced table, or a name for this sale.
  h.button("Remove customer").click();
  modeButton("Customers").click();
  h.byPlaceholder("Search customers").fill("fatuma");
  h.byText("Fatuma Hassan").click();
  EXPECT_TRUE(h.button("Customer: Fatuma Hassan").exists()) << "back in the sell mode";
  modeButton("Customers").click();
  EXPECT_TRUE(h.sees("On this sale: Fatuma Hassan"));
  h.byPlaceholder("Quick name for this sale (no account)").fill("Mama Njeri");
  h.button("Use").click();
  EXPECT_TRUE(h.button("Customer: Mama Njeri").exists());

  // Reachable again: the backend creates the next one.
  h.button("Remove customer").click();
  h.button("Customer: Walk-in customer").click();
  h.byPlaceholder("Search name, phone or email").fill("0712 345 678");
  h.button("New customer").click();
  EXPECT_EQ(h.byLabel("Phone").value(), "0712 345 678");
  h.byLabel("First name *").fill("Baraka");
  h.byLabel("Email *").fill("baraka@example.co.ke");
  h.button("Save & attach to sale").click();
  h.settle();
  EXPECT_TRUE(h.button("Customer: Baraka").exists());
}

TEST_F(PosFixture, RecentSalesShowSalesMadeOnThisDeviceAsSyncing) {
  signIn();
  openTill();
  storage::setForcedOffline(true);
  sync::OfflineOrderInput sale;
  sale.items.emplace_back("White Sugar 1kg", 185, 2);
  sale.sellerId = sb::demo::sellerId();
  sale.paymentMethod = "cash";
  auto recorded = sync::createOfflineOrder(sale);
  modeButton("Orders").click();
  EXPECT_TRUE(h.sees("Recent sales"));
  EXPECT_TRUE(h.sees("Sales today"));
  EXPECT_TRUE(h.button("Unsynced 1").exists());
  auto first = h.byTestId("sale-row").nth(0);
  EXPECT_TRUE(has(first.text(), recorded.orderNumber + " Syncing")) << first.text();
  first.click();
  // Made on this device, it has its client id: the receipt link is known at once.
  EXPECT_TRUE(h.button("Copy link").exists());
  EXPECT_TRUE(h.sees("Cash · paid"));
  h.button("Close").click();

  h.button("Unsynced 1").click();
  EXPECT_EQ(h.byTestId("sale-row").count(), 1u);
  h.byPlaceholder("Search order # or customer").fill("#1003");
  EXPECT_TRUE(h.sees("No orders match your search"));
  h.button("All").click();
  EXPECT_EQ(h.byTestId("sale-row").count(), 1u) << "#1003 among all sales";

  // Back online the sale syncs and the backend's number replaces the device's.
  h.byPlaceholder("Search order # or customer").fill("");
  storage::setForcedOffline(false);
  for (int i = 0; i < 10 && sync::outboxSize() > 0; ++i)
    h.settle();
  EXPECT_EQ(sync::outboxSize(), 0u);
  EXPECT_FALSE(h.button("Unsynced 1").exists());
  EXPECT_FALSE(has(h.byTestId("sale-row").nth(0).text(), "Syncing"));
}

// A title of any length is shown whole (the page's styles wrap or cut it); the money and the
// actions beside it are still there.
TEST_F(PosFixture, ASaleOfAProductWithAVeryLongTitleStillShowsItsMoneyAndActions) {
  signIn();
  openTill();
  storage::setForcedOffline(true);
  const std::string title(10000, 'M');
  sync::OfflineOrderInput sale;
  sale.items.emplace_back(title, 185, 2);
  sale.sellerId = sb::demo::sellerId();
  sale.paymentMethod = "cash";
  sale.customer = sync::OfflineCustomer{};
  sale.customer->name = std::string(10000, 'W');
  auto recorded = sync::createOfflineOrder(sale);
  modeButton("Orders").click();
  auto row = h.byTestId("sale-row").nth(0);
  EXPECT_TRUE(has(row.text(), recorded.orderNumber)) << row.text().substr(0, 200);
  EXPECT_TRUE(has(row.text(), fmtMoney(370))) << "the sale's total beside the long name";
  row.click();
  ASSERT_TRUE(h.byTestId("sale-line-total").exists());
  EXPECT_EQ(h.byTestId("sale-line-total").text(), fmtMoney(370));
  EXPECT_TRUE(h.sees(title)) << "the whole title is rendered, not cut";
  EXPECT_EQ(h.bySelector("div", "title", title).count(), 1u) << "and kept as the title";
  EXPECT_TRUE(h.sees(std::string(10000, 'W')));
  for (const char* action : {"Share", "Copy link", "Open", "Close"})
    EXPECT_TRUE(h.button(action).exists()) << action;
  h.button("Close").click();
  EXPECT_FALSE(h.byTestId("sale-line-total").exists());
}

TEST_F(PosFixture, CountsOfASaleTheBackendRecordedAreWholeNumbers) {
  signIn();
  // The backend keeps quantities and the item count as decimal numbers (2.0).
  auto sale = sandbox.post(
      "/sellers/me/pos/sale",
      {{"payment_method", "cash"},
       {"items",
        json::array({{{"product_id", sb::demo::productId(1)}, {"quantity", 2}, {"price", 185}}})}},
      token);
  ASSERT_EQ(sale->status, 201) << sale->body;
  openTill();
  modeButton("Orders").click();
  h.settle();
  const std::string number = "Walk-in customer Ksh 370"; // 2 × 185: no other sale has it
  auto rows = h.byTestId("sale-row");
  std::optional<std::size_t> at;
  // The sale reaches the list with the next pull of the orders.
  for (int tries = 0; tries < 20 && !at; ++tries) {
    for (std::size_t i = 0; i < rows.count(); ++i)
      if (has(rows.nth(i).text(), number)) at = i;
    if (!at) h.settle();
  }
  ASSERT_TRUE(at) << h.visibleText();
  auto row = rows.nth(*at);
  EXPECT_TRUE(has(row.text(), " · 2 items")) << row.text();
  EXPECT_FALSE(has(row.text(), "2.0")) << row.text();
  row.click();
  h.settle();
  EXPECT_TRUE(h.sees("2 × Ksh")) << h.visibleText();
  EXPECT_FALSE(h.sees("2.0 ×"));
  EXPECT_TRUE(h.sees(" · 1 item · ")) << "one item, not \"1 items\"";
}

TEST_F(PosFixture, TheTillsBranchIsChosenAndKept) {
  signIn();
  openTill();
  auto& till = useTillLocation();
  ASSERT_EQ(till.state().locations.size(), 2u);
  EXPECT_FALSE(till.state().location) << "two branches: none chosen by itself";
  h.button("Branch").click();
  EXPECT_TRUE(h.sees("Till branch"));
  h.button("Westlands Kiosk").click();
  EXPECT_EQ(till.state().location->id, sb::demo::locationId(2));
  EXPECT_EQ(storage::storage().get(kTillLocationKey)["name"], "Westlands Kiosk");
  EXPECT_TRUE(h.button("Branch").text() == "Westlands Kiosk");
}

TEST(TillLocation, ChoosesTheBranchAfterARefresh) {
  TillLocation a{"a", "Kilimani Shop"}, b{"b", "Westlands Kiosk"}, renamed{"a", "Kilimani"};
  using L = std::vector<TillLocation>;
  using O = std::optional<TillLocation>;
  struct Case {
    O current;
    L locations;
    O chosen;
  };
  for (const auto& c : std::vector<Case>{{a, {}, std::nullopt},
                                         {std::nullopt, {a}, a},
                                         {std::nullopt, {a, b}, std::nullopt},
                                         {a, {renamed, b}, renamed},
                                         {b, {a}, a},
                                         {O(TillLocation{"gone", "Old"}), {a, b}, std::nullopt}})
    EXPECT_EQ(chooseTillLocation(c.current, c.locations), c.chosen);
}

TEST_F(PosFixture, TheNarrowTillHasABottomBarAndAFullWindowCart) {
  signIn();
  openTill(600, 900);
  EXPECT_FALSE(h.byTestId("cart").exists());
  h.scan(productBarcode(1));
  EXPECT_TRUE(h.sees("1 item · Ksh 185"));
  h.button("View cart").click();
  EXPECT_TRUE(has(cartText(), "Cart · 1"));
  // Editing a line from the full-window cart closes it first.
  h.byTestId("cart-line").nth(0).click();
  EXPECT_FALSE(h.byTestId("cart").exists());
  h.button("Close").click();
  h.button("View cart").click();
  h.button("Close cart").click();
  EXPECT_FALSE(h.byTestId("cart").exists());
  // Leaving with lines in the cart asks first; staying keeps the cart.
  h.button("Exit").click();
  EXPECT_TRUE(h.sees("Leave the till?"));
  EXPECT_TRUE(h.sees("The item in the cart will be dropped."));
  h.button("Stay").click();
  h.advance(PosScreen::kExitAnimationMs);
  EXPECT_EQ(h.currentPath(), "/pos");
  EXPECT_TRUE(h.sees("1 item · Ksh 185"));
  h.button("Exit").click();
  h.button("Leave").click();
  h.advance(PosScreen::kExitAnimationMs);
  EXPECT_NE(h.currentPath(), "/pos");
}

TEST_F(PosFixture, AnEmptyTillIsLeftWithoutAsking) {
  signIn();
  openTill();
  h.button("Exit").click();
  EXPECT_FALSE(h.sees("Leave the till?"));
  h.advance(PosScreen::kExitAnimationMs);
  EXPECT_NE(h.currentPath(), "/pos");
}

// The tiles are a windowed list: a till opened again is a new list at its top, whatever the
// last one was scrolled to, and an offset past the end is where the browser clamps it.
TEST_F(PosFixture, AReopenedTillShowsItsFirstTiles) {
  signIn();
  openTill(1280, 600);
  auto grid = [&] { return h.bySelector("", "data-vlist", "pos-tiles"); };
  auto firstRow = [&] {
    return h.bySelector("div", "class", "vlist-row").nth(0).attr("data-index");
  };
  ASSERT_EQ(firstRow(), "0");
  h.sendEvent(grid().node(), "scroll", {{"top", 1100}, {"height", 480}});
  EXPECT_EQ(firstRow(), "2") << "scrolled down, the window follows";
  EXPECT_EQ(grid().attr("data-vlist-top"), "1100");
  h.button("Exit").click();
  h.advance(PosScreen::kExitAnimationMs);
  ASSERT_NE(h.currentPath(), "/pos");

  openTill(1280, 600);
  EXPECT_EQ(firstRow(), "0") << "the reopened till starts at its first row";
  EXPECT_EQ(grid().attr("data-vlist-top"), "0");

  // Far past the end (the page then reports where it clamped): the last rows, never none.
  h.sendEvent(grid().node(), "scroll", {{"top", 1e6}, {"height", 480}});
  EXPECT_GT(h.bySelector("button", "class", "pos-tile column").count(), 0u);
}

} // namespace
} // namespace vx::pos

namespace vx::pos {
namespace {
using namespace testing;

// The signed-in fixture signs staff in as well as the owner: a cashier sells at the same till.
TEST_F(PosFixture, ACashierSignedInSellsAtTheTill) {
  SignedInFixture::signIn(sb::demo::kCashierEmail);
  EXPECT_TRUE(session::useAuthStore().state().isStaff);
  openTill();
  EXPECT_FALSE(h.sees("Njeri")) << "the cashier's name, not the owner's: " << h.visibleText();
  tile(1).click();
  EXPECT_TRUE(h.sees("QUANTITY"));
}

} // namespace
} // namespace vx::pos
