// The Products tab and the Add product screen against the sandbox backend.
#include "ui/screens/products/product_import_store.h"
#include "ui/screens/products/products_test_support.h"

namespace vx::products {
namespace {

using namespace testing;
namespace demo = sandbox::demo;

class ProductsTab : public ProductsFixture {
protected:
  // Every test begins signed in, so opening /products lands on the tab and not on the login
  // screen.
  void SetUp() override { signIn(); }
};

// The numbers rest on the seeded catalogue of 40 products: 38 active, 1 draft and 1 archived,
// split into two pages of 20.
TEST_F(ProductsTab, ListsTwentyAtATimeWithMetricsSearchAndStatusFilters) {
  open("/products");
  // The total is 40 while only 20 rows are loaded, so it cannot be a count of the rows.
  EXPECT_EQ(h.byRole("group", "Total products").text(), "Total products 40");
  EXPECT_TRUE(h.byRole("row", "Ballpoint Pens (10 Pack)").exists()) << "newest first";
  EXPECT_FALSE(h.byRole("row", "White Sugar 1kg").exists()) << "the second page is not loaded yet";
  EXPECT_EQ(h.byRole("group", "Archived").text(), "Archived 1");
  // Settling lets the whole-catalogue counts arrive. Only Active can tell the two sources apart
  // here: the first page holds 18 active rows, so its other two are the catalogue's single draft
  // and single archived product.
  h.settle();
  // The catalogue's counts, not the first page's (18 of its 20 rows are active).
  EXPECT_EQ(h.byRole("group", "Active").text(), "Active 38");
  EXPECT_EQ(h.byRole("group", "Draft").text(), "Draft 1");

  // Scrolling to the end asks for the next page.
  h.sendEvent(h.bySelector("", "data-vlist", "products").node(), "nearend");
  h.settle();
  // A loaded row is still not drawn until it is in view. At 60 a row, top 1200 puts row 20, the
  // first of the second page, at the upper edge, and a height of 800 reaches as far as row 33.
  h.sendEvent(h.bySelector("", "data-vlist", "products").node(), "scroll",
              {{"top", 20 * 60}, {"height", 800}, {"scrollHeight", 40 * 60}});
  EXPECT_TRUE(h.byRole("row", "White Sugar 1kg").exists()) << h.visibleText();
  EXPECT_EQ(h.byRole("group", "Active").text(), "Active 38");

  // Search works on the loaded rows, so nothing has to settle after typing. White Sugar is loaded
  // by now, which means its absence below is due to the search and not to paging.
  h.byLabel("Search products").fill("mwanga");
  EXPECT_TRUE(h.byRole("row", "Rechargeable Torch").exists()) << "the vendor is searched";
  EXPECT_FALSE(h.byRole("row", "White Sugar 1kg").exists());
  h.byLabel("Search products").fill("zzz");
  EXPECT_TRUE(h.sees("No products matching \"zzz\""));
  h.byLabel("Search products").fill("");

  // A status tab loads again, hence the settle. Total products follows the filter and drops to 1,
  // while the status cards keep describing the whole catalogue.
  h.byRole("tab", "Draft").click();
  h.settle();
  EXPECT_EQ(h.byRole("group", "Total products").text(), "Total products 1");
  EXPECT_TRUE(h.byRole("row", "Reusable Shopping Bag").exists());
  EXPECT_EQ(h.byRole("group", "Active").text(), "Active 38") << "whatever the filter";
}

TEST_F(ProductsTab, TheStatusCountsAreTheSameOnlineAndOffline) {
  // Online has to come first: that pass fills the local table which the offline pass then counts.
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    if (offline) goOffline();
    open("/products");
    // Draft is the telling tab: it lists a single product, so counts taken from its rows would
    // give Active 0 in place of 38.
    for (const char* tab : {"All", "Draft"}) {
      h.byRole("tab", tab).click();
      h.settle();
      EXPECT_EQ(h.byRole("group", "Active").text(), "Active 38") << tab;
      EXPECT_EQ(h.byRole("group", "Draft").text(), "Draft 1") << tab;
      EXPECT_EQ(h.byRole("group", "Archived").text(), "Archived 1") << tab;
    }
  }
}

TEST_F(ProductsTab, SortingTheColumnsPanelAndExportingTheVisibleRows) {
  // Written before the tab opens so that the first load already carries the quoted title, which
  // the CSV check at the end needs.
  serverWrite("PUT", "/products/" + demo::productId(32), {{"title", "Kikoi \"Beach\" Wrap"}});
  open("/products");
  // Looks the row up anew on each call, because every sort puts another product at index 0.
  auto firstRow = [&] { return h.bySelector("", "data-index", "0").text(); };
  h.button("Sort by Price").click();
  EXPECT_NE(firstRow().find("Sufuria Set"), std::string::npos) << "the dearest first";
  h.button("Sort by Price").click();
  EXPECT_NE(firstRow().find("Reusable Shopping Bag"), std::string::npos) << "then the cheapest";

  h.button("Columns").click();
  h.byRole("checkbox", "SKU").check();
  h.byRole("checkbox", "Vendor").check(false);
  h.sendEvent(h.bySelector("ul", "data-reorder", "columns").node(), "change",
              {{"value", "move:4:0"}}); // Price before Product
  // The first header has no text, as that column holds the selection checkboxes. Vendor is gone,
  // SKU has appeared and Price leads.
  auto headers = h.byRole("columnheader");
  std::vector<std::string> names;
  for (std::size_t i = 0; i < headers.count(); ++i)
    names.push_back(headers.nth(i).text());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Price", "Product", "Status", "Inventory", "SKU",
                                             "Category"}));
  h.button("Sort by: Price").click();
  EXPECT_TRUE(h.button("Sort by: Inventory").exists());

  // Nothing is selected, so the export takes the rows the search leaves, here just the wrap.
  h.byLabel("Search products").fill("wrap");
  h.button("Export").click();
  h.byRole("menuitem", "Export as CSV").click();
  h.settle();
  json save = lastSave();
  EXPECT_EQ(save.value("mime", ""), "text/csv;charset=utf-8;");
  // Only the nine characters of the prefix are compared, which leaves the rest of the name open.
  EXPECT_EQ(save.value("name", "").substr(0, 9), "products-");
  // The export has its own columns and ignores the panel: Vendor is written though hidden, SKU is
  // left out though shown, and Price stays fourth. Quotes inside a value are doubled, and no
  // newline follows the last row.
  EXPECT_EQ(decoded(save), "\"Title\",\"Status\",\"Inventory\",\"Price\",\"Category\",\"Vendor\"\n"
                           "\"Kikoi \"\"Beach\"\" Wrap\",\"active\",\"9\",\"1200\",\"Fashion\","
                           "\"Pwani Textiles\"");
}

