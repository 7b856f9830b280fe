/*
 * Checks one printing rule at a time on small JSON sales. encode() builds the records, runs the
 * encoder at a fixed time and returns the bytes. Where commands or encoding matter, a test
 * compares those bytes with a piece built by Expect; where the text or the presence of a command
 * is enough, it looks at the lines and command names that readReceipt takes from the stream.
 */
#include "ui/printing/receipt/receipt_encoder.h"
#include "ui/printing/receipt/receipt_test_support.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace vx::printing {
namespace {

using escpos_test::Expect;
using escpos_test::readReceipt;
using nlohmann::json;
using ::testing::Contains;
using ::testing::Not;

// 2025-12-15T11:03:09Z: 14:03 in Nairobi.
constexpr money::EpochMillis kMonday = 1765796589000;

// Options come before the store here, so a test about paper width can leave the store out. The
// fixed time is what a sale without `created_at` shows as its date.
EscposBytes encode(const json& sale, const ReceiptOptions& options = {},
                   const json& store = json::object()) {
  return encodeReceipt(receiptOrderFromJson(sale), receiptStoreFromJson(store), options, kMonday);
}

ReceiptOptions onPaper(int paperWidth) {
  ReceiptOptions options;
  options.paperWidth = paperWidth;
  return options;
}

bool contains(const EscposBytes& haystack, const EscposBytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

TEST(ReceiptLineWidth, FollowsThePaper) {
  EXPECT_EQ(receiptLineWidth(58), 32);
  EXPECT_EQ(receiptLineWidth(80), 48);
  // 57 still gives 48, so 58 is matched exactly and is not an upper limit.
  for (int other : {0, -58, 57, 76, 112})
    EXPECT_EQ(receiptLineWidth(other), 48) << other;
}

// "Mama Mboga Fresh" is 16 characters and just fills a 58 mm line; with " Produce" it is 24 and
// just fills an 80 mm one. "Kilimani Corner Store and" would be 25, so "and" moves down.
TEST(ReceiptHeader, TheDoubleSizeStoreNameWrapsWithinThePaper) {
  // Double size: 16 characters a line on 58 mm paper, 24 on 80 mm.
  struct Case {
    int paperWidth;
    std::string name;
    std::vector<std::string> lines;
  } cases[] = {
      {58, "Cafe Nyama Choma", {"Cafe Nyama Choma"}},
      {58, "Mama Mboga Fresh Produce", {"Mama Mboga Fresh", "Produce"}},
      {80, "Mama Mboga Fresh Produce", {"Mama Mboga Fresh Produce"}},
      {80, "Kilimani Corner Store and Butchery", {"Kilimani Corner Store", "and Butchery"}},
      // A word longer than the line goes on over the next one; nothing is lost.
      {58, "Supermarketinawezekana Ltd", {"Supermarketinawe", "zekana Ltd"}},
      {58, "   ", {"Receipt"}},
  };
  for (const auto& c : cases) {
    Expect want;
    want.init().centre().big().boldOn();
    for (const auto& line : c.lines)
      want.line(line);
    want.boldOff().normal();
    const EscposBytes header = want.get();
    const auto bytes = encode(json::object(), onPaper(c.paperWidth), {{"store_name", c.name}});
    // Only the start of the stream is compared, as the rest of the receipt follows the header. A
    // shorter stream must stop the test here, or the end iterator below would lie past it.
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(EscposBytes(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header)
        << c.paperWidth << " mm: " << c.name;
  }
}

TEST(ReceiptTotals, PrintOnlyWhatIsNotZeroButAlwaysTheTotal) {
  const json sale = {
      {"order_number", "A1"}, {"subtotal", 0}, {"discount", 0}, {"shipping_cost", 0}, {"tax", 0},
      {"service_fee", 0},     {"total", 0}};
  const auto bytes = encode(sale, onPaper(58));
  const auto lines = readReceipt(bytes).lines;
  for (const char* label : {"Subtotal", "Discount", "Delivery", "Tax", "Fees"})
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      // With the search limited to position 0, this matches a row by its label and ignores the
      // same word later in a line.
      return l.rfind(label, 0) == 0;
    })) << label;
  // Searched as bytes because the double-size command is part of the check. The row has 16
  // columns: 5 for the label, 3 spaces and 8 for the amount.
  EXPECT_TRUE(contains(bytes, Expect().boldOn().big().line("TOTAL   KES 0.00").normal().get()));
}

