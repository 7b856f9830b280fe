/*
 * Renders delivery manifests from made-up orders, turns the nodes into HTML, parses that again and
 * compares table rows, texts and class counts. stop() builds one order and threeStops() the set
 * that three of the tests share, so a changed amount there shifts the expected sums in each of
 * them. Settings reach the renderer as stored JSON, and a test names just the switches it is
 * about.
 */
#include "ui/printing/documents/documents.h"
#include "ui/printing/documents/documents_test_support.h"

#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using namespace testing;
using nlohmann::json;

// The number also feeds the id, last name and phone: "1001" ends the id in 821001 and the phone in
// 001, from its fourth character on. It therefore needs at least three characters, or substr(3)
// throws.
json stop(const char* number, const char* method, const char* status, double total,
          double shipping) {
  return {{"_id", std::string("65a1b2c3d4e5f607182") + number},
          {"order_number", number},
          {"customer", {{"first_name", "Customer"}, {"last_name", number}}},
          {"shipping_address",
           {{"address_line_1", "Ngong Road"},
            {"address_line_2", "Apt 4"},
            {"city", "Nairobi"},
            {"phone", "0700 000 00" + std::string(number).substr(3)}}},
          {"payment", {{"method", method}, {"status", status}}},
          {"items", {{{"title", "Unga"}, {"quantity", 2}}, {{"quantity", 1}}}},
          {"total", total},
          {"shipping_cost", shipping}};
}

// The fees add up to 200 + 150 + 100 = 450. Only the first stop owes cash: the second is cash on
// delivery but already paid, with method and status spelled differently, and the third was paid by
// another method.
std::vector<json> threeStops() {
  return {stop("1001", "COD", "pending", 1500, 200),
          stop("1002", "cash_on_delivery", "PAID", 900, 150),
          stop("1003", "mpesa", "paid", 700, 100)};
}

TEST(Manifest, CollectsCashOnDeliveryOnlyFromUnpaidStops) {
  ParsedHtml doc(html::toHtml(renderManifest(threeStops(), fixtureStore())));
  EXPECT_EQ(doc.one("kicker").text(), "Delivery manifest");
  EXPECT_NE(doc.text().find("Total stops: 3"), std::string::npos);
  // The run date is today (the test loop's clock is not running here: the system clock).
  EXPECT_NE(doc.text().find("Dispatch date: "), std::string::npos);

  auto rows = rowsOf(doc.one("manifest-table"));
  // ASSERT rather than EXPECT, because the lines below index the rows and must not run on a
  // shorter list.
  ASSERT_EQ(rows.size(), 5u); // head, three stops, sums
  EXPECT_EQ(rows[0], (std::vector<std::string>{"#", "Order #", "Customer", "Phone", "Address",
                                               "Delivery fee", "COD to collect", "Sign"}));
  // The cash column holds the order total alone, 1,500, without adding the 200 fee.
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"1", "1001", "Customer 1001", "0700 000 001",
                                      "Ngong Road, Apt 4, Nairobi", ksh("200"), ksh("1,500"), ""}));
  EXPECT_EQ(rows[2][6], "Prepaid");
  EXPECT_EQ(rows[3][6], "Prepaid");
  EXPECT_EQ(rows[4],
            (std::vector<std::string>{"Total cash to collect", ksh("450"), ksh("1,500"), ""}));
  // The label spans the five columns before the fee: number, order, customer, phone and address.
  // With fee, cash and sign that fills all eight.
  EXPECT_EQ(doc.one("manifest-table").byTag("tfoot").at(0).byTag("td").at(0).attr("colspan"), "5");
  EXPECT_EQ(doc.byClass("sign-cell").size(), 3u);

  // Rider fields without a name or phone are lines to write on; two closing signatures.
  EXPECT_EQ(doc.byClass("rider-field").size(), 2u);
  EXPECT_EQ(doc.one("rider-fields").byClass("write-line").size(), 2u);
  EXPECT_EQ(doc.one("manifest-signatures").text(), "Rider signature Dispatched by (signature)");
}