TEST_F(ProductsTab, OnlyTheSelectedRowsAreExported) {
  open("/products");
  h.byRole("checkbox", "Select Kiondo Basket").check();
  h.byRole("checkbox", "Select Beaded Bracelet").check();
  EXPECT_TRUE(h.sees("2 selected"));
  h.button("Export").click();
  h.byRole("menuitem", "Export as CSV").click();
  h.settle();
  std::string csv = decoded(lastSave());
  // A header and two products make three lines, and with no newline at the end that is two
  // newlines.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_NE(csv.find("\n\"Beaded Bracelet\""), std::string::npos);
  EXPECT_NE(csv.find("\n\"Kiondo Basket\""), std::string::npos);

  // A search that hides one of them: the export is still the selection.
  h.byLabel("Search products").fill("kiondo");
  // An assertion that stops the test, since the export below proves nothing unless the bracelet is
  // really hidden.
  ASSERT_FALSE(h.byRole("row", "Beaded Bracelet").exists());
  h.button("Export").click();
  h.byRole("menuitem", "Export as CSV").click();
  h.settle();
  csv = decoded(lastSave());
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2) << csv;
  EXPECT_NE(csv.find("\n\"Beaded Bracelet\""), std::string::npos) << csv;
  h.byLabel("Search products").fill("");

  // Select all covers the 20 loaded rows, not the catalogue's 40. The search was cleared just
  // before so that all of them are listed again.
  h.byRole("checkbox", "Select all").check();
  EXPECT_TRUE(h.sees("20 selected"));
  h.byRole("checkbox", "Select all").check(false);
  EXPECT_FALSE(h.sees("selected"));
}

TEST_F(ProductsTab, WithoutNetworkTheLocalTableIsShownNewestFirst) {
  open("/products");
  // The offline half reads this table, so the test stops here if the pull left it short.
  ASSERT_EQ(sync::readTable("products").size(), 40u) << "the first pull filled the table";
  goOffline();
  h.byRole("tab", "Active").click();
  h.settle();
  EXPECT_TRUE(h.sees("Offline: showing the products saved on this device."));
  // The filter is applied to the local table too, and all 38 active products count at once instead
  // of a page of 20.
  EXPECT_EQ(h.byRole("group", "Total products").text(), "Total products 38");
  EXPECT_NE(h.bySelector("", "data-index", "0").text().find("Exercise Book 200 Pages"),
            std::string::npos)
      << "the newest active product";
  EXPECT_FALSE(h.byRole("row", "Ballpoint Pens (10 Pack)").exists()) << "archived";

  // With the table emptied as well, neither the backend nor the device can supply rows, and that
  // is what brings up the error state.
  sync::clearAllTables();
  h.byRole("tab", "All").click();
  h.settle();
  EXPECT_TRUE(h.sees("Unable to load products"));
  EXPECT_TRUE(h.sees("Check your connection and try again."));
  comeBackOnline();
  h.button("Try again").click();
  h.settle();
  EXPECT_TRUE(h.byRole("row", "Ballpoint Pens (10 Pack)").exists());
}

