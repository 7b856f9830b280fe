// The product editor against the sandbox backend: what is saved, online and offline.
#include "ui/scanning/barcode_images.h"
#include "ui/screens/products/products_test_support.h"

namespace vx::products {
namespace {

using namespace testing;
namespace demo = sandbox::demo;

// Starts each test signed in and opens demo products by number. The tests work on the page through
// its labels and then read the product back from the server, so they check what was stored as well
// as what is shown.
class ProductEditor : public ProductsFixture {
protected:
  void SetUp() override { signIn(); }
  void openProduct(int n) {
    open("/product/" + demo::productId(n));
    // Waiting for the Title field shows that the form has replaced the spinner. A fatal assertion
    // inside a helper ends just the helper, so the calling test runs on after a failure here.
    ASSERT_TRUE(h.byLabel("Title").exists()) << h.visibleText();
  }
};

// Builds a Size by Colour grid step by step and checks that adding a value later keeps what was
// typed in the existing rows. One variant price is left empty to show which price is stored for
// it.
TEST_F(ProductEditor, VariantsAreRebuiltFromOptionsAndSavedAtTheProductPrice) {
  openProduct(1); // White Sugar 1kg, KES 185, no variants
  h.byRole("switch", "Variants").check();
  h.byLabel("Option name").fill("Size");
  h.button("Add option").click();
  h.byLabel("New Size value").fill("S");
  h.button("Add Size value").click();
  h.byLabel("New Size value").fill("M");
  h.button("Add Size value").click();
  // Differs from the existing option in case alone and is still refused as a duplicate.
  h.byLabel("Option name").fill("size");
  h.button("Add option").click();
  EXPECT_TRUE(h.sees("An option with this name already exists"));
  h.byLabel("Option name").fill("Colour");
  h.button("Add option").click();
  h.byLabel("New Colour value").fill("Red");
  h.button("Add Colour value").click();
  EXPECT_TRUE(h.sees("2 variants"));
  h.byLabel("S / Red price").fill("200");
  h.byLabel("S / Red stock").fill("3");
  // Left empty until the save, where the payload replaces a price of 0 with the product's 185.
  h.byLabel("M / Red price").fill("");
  h.byLabel("M / Red stock").fill("4");

  // Two sizes times two colours give four rows. The Red rows keep their values, while the new Blue
  // rows start at the product's price with no stock.
  h.byLabel("New Colour value").fill("Blue");
  h.button("Add Colour value").click();
  EXPECT_TRUE(h.sees("4 variants"));
  EXPECT_EQ(h.byLabel("S / Red price").value(), "200");
  EXPECT_EQ(h.byLabel("S / Blue price").value(), "185");
  EXPECT_EQ(h.byLabel("S / Blue stock").value(), "0");
  EXPECT_EQ(h.byLabel("M / Blue price").value(), "185");

  saveFromBar();
  json saved = serverProduct(demo::productId(1));
  ASSERT_EQ(saved["variants"].size(), 4u) << saved.dump();
  // Keyed by name so the checks do not depend on the order in which the variants were stored.
  std::map<std::string, json> byName;
  for (const auto& v : saved["variants"])
    byName[v["name"].get<std::string>()] = v;
  EXPECT_EQ(byName["S / Red"]["price"], 200);
  EXPECT_EQ(byName["M / Red"]["price"], 185) << "an empty variant price saves at the product's";
  EXPECT_EQ(byName["S / Blue"]["stock"], 0);
  // 3 for S / Red plus 4 for M / Red, with nothing for the two Blue rows.
  EXPECT_EQ(saved["stock"], 7) << "the sum of the variants' stock";
  EXPECT_FALSE(h.sees("Unsaved changes"));
}

// Edits one price and checks that the first and last variants still carry their ids. An update
// that dropped them would break records elsewhere that name a variant by id.
TEST_F(ProductEditor, VariantsFromTheBackendKeepTheirIdsWhenSaved) {
  openProduct(34); // Cotton T-Shirt, Size x Colour
  EXPECT_TRUE(h.sees("6 variants"));
  EXPECT_TRUE(h.byLabel("S / Black price").exists()) << "Size stays the first option";
  // Prices as money text and stock as a count, however the record wrote the numbers.
  EXPECT_EQ(h.byLabel("L / White price").value(), "900.00");
  EXPECT_EQ(h.byLabel("M / Black stock").value(), "11");
  h.byLabel("S / Black price").fill("875");
  saveFromBar();
  json saved = serverProduct(demo::productId(34));
  ASSERT_EQ(saved["variants"].size(), 6u);
  EXPECT_EQ(saved["variants"][0]["_id"], demo::variantId(34, 1));
  EXPECT_EQ(saved["variants"][0]["price"], 875);
  EXPECT_EQ(saved["variants"][5]["_id"], demo::variantId(34, 6));
}

// Walks through three attempts to leave: with unsaved changes, after discarding them, and after
// saving. The first must stay on the page, and the other two must not carry the bar along.
TEST_F(ProductEditor, TheUnsavedBarNeverFollowsThePersonToAnotherPage) {
  open("/products");
  h.byRole("row", "Kiondo Basket").click();
  h.settle();
  h.byLabel("Title").fill("Kiondo Basket (large)");
  ASSERT_TRUE(h.sees("Unsaved changes"));
  // The sidebar does not leave a form with unsaved changes: the bar says why.
  h.button("Orders").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/product/" + demo::productId(36));
  EXPECT_TRUE(h.sees("Save or discard them before leaving this page."));
  // Discarded, the form is clean: the sidebar leads on, and no bar goes with it.
  h.button("Discard").click();
  EXPECT_FALSE(h.sees("Unsaved changes"));
  h.button("Orders").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/orders");
  EXPECT_FALSE(h.sees("Unsaved changes")) << h.visibleText();
  // Saved, the same.
  h.pageBack();
  h.settle();
  // The same title is typed again because the discard threw the first edit away.
  h.byLabel("Title").fill("Kiondo Basket (large)");
  saveFromBar();
  h.button("Customers").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/customers");
  EXPECT_FALSE(h.sees("Unsaved changes"));
}

// Enters a weight in pounds and stock per location, then adds a location that did not exist. The
// product's own stock is expected to follow the location rows.
TEST_F(ProductEditor, WeightIsSavedInGramsAndLocationRowsSumIntoStock) {
  openProduct(1);
  h.byLabel("Weight").fill("2");
  h.byLabel("Weight unit").select("lb");
  EXPECT_TRUE(h.byRole("row", "Kilimani Shop").exists());
  h.byLabel("Kilimani Shop available").fill("3");
  h.byLabel("Westlands Kiosk available").fill("4");
  h.byLabel("Westlands Kiosk committed").fill("2");
  // The columns are unavailable 0, committed 2, available 3 + 4 = 7, and on hand 0 + 2 + 7 = 9.
  EXPECT_EQ(h.byRole("row", "Total").text(), "Total 0 2 7 9");
  h.button("Add location").click();
  EXPECT_TRUE(h.sees("Every location is listed."));
  h.byLabel("Or create a new location").fill("Kakuma Store");
  h.button("Create location").click();
  h.settle();
  EXPECT_TRUE(h.byRole("row", "Kakuma Store").exists());
  saveFromBar();
  json saved = serverProduct(demo::productId(1));
  // 2 lb at 453.592 grams each.
  EXPECT_EQ(saved["weight"], 907.184);
  // The sum of the available counts. The 2 committed units are not part of it, and the new
  // location adds nothing.
  EXPECT_EQ(saved["stock"], 7);
  EXPECT_EQ(saved["inventory_locations"].size(), 3u);
  EXPECT_EQ(saved["inventory_locations"][2]["name"], "Kakuma Store");
  EXPECT_EQ(saved["inventory_locations"][1]["available"], 4);
  EXPECT_EQ(saved["inventory_locations"][1]["committed"], 2);
}

// Both edited fields are of the kind the queue carries, so the form ends up clean although the
// server has seen nothing yet.
TEST_F(ProductEditor, AnEditSavedWithoutNetworkIsQueuedAndSyncsLater) {
  openProduct(1);
  h.byLabel("Price").fill("199");
  h.byLabel("Title").fill("White Sugar 1 kg");
  goOffline();
  saveFromBar();
  EXPECT_TRUE(h.sees("Saved offline"));
  EXPECT_TRUE(
      h.sees("Product changes are queued and will sync automatically when you're back online."));
  EXPECT_FALSE(h.sees("Unsaved changes")) << "everything edited was queued";
  auto queued = sync::outboxSnapshot();
  // One save makes one entry that holds both fields, not an entry for each field.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].row["price"], 199);
  EXPECT_EQ(queued[0].row["title"], "White Sugar 1 kg");

  comeBackOnline();
  EXPECT_EQ(serverProduct(demo::productId(1))["price"], 185) << "not sent yet";
  // Sending the queue takes a sync run; being online again has not changed the server's price at
  // this point.
  runTask(h, sync::refreshNow());
  h.settle();
  EXPECT_EQ(sync::outboxSize(), 0u);
  EXPECT_EQ(serverProduct(demo::productId(1))["price"], 199);
  EXPECT_EQ(serverProduct(demo::productId(1))["title"], "White Sugar 1 kg");
}

// Mixes a field that can be queued with two that cannot. The title leaves the unsaved state, while
// the variant price and the weight stay in the form until a save reaches the backend.
TEST_F(ProductEditor, AnOfflineEditOfVariantsIsReportedAsNotSavedAndStaysInTheForm) {
  openProduct(34);
  h.byLabel("Title").fill("Cotton Tee");
  h.byLabel("S / Black price").fill("875");
  h.byLabel("Weight").fill("180");
  goOffline();
  saveFromBar();
  EXPECT_TRUE(h.sees("Saved offline")) << "the title was queued";
  EXPECT_TRUE(h.sees("Variants and weight cannot be saved offline")) << h.visibleText();
  EXPECT_TRUE(h.sees("Unsaved changes")) << "the variants are still unsaved";
  EXPECT_EQ(h.byLabel("S / Black price").value(), "875");
  auto queued = sync::outboxSnapshot();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].row["title"], "Cotton Tee");
  // The stock is left out along with the variants, since it is derived from them.
  EXPECT_FALSE(queued[0].row.contains("variants"));
  EXPECT_FALSE(queued[0].row.contains("stock"));