TEST(Manifest, ColumnsFollowTheSwitchesAndTheItemsSummaryIsCut) {
  std::vector<json> orders = threeStops();
  // 81 characters: "3× " and 78 letters.
  orders[0]["items"] = json::array({{{"title", std::string(78, 'a')}, {"quantity", 3}}});
  // Without number and customer, this stop has to draw on the id and on the name in its shipping
  // address.
  orders[1].erase("order_number");
  orders[1].erase("customer");
  orders[1]["shipping_address"]["full_name"] = "Shipping Name";
  json stored = {{"manifest",
                  {{"rider_name", "Otieno"},
                   {"show_items_column", true},
                   {"show_cod_column", false},
                   {"show_signature_column", false},
                   {"show_phone_column", false}}}};
  ParsedHtml doc(html::toHtml(renderManifest(orders, fixtureStore(), stored)));
  auto rows = rowsOf(doc.one("manifest-table"));
  EXPECT_EQ(rows[0], (std::vector<std::string>{"#", "Order #", "Customer", "Address", "Items",
                                               "Delivery fee"}));
  std::string summary = rows[1][4];
  // Kept are 3 + 74 = 77 characters, then the ellipsis.
  EXPECT_EQ(summary, "3\u00d7 " + std::string(74, 'a') + "\u2026");
  EXPECT_EQ(rows[2][1], "821002") << "the end of the id stands in for a missing number";
  EXPECT_EQ(rows[2][2], "Shipping Name");
  EXPECT_EQ(rows[2][4], "2\u00d7 Unga, 1\u00d7 Item");
  // With the cash column off, the closing label names the fees instead.
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Total delivery fees", ksh("450")}));
  EXPECT_EQ(doc.byClass("rider-field").at(0).text(), "Rider: Otieno");
  EXPECT_EQ(doc.byClass("rider-field").at(1).byClass("write-line").size(), 1u);
}

// Blocks have no columns to sum under, so the two sums become labelled pairs, and the missing
// rider name becomes underscores.
TEST(Manifest, OnReceiptPaperEachStopIsABlock) {
  json stored = {{"branding", {{"paper_size", "receipt"}}},
                 {"manifest", {{"rider_phone", "0711"}}}};
  ParsedHtml doc(html::toHtml(renderManifest(threeStops(), fixtureStore(), stored)));
  EXPECT_TRUE(doc.one("sheet").hasClass("receipt"));
  auto stops = doc.byClass("stop");
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].text(), "1. 1001 \u2014 Customer 1001 0700 000 001 Ngong Road, Apt 4, Nairobi "
                             "Delivery fee: " +
                                 ksh("200") + " COD to collect: " + ksh("1,500") + " Sign");
  EXPECT_NE(stops[1].text().find("Prepaid"), std::string::npos);
  std::string all = doc.text();
  EXPECT_NE(all.find("Rider: ________________"), std::string::npos);
  EXPECT_NE(all.find("Rider phone: 0711"), std::string::npos);
  auto sums = pairsOf(doc.byClass("r-items").at(0));
  EXPECT_EQ(sums,
            (std::vector<std::pair<std::string, std::string>>{
                {"Total delivery fees", ksh("450")}, {"Total cash to collect", ksh("1,500")}}));
}

TEST(Manifest, RenderTemplateOfTheManifestKindIsARunSheetOfThatOrder) {
  ParsedHtml doc(html::toHtml(
      renderTemplate(TemplateKind::deliveryManifest, fixtureOrder(), fixtureStore(), nullptr)));
  // Head, the single stop and the sums.
  EXPECT_EQ(rowsOf(doc.one("manifest-table")).size(), 3u);
  EXPECT_EQ(doc.one("sheet").attr("data-kind"), "deliveryManifest");
}

} // namespace
} // namespace vx::documents