TEST(ReceiptTotals, UseTheSaleCurrencyThenTheStoreCurrency) {
  // The discount is larger than the total and there is no subtotal, so 1.00 can only be the
  // recorded total, not a sum of other fields.
  const json sale = {{"total", 1}, {"discount", 2.5}};
  EXPECT_THAT(readReceipt(encode(sale, onPaper(58), {{"currency", "UGX"}})).lines,
              Contains("TOTAL   UGX 1.00"));
  json priced = sale;
  priced["currency"] = "USD";
  EXPECT_THAT(readReceipt(encode(priced, onPaper(58), {{"currency", "UGX"}})).lines,
              Contains("Discount               -USD 2.50"));
}

TEST(ReceiptItems, ShowQuantityUnitPriceAndLineAmount) {
  // A recorded quantity of 0 stays 0 and is not taken for a missing one; the last item has no
  // quantity and counts as 1.
  const json sale = {{"items",
                      {{{"title", "Tomatoes"}, {"quantity", 1.5}, {"price", 120}},
                       {{"title", "Free sample"}, {"quantity", 0}, {"price", 50}},
                       {{"title", ""}, {"variant_name", "Size M"}, {"price", 1234567.891}}}}};
  const auto lines = readReceipt(encode(sale)).lines;
  EXPECT_THAT(lines, Contains("  1.5 x KES 120.00                    KES 180.00"));
  EXPECT_THAT(lines, Contains("  0 x KES 50.00                         KES 0.00"));
  // No title: "Item"; a variant name when there is no variant title.
  const auto item = std::find(lines.begin(), lines.end(), "Item");
  ASSERT_NE(item, lines.end());
  ASSERT_LT(item + 2, lines.end());
  EXPECT_EQ(item[1], "  Size M");
  EXPECT_EQ(item[2], "  1 x KES 1,234,567.89          KES 1,234,567.89");
}

TEST(ReceiptItems, LongVariantsWrapUnderTheIndent) {
  const json sale = {{"items",
                      {{{"title", "Kanga"},
                        {"variant_title", "Red and gold border with Swahili proverb print"},
                        {"price", 800}}}}};
  const auto lines = readReceipt(encode(sale, onPaper(58))).lines;
  const auto title = std::find(lines.begin(), lines.end(), "Kanga");
  ASSERT_NE(title, lines.end());
  ASSERT_LT(title + 3, lines.end());
  // The indent counts towards the 32 columns, which leaves 30 for the variant. "Red and gold
  // border with" is 24 characters; " Swahili" would make it 32, which fits the bare line but not
  // the indented one.
  EXPECT_EQ(title[1], "  Red and gold border with");
  EXPECT_EQ(title[2], "  Swahili proverb print");
  EXPECT_EQ(title[3], "  1 x KES 800.00      KES 800.00");
}

TEST(ReceiptOrderLine, FallsBackToTheEndOfTheId) {
  struct Case {
    json sale;
    const char* line;
  };
  // The last eight characters of the id print in capitals, and a shorter id prints whole. An empty
  // order number counts as missing. With neither, the row is the label padded with 27 spaces.
  const Case cases[] = {
      {{{"_id", "65a1f3c2e4b0d9a7c8f21b3e"}}, "Order                   C8F21B3E"},
      {{{"_id", "ab12"}}, "Order                       AB12"},
      {{{"order_number", ""}, {"_id", "65a1f3c2e4b0d9a7c8f21b3e"}},
       "Order                   C8F21B3E"},
      {{{"order_number", 1042}}, "Order                       1042"},
      {json::object(), "Order                           "},
  };
  for (const auto& c : cases)
    EXPECT_THAT(readReceipt(encode(c.sale, onPaper(58))).lines, Contains(c.line)) << c.sale;
}