  // Back online, the bar saves what is left.
  comeBackOnline();
  saveFromBar();
  json saved = serverProduct(demo::productId(34));
  EXPECT_EQ(saved["variants"][0]["price"], 875);
  // Stored as typed, because a loaded product shows its weight in grams.
  EXPECT_EQ(saved["weight"], 180);
  EXPECT_FALSE(h.sees("Unsaved changes"));
}

TEST_F(ProductEditor, MoreActionsSetTheStatusAndDuplicateOpensACopy) {
  openProduct(38); // Reusable Shopping Bag, a draft
  h.button("More actions").click();
  h.byRole("menuitem", "Set as active").click();
  // The menu item changes the form alone, so the server still has the draft status until this
  // save.
  saveFromBar();
  EXPECT_EQ(serverProduct(demo::productId(38))["status"], "active");
  h.button("Duplicate").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/product/add");
  EXPECT_EQ(h.byLabel("Title").value(), "Reusable Shopping Bag");
  EXPECT_EQ(h.byLabel("Price").value(), "30");
}

// Higher demo numbers are newer, and the list starts with the newest. Next therefore goes from 20
// to 19, and two steps back lead through 20 to 21.
TEST_F(ProductEditor, PreviousAndNextStepThroughTheNewestProducts) {
  openProduct(20);
  h.button("Next product").click();
  // Each step fetches a record and replaces the page, so the test has to settle before it looks
  // for a button again.
  h.settle();
  EXPECT_EQ(h.currentPath(), "/product/" + demo::productId(19));
  EXPECT_EQ(h.byLabel("Title").value(), "Toothpaste 140g");
  h.button("Previous product").click();
  h.settle();
  h.button("Previous product").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/product/" + demo::productId(21));

  h.byLabel("Title").fill("Changed");
  EXPECT_TRUE(h.button("Next product").disabled()) << "unsaved changes first";
}