TEST_F(ProductsTab, TheImportDialogOffersTheSampleAndHandsTheFileOn) {
  open("/products");
  h.button("Import").click();
  EXPECT_TRUE(h.sees("Supported format: CSV. Maximum 1,000 products per import."));
  h.button("Download sample CSV").click();
  h.settle();
  EXPECT_EQ(lastSave().value("name", ""), "vendrix-products-sample.csv");
  EXPECT_EQ(decoded(lastSave()).substr(0, 17), "\"Title\",\"Handle\",");
  // Continue stays disabled until a file has been accepted.
  EXPECT_TRUE(h.button("Continue").disabled());

  ui::PageFile notCsv;
  notCsv.name = "photo.png";
  notCsv.type = "image/png";
  notCsv.bytes = "png";
  h.byLabel("CSV file").dropFiles({notCsv});
  EXPECT_TRUE(h.sees("Choose a CSV file (.csv)."));
  ui::PageFile csv;
  csv.name = "stock.csv";
  // The empty type means that the .csv ending alone has to be enough for the file to be accepted.
  csv.type = "";
  csv.bytes = "Title,Price\nChapati,20\n";
  h.byLabel("CSV file").dropFiles({csv});
  EXPECT_TRUE(h.sees("stock.csv"));
  EXPECT_TRUE(h.sees("23 B"));
  h.button("Continue").click();
  // The text and the name travel through the store, which is filled on the click, before the
  // import screen opens.
  EXPECT_EQ(useProductImportStore().state().csvText, "Title,Price\nChapati,20\n");
  EXPECT_EQ(useProductImportStore().state().fileName, "stock.csv");
  // The move to the import screen comes 100 ms after the click: at 99 the path is unchanged, and
  // one more changes it.
  h.advance(99);
  EXPECT_EQ(h.currentPath(), "/products");
  h.advance(1);
  EXPECT_EQ(h.currentPath(), "/product/import");
  EXPECT_TRUE(h.sees("This area is not available yet"));
}

TEST_F(ProductsTab, AddingAProductShowsTheCreatedDialog) {
  open("/products");
  h.button("Add product").click();
  // Saving the blank form first brings up the title error, and the same form is then filled in.
  h.button("Save product").click();
  EXPECT_TRUE(h.sees("Title is required"));
  h.byLabel("Title").fill("Mandazi (6 pack)");
  h.byLabel("Price").fill("120");
  h.byLabel("Stock").fill("30");
  EXPECT_TRUE(h.sees("Unsaved changes"));
  h.byPlaceholder("Search collections").fill("breakfast");
  h.button("Add to Breakfast essentials").click();
  h.button("Save product").click();
  h.settle();
  EXPECT_TRUE(h.sees("Product created"));
  EXPECT_TRUE(h.sees("Your product has been saved successfully. What would you like to do next?"));
  // A saved form counts as unchanged, so the bar has to be gone while the dialog is up.
  EXPECT_FALSE(h.sees("Unsaved changes"));

  // Asks the sandbox directly, so the checks see what was stored and not what the screen believes.
  httplib::Client c("127.0.0.1", sandbox.sandbox.port());
  auto r = c.Get("/api/v1/products/me?search=mandazi", {{"Authorization", "Bearer " + token}});
  json found = json::parse(r->body)["products"];
  // Stops the test unless exactly one product matches, because found[0] is read from here on.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["price"], 120);
  EXPECT_EQ(found[0]["stock"], 30);
  EXPECT_EQ(found[0]["publishing_channels"].size(), 4u);
  std::string created = found[0]["_id"];
  auto collection = json::parse(
      c.Get("/api/v1/collections/665008000000000000000001", {{"Authorization", "Bearer " + token}})
          ->body)["collection"];
  EXPECT_EQ(collection["product_ids"].back(), created) << "added to the chosen collection";

  // Adding another stays on the same path with cleared fields. The second product is there to
  // bring the dialog up again for its other button.
  h.button("Add Another Product").click();
  EXPECT_EQ(h.byLabel("Title").value(), "");
  EXPECT_EQ(h.byLabel("Price").value(), "");
  EXPECT_EQ(h.currentPath(), "/product/add");
  h.byLabel("Title").fill("Samosa");
  h.button("Save product").click();
  h.settle();
  h.button("View Products").click();
  h.settle();
  EXPECT_EQ(h.currentPath(), "/products");
}

} // namespace
} // namespace vx::products