TEST(ReceiptDateLine, ShowsTheSaleTimeInNairobiOrNow) {
  struct Case {
    json sale;
    const char* line;
  };
  // 22:30 UTC is 01:30 the next day at UTC+3, so the date has to move with the hour. 09:07 given
  // with +03:00 is already Nairobi time and stays.
  const Case cases[] = {
      {{{"created_at", "2025-12-15T22:30:00Z"}}, "Date           16/12/2025, 01:30"},
      {{{"created_at", "2025-12-05T09:07:08+03:00"}}, "Date           05/12/2025, 09:07"},
      {json::object(), "Date           15/12/2025, 14:03"},
      {{{"created_at", ""}}, "Date           15/12/2025, 14:03"},
      // Unreadable: printed as recorded rather than replaced by a wrong date.
      {{{"created_at", "yesterday"}}, "Date                   yesterday"},
  };
  for (const auto& c : cases)
    EXPECT_THAT(readReceipt(encode(c.sale, onPaper(58))).lines, Contains(c.line)) << c.sale;
}

TEST(ReceiptQr, PrefersTheEtimsLinkAndCountsItsBytes) {
  // The prefix is 26 characters, so 274 more make 300. The command's length also counts the three
  // bytes 49, 80 and 48 in front of the link, which gives 303, sent low byte first.
  const std::string url = "https://etims.kra.go.ke/v/" + std::string(274, 'A');
  ASSERT_EQ(url.size(), 300u);
  ReceiptOptions options;
  options.fallbackQrUrl = "https://vendrix.app/r/fallback";
  const auto bytes = encode({{"etims_qr_url", url}}, options);
  // 303 = 1 * 256 + 47
  EXPECT_TRUE(contains(bytes, Expect().qrStore(47, 1, url).qrPrint().get()));
  EXPECT_FALSE(contains(bytes, Expect().text(options.fallbackQrUrl).get()));
}

TEST(ReceiptQr, LongestLinkFillsBothLengthBytes) {
  ReceiptOptions options;
  // 65532 + 3 = 65535, the most that two length bytes can hold.
  options.fallbackQrUrl = std::string(65532, 'q');
  EXPECT_TRUE(contains(encode(json::object(), options),
                       Expect().bytes({29, 40, 107, 255, 255, 49, 80, 48}).get()));
}

TEST(ReceiptQr, LinkTooLongForTheCommandPrintsNoSymbolButTheRest) {
  ReceiptOptions options;
  // One character more makes the length 65536, which two bytes cannot hold. The symbol is left out
  // as a whole, while the eTIMS number and the closing lines still print.
  options.fallbackQrUrl = std::string(65533, 'q');
  const auto read = readReceipt(encode({{"etims_cu_number", "KRACU01"}}, options));
  EXPECT_FALSE(read.stray);
  EXPECT_THAT(read.commands, Not(Contains("qr print")));
  EXPECT_THAT(read.lines, Contains("                 eTIMS: KRACU01"));
  EXPECT_THAT(read.lines, Contains("                   Thank you!"));
}

TEST(ReceiptDrawer, KicksOnlyWhenAskedAndNotOnTheMerchantCopy) {
  const EscposBytes kick = Expect().drawer().cut().get();
  struct Case {
    bool openDrawer;
    bool merchantCopy;
    bool kicked;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false},
                       Case{false, true, false}}) {
    ReceiptOptions options;
    options.openDrawer = c.openDrawer;
    options.merchantCopy = c.merchantCopy;
    const auto bytes = encode(json::object(), options);
    // Compared from the last byte backwards: a match means the stream ends with the kick directly
    // followed by the cut.
    EXPECT_EQ(std::equal(kick.rbegin(), kick.rend(), bytes.rbegin()), c.kicked)
        << c.openDrawer << c.merchantCopy;
  }
}