// The bytes contain the name, which makes each picture different and lets the upload test tell
// which one was stored in which place.
ui::PageFile picture(const std::string& name) {
  ui::PageFile f;
  f.name = name;
  f.type = "image/png";
  f.bytes = "\x89PNG fake bytes of " + name;
  return f;
}

// Reorders three new pictures by each of the available ways and then checks the stored order by
// content. The last step brings back a, b, c, which the download loop at the end relies on.
TEST_F(ProductEditor, PicturesAreReorderedByDraggingTheCoverChosenAndUploadedInOrder) {
  openProduct(1);
  h.byLabel("Add images").dropFiles({picture("a.png"), picture("b.png"), picture("c.png")});
  EXPECT_TRUE(h.sees("Drag images to reorder. The first image is the cover."));
  auto order = [&] {
    std::vector<std::string> names;
    // Reads the labels by position, so the result is the order on the page and not the order in
    // which the pictures were added.
    for (std::size_t i = 0; i < 3; ++i)
      names.push_back(h.bySelector("", "data-reorder-item", std::to_string(i)).attr("aria-label"));
    return names;
  };
  EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  const auto& grid = h.bySelector("", "data-reorder", "images").node();
  // Takes the item at index 2 and puts it at index 0, which shifts a and b one place down.
  h.sendEvent(grid, "change", {{"value", "move:2:0"}}); // c dragged onto a
  EXPECT_EQ(order(), (std::vector<std::string>{"c.png", "a.png", "b.png"}));
  // Index 9 lies beyond the three pictures, so the order must stay as it was.
  h.sendEvent(h.bySelector("", "data-reorder", "images").node(), "change", {{"value", "move:0:9"}});
  EXPECT_EQ(order(), (std::vector<std::string>{"c.png", "a.png", "b.png"})) << "outside: nothing";
  h.sendEvent(h.bySelector("", "data-reorder", "images").node(), "change",
              {{"value", "cover:2"}}); // a long press on b
  EXPECT_EQ(order(), (std::vector<std::string>{"b.png", "c.png", "a.png"}));
  h.button("Make a.png the cover").click();
  // a was last in b, c, a. Moving it to the front leaves b and c in their order behind it.
  EXPECT_EQ(order(), (std::vector<std::string>{"a.png", "b.png", "c.png"}));

  saveFromBar();
  json saved = serverProduct(demo::productId(1));
  ASSERT_EQ(saved["images"].size(), 3u) << saved.dump();
  EXPECT_EQ(saved["images"][0]["filename"], "product-image.jpg");
  // The payload takes the thumbnail from the first stored image, so the cover and the first
  // picture have to be equal.
  EXPECT_EQ(saved["thumbnail"], saved["images"][0]);
  // The stored pictures are the ones picked, in the order chosen.
  httplib::Client c("127.0.0.1", sandbox.sandbox.port());
  for (int i = 0; i < 3; ++i) {
    std::string url = saved["images"][i]["url"];
    // Cuts the scheme and host off the stored URL, because the client is already bound to the
    // sandbox's port and needs the path alone.
    auto r = c.Get(url.substr(url.find("/uploads/")).c_str());
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_EQ(r->body, picture(std::string(1, static_cast<char>('a' + i)) + ".png").bytes);
  }
  EXPECT_FALSE(h.sees("Not uploaded yet"));
}

