/*
 * Feeds JSON literals to the decoders of the record types and checks the typed fields and derived
 * names that come out. The rows mix well-formed records with the odd shapes a decoder has to
 * survive: numbers as text, nulls, missing keys, and list entries of the wrong type. Decoding such
 * input is expected to give defaults or skip the entry, not to throw. Tables of cases cover
 * products, orders and customers; the other types are checked field by field.
 */
#include "ui/core/records/customer_record.h"
#include "ui/core/records/location_record.h"
#include "ui/core/records/order_record.h"
#include "ui/core/records/product_record.h"
#include "ui/core/records/purchase_order_record.h"
#include "ui/core/records/seller_record.h"
#include "ui/core/records/staff_member_record.h"
#include "ui/core/records/supplier_record.h"

#include <gtest/gtest.h>

namespace vx::records {
namespace {

using nlohmann::json;

// The first row has both a thumbnail and an images list, and the thumbnail wins. The last row is
// an array instead of an object: it decodes to an empty product, yet raw still holds the array.
TEST(ProductRecord, DecodesWhatTheTablesCarry) {
  // Records as the backend, the local table and older clients wrote them.
  struct Case {
    const char* record;
    std::string id, title, barcode, image;
    // Optional, so that a missing value stays distinct from 0: the price "12" in the p3 row must
    // give no price, not a price of zero.
    std::optional<double> price, stock;
    std::size_t variants;
  };
  const Case cases[] = {
      {R"({"_id":"p1","title":"Sugar 1kg","price":189.5,"stock":12,"barcode":"5012345",
           "thumbnail":{"url":"t.jpg"},"images":[{"url":"i.jpg"}]})",
       "p1", "Sugar 1kg", "5012345", "t.jpg", 189.5, 12, 0},
      // A barcode sent as a number, a count stored as 3.0, the first image a bare URL.
      {R"({"_id":"p2","title":"Salt","price":40.0,"stock":3.0,"barcode":5012345,
           "images":["a.jpg","b.jpg"]})",
       "p2", "Salt", "5012345", "a.jpg", 40, 3, 0},
      // Numbers as text are not numbers; null fields are absent.
      {R"({"_id":"p3","title":null,"price":"12","stock":null,"thumbnail":null,"variants":null})",
       "p3", "", "", "", std::nullopt, std::nullopt, 0},
      // Variants that are not objects are skipped; inactive ones are kept.
      {R"({"_id":"p4","variants":[{"_id":"v1","name":"Red","price":10,"is_active":false},
           "junk",{"_id":"v2","stock":2.0,"image":{"url":"v.jpg"}}]})",
       "p4", "", "", "", std::nullopt, std::nullopt, 2},
      {R"([])", "", "", "", "", std::nullopt, std::nullopt, 0},
  };
  // Each check prints the row's JSON, since the line number alone would not tell which case
  // failed.
  for (const auto& c : cases) {
    const Product p = Product::decode(json::parse(c.record));
    EXPECT_EQ(p.id, c.id) << c.record;
    EXPECT_EQ(p.title, c.title) << c.record;
    EXPECT_EQ(p.barcode, c.barcode) << c.record;
    EXPECT_EQ(p.imageUrl(), c.image) << c.record;
    EXPECT_EQ(p.price, c.price) << c.record;
    EXPECT_EQ(p.stock, c.stock) << c.record;
    EXPECT_EQ(p.variants.size(), c.variants) << c.record;
    EXPECT_EQ(p.raw, json::parse(c.record)) << "the record is kept for the fields nobody typed";
  }
  // Picks the p4 row by position, so a row inserted before it in the table must move this index
  // too. The text entry between its two variants is dropped, which puts v2 at index 1.
  const Product p = Product::decode(json::parse(cases[3].record));
  EXPECT_FALSE(p.variants[0].active);
  EXPECT_EQ(p.variants[0].price, 10);
  // v2 has no is_active key, and a variant without one counts as active.
  EXPECT_TRUE(p.variants[1].active);
  EXPECT_EQ(p.variants[1].stock, 2);
  EXPECT_EQ(p.variants[1].imageUrl, "v.jpg");
}

