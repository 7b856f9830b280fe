// Order documents printed the way a screen prints them (renderOrder → wrapDocument → printHTML on
// the kind's paper), through the desktop's print path to a PDF file, read back with poppler.
#include "testing/desktop/desktop_fixture.h"

namespace vx::testing::desktop {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json shop() {
  return {
      {"store_name", "Mama Mboga Fresh"},
      {"currency", "KES"},
      {"business_email", "hello@mamamboga.test"},
      {"phone", "+254 712 345 678"},
      {"tax_id", "P051234567X"},
      {"locations", {{{"address", "Moi Avenue 12"}, {"city", "Nairobi"}, {"country", "Kenya"}}}}};
}

json order(const std::string& number, const std::string& customer) {
  return {
      {"_id", "65a1b2c3d4e5f6071829" + number},
      {"order_number", number},
      {"currency", "KES"},
      {"created_at", "2025-12-15T11:03:09Z"},
      {"customer", {{"first_name", customer}, {"last_name", "Kamau"}, {"phone", "0712 000 111"}}},
      {"shipping_address",
       {{"full_name", customer + " Kamau"},
        {"address_line_1", "Riverside Drive 12"},
        {"city", "Nairobi"},
        {"country", "Kenya"}}},
      {"payment", {{"status", "paid"}, {"method", "mpesa"}}},
      {"items",
       {{{"title", "Sukuma wiki bunch"}, {"sku", "SKU-001"}, {"quantity", 2}, {"price", 1500}},
        {{"title", "Maize flour 2kg"}, {"sku", "SKU-002"}, {"quantity", 1}, {"price", 500}}}},
      {"subtotal", 3500},
      {"shipping_cost", 250},
      {"total", 3750}};
}

TEST_F(DesktopTest, OrderDocumentsPrintOnThePaperOfTheirKindOneSheetPerOrder) {
  auto app = launch();
  ASSERT_TRUE(started(*app));
  struct Case {
    std::string name, kind;
    std::vector<json> orders;
    std::string paper;
    double width, height; // points; height 0: a roll as long as the receipt
    std::vector<std::string> pageNumbers;
  } cases[] = {
      {"invoice", "invoice", {order("1042", "Wanjiru")}, "a4", 595.3, 841.9, {"1042"}},
      {"receipt", "receipt", {order("1042", "Wanjiru")}, "80mm", 226.8, 0, {"1042"}},
      {"bulk-invoices",
       "invoice",
       {order("1042", "Wanjiru"), order("1043", "Otieno")},
       "a4",
       595.3,
       841.9,
       {"1042", "1043"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in the test's working directory, to look at when something is off.
    fs::path pdf = fs::current_path() / ("OrderDocuments-" + c.name + ".pdf");
    fs::remove(pdf);
    ASSERT_TRUE(app->probe().call("printToPdf", {{"path", pdf.string()}})) << app->output();
    auto printed = app->probe().call(
        "effect",
        {{"kind", "printOrders"}, {"template", c.kind}, {"orders", c.orders}, {"store", shop()}});
    ASSERT_TRUE(printed) << app->output();
    ASSERT_EQ((*printed)["ok"], true) << printed->dump();
    EXPECT_EQ((*printed)["value"]["paper"], c.paper);
    ASSERT_EQ((*printed)["value"]["printed"], true) << app->output();

    auto pages = readPdf(pdf);
    ASSERT_TRUE(pages) << "pdfinfo and pdftotext (poppler-utils) read " << pdf;
    ASSERT_EQ(pages->size(), c.pageNumbers.size());
    for (std::size_t i = 0; i < pages->size(); ++i) {
      const PdfPage& page = (*pages)[i];
      EXPECT_NEAR(page.width, c.width, 1.0) << "page " << i + 1;
      if (c.height > 0) {
        EXPECT_NEAR(page.height, c.height, 1.0) << "page " << i + 1;
      } else {
        // Long enough for the receipt, and not the metres a runaway length would be.
        EXPECT_GT(page.height, 226.8) << "page " << i + 1;
        EXPECT_LT(page.height, 3000) << "page " << i + 1;
      }
      // Each sheet carries its own order: the number, the items and the shop.
      EXPECT_NE(page.text.find(c.pageNumbers[i]), std::string::npos) << page.text;
      EXPECT_NE(page.text.find("Sukuma wiki bunch"), std::string::npos) << page.text;
      EXPECT_NE(page.text.find("Mama Mboga Fresh"), std::string::npos) << page.text;
    }
  }
}

} // namespace
} // namespace vx::testing::desktop