// The upload fails without stopping the save, so the price still gets queued while the picture
// waits in the form. The save made after reconnecting uploads it.
TEST_F(ProductEditor, APictureThatCouldNotBeUploadedOfflineStaysInTheForm) {
  openProduct(1);
  h.byLabel("Add images").dropFiles({picture("shelf.png")});
  h.byLabel("Price").fill("190");
  goOffline();
  saveFromBar();
  EXPECT_TRUE(h.sees("Saved offline")) << "the price was queued";
  EXPECT_TRUE(h.sees("Images cannot be saved offline")) << h.visibleText();
  EXPECT_TRUE(h.sees("Not uploaded yet"));
  EXPECT_TRUE(h.sees("Unsaved changes"));
  comeBackOnline();
  saveFromBar();
  EXPECT_FALSE(h.sees("Not uploaded yet"));
  EXPECT_EQ(serverProduct(demo::productId(1))["images"].size(), 1u);
}

// Cancels once and confirms once. The confirmed delete happens offline, so it is checked in the
// queue and not on the server.
TEST_F(ProductEditor, ADeleteAsksFirstAndWithoutNetworkIsQueued) {
  open("/products");
  h.byText("Exercise Book 200 Pages").click();
  h.settle();
  h.button("Delete product").click();
  EXPECT_TRUE(h.sees(
      "Are you sure you want to delete \"Exercise Book 200 Pages\"? This cannot be undone."));
  h.button("Cancel").click();
  EXPECT_EQ(h.currentPath(), "/product/" + demo::productId(39));
  goOffline();
  h.button("Delete product").click();
  h.button("Delete").click();
  h.settle();
  // The editor was opened from the list, so leaving after the delete goes back there.
  EXPECT_EQ(h.currentPath(), "/products");
  auto queued = sync::outboxSnapshot();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].op, "delete");
  EXPECT_FALSE(h.sees("Exercise Book 200 Pages")) << "gone from the list at once";
}