// The counts are compared as JSON values, not as numbers: the text "2" must come back as text, and
// null must differ from a missing key. The bare 7 in the list is no object and yields no row.
TEST(ProductRecord, StockRowsKeepTheirCountsAsSent) {
  const Product p = Product::decode(json::parse(R"({"inventory_locations":[
      {"location_id":"l1","name":"Shop","available":5,"committed":"2"},
      {"location_id":"l2","unavailable":null}, 7]})"));
  // Stops the test here on a wrong size, because the lines below index into the rows.
  ASSERT_EQ(p.stockRows.size(), 2u);
  EXPECT_EQ(p.stockRows[0].locationId, "l1");
  EXPECT_EQ(p.stockRows[0].available, 5);
  EXPECT_EQ(p.stockRows[0].committed, "2");
  EXPECT_EQ(p.stockRows[0].unavailable, 0) << "an absent count is 0";
  EXPECT_TRUE(p.stockRows[1].unavailable.is_null()) << "a null count stays null for the form";
}

// Subtotal and discount are plain numbers that fall back to 0, while total is optional and stays
// empty when it is missing or null. Quantity is compared as text: 2, 2.0 and "3" give "2", "2" and
// "3".
TEST(OrderRecord, DecodesAmountsNumbersAndItems) {
  struct Case {
    const char* record;
    std::string number, method;
    double subtotal, discount;
    std::optional<double> total;
    std::string quantityText;
    // Tells a missing key from a null one: without a subtotal key the item has none, with a null
    // subtotal it has 0.
    std::optional<double> itemSubtotal;
  };
  const Case cases[] = {
      {R"({"order_number":"OFF-1A2B3C","subtotal":250,"discount":12.5,"total":237.5,
           "payment":{"method":"mpesa"},"items":[{"quantity":2,"price":125,"subtotal":250}]})",
       "OFF-1A2B3C", "mpesa", 250, 12.5, 237.5, "2", 250},
      // An order number sent as a number, a quantity stored as 2.0, no item subtotal.
      {R"({"order_number":1042,"subtotal":100.0,"items":[{"quantity":2.0,"price":50}]})", "1042",
       "", 100, 0, std::nullopt, "2", std::nullopt},
      // Amounts as text read as 0; a null subtotal is there but not a number.
      {R"({"order_number":null,"subtotal":"100","discount":null,"total":null,"payment":null,
           "items":[{"quantity":"3","subtotal":null}]})",
       "", "", 0, 0, std::nullopt, "3", 0},
  };
  for (const auto& c : cases) {
    const Order o = Order::decode(json::parse(c.record));
    EXPECT_EQ(o.orderNumber, c.number) << c.record;
    EXPECT_EQ(o.payment.method, c.method) << c.record;
    EXPECT_EQ(o.subtotal, c.subtotal) << c.record;
    EXPECT_EQ(o.discount, c.discount) << c.record;
    EXPECT_EQ(o.total, c.total) << c.record;
    ASSERT_EQ(o.items.size(), 1u) << c.record;
    EXPECT_EQ(o.items[0].quantityText, c.quantityText) << c.record;
    EXPECT_EQ(o.items[0].subtotal, c.itemSubtotal) << c.record;
  }
}

// The rows follow the order of fallback: first and last name, then name, then phone, then a fixed
// word. Spaces around a name are trimmed, an e-mail of only spaces counts as missing, and a phone
// sent as a number is shown by its digits.
TEST(CustomerRecord, NamesAPersonFromWhatTheRecordHas) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"first_name":" Amina ","last_name":"Otieno","email":"a@x.ke"})", "Amina Otieno"},
      {R"({"first_name":"","last_name":null,"name":"Mama Mboga"})", "Mama Mboga"},
      {R"({"email":"  ","phone":254712345678})", "254712345678"},
      {R"({})", "Unnamed"},
      {R"(null)", "Unnamed"},
  };
  for (auto [record, name] : cases)
    EXPECT_EQ(Customer::decode(json::parse(record)).displayName(), name) << record;
}

