/*
 * Compares three complete receipts, byte for byte, with streams written out by hand: a 58 mm sale
 * with most details, an 80 mm merchant copy, and a sale with hardly any data. Each test builds its
 * records from JSON through encode(), lists the expected commands and lines in printing order with
 * Expect, and hands both to expectBytes. Because whole streams are compared, a change in the order
 * of commands, in spacing or in a fallback shows up here.
 */
#include "ui/printing/receipt/receipt_encoder.h"
#include "ui/printing/receipt/receipt_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::printing {
namespace {

using escpos_test::describe;
using escpos_test::Expect;
using nlohmann::json;

// 2025-12-15T11:03:09Z: 14:03 in Nairobi.
constexpr money::EpochMillis kGoldenMonday = 1765796589000;

// Parentheses are needed: in braces, 32 would be taken as a character code and the string would
// have two characters.
const std::string kRule32(32, '-');
const std::string kRule48(48, '-');

// The fixed time keeps the bytes the same on every run; it is printed only for a sale that has no
// creation time.
EscposBytes encode(const json& sale, const json& store, const ReceiptOptions& options) {
  return encodeReceipt(receiptOrderFromJson(sale), receiptStoreFromJson(store), options,
                       kGoldenMonday);
}

// Compares as readable listings first, so that a failure shows which line differs.
void expectBytes(const EscposBytes& got, const Expect& want) {
  EXPECT_EQ(describe(got), describe(want.get()));
  EXPECT_EQ(got, want.get());
}

// Centred lines put the odd space on the right: the 21 characters of the email on a 32 column line
// get (32 - 21) / 2 = 5 leading spaces.
const json kStore = {{"store_name", "Duka la Mama Njeri"},
                     {"phone", "0712 345 678"},
                     {"business_email", "hello@mamanjeri.co.ke"},
                     {"tax_id", "P051234567X"}};

TEST(ReceiptGolden, FiftyEightMillimetresWithQrAndVariant) {
  // Several fields compete here, and the expected stream shows which one wins: the order number
  // over the id, the variant title over the variant name, and the eTIMS link over the fallback
  // link. Delivery and tax are zero and so must leave no row.
  const json sale = {{"_id", "65a1f3c2e4b0d9a7c8f21b3e"},
                     {"order_number", "OFF-7QX2PA"},
                     {"created_at", "2025-12-15T11:03:09Z"},
                     {"customer", {{"first_name", "Wanjiru"}, {"last_name", "Kamau"}}},
                     {"payment", {{"method", "mpesa"}}},
                     {"items",
                      {{{"title", "Maize Flour 2kg"}, {"quantity", 2}, {"price", 210}},
                       {{"title", "Kikoy Beach Towel"},
                        {"variant_title", "Blue / Large striped cotton weave"},
                        {"variant_name", "not printed: the title wins"},
                        {"quantity", 1},
                        {"price", 1250}}}},
                     {"subtotal", 1670},
                     {"discount", 100},
                     {"shipping_cost", 0},
                     {"tax", 0},
                     {"total", 1570},
                     {"etims_qr_url", "https://etims.kra.go.ke/v/ABC123"},
                     {"etims_cu_number", "KRACU0100000001"},
                     {"notes", "Goods once sold are not returnable"}};
  ReceiptOptions options;
  options.paperWidth = 58;
  options.fallbackQrUrl = "https://vendrix.app/r/not-this-one";

  // clang-format off
  Expect want;
  // The variant has 30 columns after its indent: "Blue / Large striped cotton" takes 27, and "
  // weave" would make 33. The total row has 16 columns, of which the amount takes 12 and a space
  // 1, so 3 are left for the label. The link is 32 characters, and with the command's three
  // parameter bytes the stored length is 35. The notes wrap at 32 columns, and each of their lines
  // is centred by itself.
  want.init()
      // Eighteen double-width characters do not fit sixteen: wrapped by words.
      .centre().big().boldOn().line("Duka la Mama").line("Njeri").boldOff().normal()
      .line("          0712 345 678")
      .line("     hello@mamanjeri.co.ke")
      .line("      KRA PIN: P051234567X")
      .blank().left()
      .boldOn().line("Order                 OFF-7QX2PA").boldOff()
      .line("Date           15/12/2025, 14:03")
      .line("Customer           Wanjiru Kamau")
      .line("Payment                    MPESA")
      .line(kRule32)
      .line("Maize Flour 2kg")
      .line("  2 x KES 210.00      KES 420.00")
      .line("Kikoy Beach Towel")
      .line("  Blue / Large striped cotton")
      .line("  weave")
      .line("  1 x KES 1,250.00  KES 1,250.00")
      .line(kRule32)
      .line("Subtotal            KES 1,670.00")
      .line("Discount             -KES 100.00")
      // Sixteen double-width characters: the amount leaves room for three letters of the label.
      .boldOn().big().line("TOT KES 1,570.00").normal().boldOff()
      .blank().centre()
      .qrModel2().qrModuleSize(4).qrLevelM()
      .qrStore(35, 0, "https://etims.kra.go.ke/v/ABC123")
      .qrPrint()
      .blank()
      .line("     eTIMS: KRACU0100000001")
      .blank().centre()
      .line("           Thank you!")
      .line("    Goods once sold are not")
      .line("           returnable")
      .cut();
  // clang-format on
  expectBytes(encode(sale, kStore, options), want);
}

TEST(ReceiptGolden, EightyMillimetreMerchantCopyNeverKicksTheDrawer) {
  const json store = {{"store_name", "Duka la Mama Njeri"}, {"phone", "0712 345 678"}};
  // A last name alone does not count as a customer name, so the name from the shipping address is
  // printed. The time is UTC, and 06:07 becomes 09:07 in Nairobi.
  const json sale = {{"order_number", "1042"},
                     {"created_at", "2025-12-05T06:07:08Z"},
                     {"customer", {{"last_name", "Ignored without a first name"}}},
                     {"shipping_address", {{"full_name", "Otieno Ochieng"}}},
                     {"payment", {{"method", "cash"}}},
                     {"items",
                      {{{"title", "Sugar 1kg"}, {"quantity", 3}, {"price", 165.5}},
                       {{"title", "Cooking Oil 5L"}, {"quantity", 1}, {"price", 1450}}}},
                     {"subtotal", 1946.5},
                     {"shipping_cost", 200},
                     {"tax", 311.44},
                     {"service_fee", 25},
                     {"total", 2482.94}};
  ReceiptOptions options;
  options.paperWidth = 80;
  // Both flags are set on purpose: the merchant copy must win, so the expected stream goes from
  // the closing line straight to the cut.
  options.openDrawer = true;
  options.merchantCopy = true;

  // clang-format off
  Expect want;
  // On 80 mm paper the double-size total row has 24 columns, so the whole label fits: 5 + 7 spaces
  // + 12. The sale has no link and no eTIMS number, and the options have no fallback link, so
  // neither a QR symbol nor an eTIMS line appears.
  want.init()
      .centre().boldOn().line("** MERCHANT COPY **").line("keep for records").boldOff()
      .line(kRule48)
      .centre().big().boldOn().line("Duka la Mama Njeri").boldOff().normal()
      .line("                  0712 345 678")
      .blank().left()
      .boldOn().line("Order                                       1042").boldOff()
      .line("Date                           05/12/2025, 09:07")
      .line("Customer                          Otieno Ochieng")
      .line("Payment                                     CASH")
      .line(kRule48)
      .line("Sugar 1kg")
      .line("  3 x KES 165.50                      KES 496.50")
      .line("Cooking Oil 5L")
      .line("  1 x KES 1,450.00                  KES 1,450.00")
      .line(kRule48)
      .line("Subtotal                            KES 1,946.50")
      .line("Delivery                              KES 200.00")
      .line("Tax                                   KES 311.44")
      .line("Fees                                   KES 25.00")
      .boldOn().big().line("TOTAL       KES 2,482.94").normal().boldOff()
      .blank().centre()
      .line("                   Thank you!")
      .cut();
  // clang-format on
  expectBytes(encode(sale, store, options), want);
}

TEST(ReceiptGolden, SaleWithoutNumberOrStoreDetailsUsesTheIdAndNow) {
  // The only item has just a price, so its title becomes "Item" and its quantity 1. A missing
  // subtotal leaves no row, as a zero one does.
  const json sale = {
      {"_id", "65a1f3c2e4b0d9a7c8f21b3e"}, {"items", {{{"price", 50}}}}, {"total", 50}};
  ReceiptOptions options;
  options.paperWidth = 76; // not a known width: printed as 80 mm
  options.openDrawer = true;
  options.fallbackQrUrl = "https://vendrix.app/r/0f3c9a";

  // clang-format off
  Expect want;
  // Without a store name the heading is "Receipt", and without a customer or payment those rows
  // are left out. The fallback link is 28 characters, so the stored length is 31, and with no
  // eTIMS number the line below the symbol says "pending". The drawer kick comes after all the
  // text, just before the cut.
  want.init()
      .centre().big().boldOn().line("Receipt").boldOff().normal()
      .blank().left()
      .boldOn().line("Order                                   C8F21B3E").boldOff()
      .line("Date                           15/12/2025, 14:03")
      .line(kRule48)
      .line("Item")
      .line("  1 x KES 50.00                        KES 50.00")
      .line(kRule48)
      .boldOn().big().line("TOTAL          KES 50.00").normal().boldOff()
      .blank().centre()
      .qrModel2().qrModuleSize(6).qrLevelM()
      .qrStore(31, 0, "https://vendrix.app/r/0f3c9a")
      .qrPrint()
      .blank()
      .line("                 eTIMS: pending")
      .blank().centre()
      .line("                   Thank you!")
      .drawer()
      .cut();
  // clang-format on
  expectBytes(encode(sale, json::object(), options), want);
}

} // namespace
} // namespace vx::printing