TEST_F(ProductEditor, TheCategoryPickerWalksThreeLevels) {
  // The three levels are created from the top down, because each child needs the id of its parent.
  json fashion = serverWrite("POST", "/categories", {{"name", "Footwear"}, {"icon", "footsteps"}});
  std::string root = fashion["category"]["_id"];
  json shoes = serverWrite("POST", "/categories", {{"name", "Shoes"}, {"parent_id", root}});
  std::string middle = shoes["category"]["_id"];
  json sandals = serverWrite("POST", "/categories", {{"name", "Sandals"}, {"parent_id", middle}});
  std::string leaf = sandals["category"]["_id"];
  openProduct(35);
  h.button("Category").click();
  h.button("Footwear").click();
  h.button("Shoes").click();
  h.button("Sandals").click();
  EXPECT_TRUE(h.sees("Footwear \u203a Shoes \u203a Sandals"));
  h.button("Category").click();
  // The text matches Shoes and not Sandals, yet the deeper path is offered since it lies below a
  // match.
  h.byLabel("Search categories").fill("shoe");
  EXPECT_TRUE(h.button("Footwear \u203a Shoes \u203a Sandals").exists())
      << "descendants of a match";
  h.button("Footwear \u203a Shoes").click();
  saveFromBar();
  json saved = serverProduct(demo::productId(35));
  // Choosing the middle level stores the top category as category_id and the chosen one as
  // sub_category_id.
  EXPECT_EQ(saved["category_id"], root);
  EXPECT_EQ(saved["sub_category_id"], middle);
}