// Both flags are tested against their defaults: fees are passed on unless the record says false,
// payments are split only if it says true. A rate of -1 or the text "0.02" leaves the card rate
// empty.
TEST(SellerRecord, ReadsFeeSettingsWithTheirDefaults) {
  const Seller none = Seller::decode(json::object());
  EXPECT_TRUE(none.passFeesToBuyer);
  EXPECT_FALSE(none.splitPayments);
  EXPECT_FALSE(none.cardFeeRate);
  const Seller s = Seller::decode(json::parse(
      R"({"id":"s1","store_name":"Duka","pass_fees_to_buyer":false,"split_payments":true,
          "transaction_fee_rates":{"card":0.025}})"));
  EXPECT_EQ(s.id, "s1");
  EXPECT_FALSE(s.passFeesToBuyer);
  EXPECT_TRUE(s.splitPayments);
  EXPECT_EQ(s.cardFeeRate, 0.025);
  EXPECT_FALSE(Seller::decode(json::parse(R"({"transaction_fee_rates":{"card":-1}})")).cardFeeRate);
  EXPECT_FALSE(
      Seller::decode(json::parse(R"({"transaction_fee_rates":{"card":"0.02"}})")).cardFeeRate);
}

TEST(OtherRecords, LocationsStaffSuppliersAndPurchaseOrders) {
  const Location l = Location::decode(
      json::parse(R"({"_id":"l1","name":"Shop","address":"Moi Ave","city":"","default":true,
                      "latitude":0,"longitude":36.8})"));
  // The empty city must leave no trailing separator behind.
  EXPECT_EQ(l.addressLine(), "Moi Ave");
  EXPECT_TRUE(l.isDefault);
  // Latitude 0 is a real coordinate, so the check must be for presence, not for a non-zero value;
  // latitude as text does not count.
  EXPECT_TRUE(l.pinned());
  EXPECT_FALSE(Location::decode(json::parse(R"({"latitude":"1.2"})")).pinned());

  const StaffMember s = StaffMember::decode(json::parse(
      R"({"email":"w@x.ke","role":"staff","permissions":["manage_orders",3,null],"status":"invited"})"));
  // The entries 3 and null are dropped without losing the valid key beside them.
  EXPECT_EQ(s.permissions, std::vector<std::string>{"manage_orders"});
  EXPECT_FALSE(s.active());
  EXPECT_EQ(s.displayName(), "w@x.ke");

  const Supplier sup = Supplier::decode(
      json::parse(R"({"name":"Bidco","total_spent":150000.0,"active_po_count":"2"})"));
  EXPECT_EQ(sup.totalSpentCents, 150000);
  EXPECT_EQ(sup.activePoCount, 0) << "a count as text is not read";
  EXPECT_FALSE(sup.onNetwork());

  // The null entry in line_items gives no line, and the quantity 4.0 becomes the integer 4. The
  // total is taken as cents already, with no scaling.
  const PurchaseOrder po = PurchaseOrder::decode(json::parse(
      R"({"po_number":"PO-7","total":123450,"line_items":[{"ordered_quantity":4.0,
          "cost_price":2500,"tax":16},null]})"));
  EXPECT_EQ(po.poNumber, "PO-7");
  EXPECT_EQ(po.supplierCurrency, "KES");
  EXPECT_EQ(po.totalCents, 123450);
  ASSERT_EQ(po.lines.size(), 1u);
  EXPECT_EQ(po.lines[0].orderedQuantity, 4);
  EXPECT_EQ(po.lines[0].taxPercent, 16);
}

} // namespace
} // namespace vx::records