// The string is built in pieces with explicit lengths because it contains zero bytes: a plain
// literal would end at the first one, and what follows would never reach the records.
TEST(ReceiptSafety, NoRecordCanSendPrinterCommands) {
  // ESC p (drawer kick), GS V (cut), ESC @ (reset) and GS ( k inside every text of the records.
  const std::string attack = std::string("Soap\x1bp\x00\x19\xff", 9) + "\x1dVB\x03" + "\x1b@" +
                             "\x1d(k\x03" + std::string(1, '\0') + "1Q0" + "\x7f\t\r\n";
  const json sale = {{"order_number", attack},
                     {"currency", attack},
                     {"created_at", attack},
                     {"customer", {{"first_name", attack}, {"last_name", attack}}},
                     {"payment", {{"method", attack}}},
                     {"items",
                      {{{"title", attack}, {"variant_title", attack}, {"price", 1}},
                       {{"title", "Soap"}, {"variant_name", attack}, {"price", 1}}}},
                     {"subtotal", 2},
                     {"total", 2},
                     {"etims_qr_url", attack},
                     {"etims_cu_number", attack},
                     {"notes", attack}};
  const json store = {{"store_name", attack},
                      {"phone", attack},
                      {"business_email", attack},
                      {"tax_id", attack},
                      {"currency", attack}};
  for (const bool withBanner : {false, true}) {
    ReceiptOptions options;
    options.merchantCopy = withBanner;
    const auto bytes = encode(sale, options, store);
    // Neither run asks for the drawer, so a kick could come only from a record. The one cut and
    // one init counted below are the encoder's own.
    EXPECT_FALSE(contains(bytes, {27, 112})) << "drawer kick bytes in the stream";
    const auto read = readReceipt(bytes);
    EXPECT_FALSE(read.stray);
    EXPECT_THAT(read.commands, Not(Contains("drawer")));
    EXPECT_EQ(std::count(read.commands.begin(), read.commands.end(), "cut"), 1);
    EXPECT_EQ(std::count(read.commands.begin(), read.commands.end(), "init"), 1);
  }
  // An id gets the same treatment.
  const auto read = readReceipt(encode({{"_id", std::string("ab\x1bp\x00\x19", 6)}}));
  EXPECT_FALSE(read.stray);
  EXPECT_THAT(read.commands, Not(Contains("drawer")));
}

TEST(ReceiptText, NonAsciiIsSentAsUtf8AndCountedInCharacters) {
  const json store = {{"store_name", "Café Nyama Choma"}};
  const json sale = {{"customer", {{"first_name", "Wanjirũ"}, {"last_name", "Njoroge"}}},
                     {"payment", {{"method", "crédit"}}},
                     {"items",
                      {{{"title", "Chai ya Tangawizi ☕"}, {"price", 80}},
                       {{"title", "Sukuma\xff wiki"}, {"price", 30}}}}};
  const auto bytes = encode(sale, onPaper(58), store);
  EXPECT_TRUE(contains(bytes, Expect().line("Caf\xC3\xA9 Nyama Choma").get()));
  // The name is 15 characters but 16 bytes. With 8 for the label and 9 spaces the row is 32
  // characters; counted in bytes it would get only 8 spaces.
  EXPECT_TRUE(contains(bytes, Expect().line("Customer         Wanjir\xC5\xA9 Njoroge").get()));
  // The literal is split after \x89 because a hex escape takes in every hex digit that follows,
  // and the D of DIT is one.
  EXPECT_TRUE(contains(bytes, Expect()
                                  .line("Payment                   CR\xC3\x89"
                                        "DIT")
                                  .get()));
  EXPECT_TRUE(contains(bytes, Expect().line("Chai ya Tangawizi \xE2\x98\x95").get()));
  // A byte that is not UTF-8 prints as the replacement character, never as itself.
  EXPECT_TRUE(contains(bytes, Expect().line("Sukuma\xEF\xBF\xBD wiki").get()));
  // 0xFF never occurs in UTF-8. It can be a QR length byte, but this sale has no link, so the
  // whole stream can be searched.
  EXPECT_FALSE(contains(bytes, {0xFF}));
}

} // namespace
} // namespace vx::printing