// Goes through two dialogs, one opened from the other, and checks the result in both places: the
// product lists the new collection, and the collection lists the picked product.
TEST_F(ProductEditor, TheQuickCollectionDialogCreatesAManualCollectionWithPickedProducts) {
  openProduct(5);
  h.byPlaceholder("Search collections").fill("Summer");
  EXPECT_TRUE(h.sees("No matching collections"));
  h.button("Create \u201cSummer\u201d").click();
  h.settle();
  // Two fields are labelled Title while the dialog is open. The first belongs to the product form
  // and the second to the dialog.
  EXPECT_EQ(h.byLabel("Title").nth(1).value(), "Summer");
  h.button("Browse products").click();
  h.settle();
  EXPECT_TRUE(h.sees("0 products selected"));
  h.byLabel("Search products").fill("sugar");
  // The search waits for a pause of 300 in typing. One short of that the old list is still there,
  // and the next tick brings the filtered one.
  h.advance(299);
  h.settle();
  EXPECT_TRUE(h.byRole("checkbox", "Ballpoint Pens (10 Pack)").exists()) << "not asked yet";
  h.advance(1);
  h.settle();
  EXPECT_FALSE(h.byRole("checkbox", "Ballpoint Pens (10 Pack)").exists());
  h.byRole("checkbox", "White Sugar 1kg").click();
  EXPECT_TRUE(h.sees("1 product selected"));
  h.button("Add").click();
  EXPECT_TRUE(h.button("Remove White Sugar 1kg").exists());
  h.button("Save").nth(0).click();
  h.settle();
  EXPECT_TRUE(h.button("Remove Summer").exists()) << "chosen for the product";
  saveFromBar();
  json saved = serverProduct(demo::productId(5));
  ASSERT_EQ(saved["collection_ids"].size(), 2u) << "Breakfast essentials, and the new one";
  // The new collection was chosen last, so it comes after the one the product already had.
  std::string id = saved["collection_ids"][1];
  httplib::Client c("127.0.0.1", sandbox.sandbox.port());
  auto r = c.Get(("/api/v1/collections/" + id).c_str(), {{"Authorization", "Bearer " + token}});
  json collection = json::parse(r->body)["collection"];
  EXPECT_EQ(collection["title"], "Summer");
  EXPECT_EQ(collection["type"], "manual");
  EXPECT_EQ(collection["product_ids"], json::array({demo::productId(1)}));
}

// Ends with the picker still open on top of the collection dialog, so both are torn down together
// with the page.
TEST_F(ProductEditor, ClosingWhileThePickerIsOpenOverTheCollectionDialogLeavesNothingBehind) {
  openProduct(5);
  h.button("+ Create a new collection").click();
  h.button("Browse products").click();
  h.settle();
  EXPECT_TRUE(h.sees("0 products selected"));
}

// Covers both ways in: a hardware scan goes to the field that has the focus, while a camera scan
// goes to the variant whose button opened it.
TEST_F(ProductEditor, BarcodesAreScannedIntoTheFieldsByAHardwareScannerOrTheCamera) {
  openProduct(1);
  h.byLabel("Barcode (ISBN, UPC, GTIN, etc.)").focus();
  h.scan("6161234000991");
  EXPECT_EQ(h.byLabel("Barcode (ISBN, UPC, GTIN, etc.)").value(), "6161234000991");
  EXPECT_EQ(h.view().effectsOfKind("sound").back().value("name", ""), "scan-success.wav");

  open("/product/" + demo::productId(34));
  h.button("Scan barcode for M / White").click();
  EXPECT_TRUE(h.sees("Scan barcode"));
  scanning::RgbaImage frame =
      scanning::photoOf(scanning::renderCode(ZXing::BarcodeFormat::EAN13, "6161234567890"));
  const std::size_t chunk = 192 * 1024;
  // Sends the picture in pieces of 196608 bytes with a rising sequence number. For 500000 bytes
  // the pieces start at 0, 196608 and 393216, and the third is marked last because 589824 reaches
  // past the end.
  for (std::size_t at = 0, seq = 0; at < frame.pixels.size(); at += chunk, ++seq)
    h.view().pageSend({{"t", "file"},
                       {"transfer", "cam1"},
                       {"seq", seq},
                       {"last", at + chunk >= frame.pixels.size()},
                       {"data", base64Encode(frame.pixels.substr(at, chunk))}});
  // Names the same transfer as the pieces above and adds the width and height, which the raw
  // pixels do not carry.
  h.view().pageSend(
      {{"t", "frame"}, {"transfer", "cam1"}, {"width", frame.width}, {"height", frame.height}});
  h.settle();
  EXPECT_FALSE(h.sees("Hold the barcode up to the camera")) << "closed after the first code";
  EXPECT_EQ(h.byLabel("M / White barcode").value(), "6161234567890");
  // Checks that the code did not land in another variant's row as well.
  EXPECT_NE(h.byLabel("S / Black barcode").value(), "6161234567890");
  saveFromBar();
  EXPECT_EQ(serverProduct(demo::productId(34))["variants"][4]["barcode"], "6161234567890");
}

} // namespace
} // namespace vx::products
