/*
 * Checks the HTML preview against hand-built byte streams and one receipt from the real encoder.
 * Results are compared as whole strings, so markup, order and line count all have to match. The
 * converter closes a last line at the end of input, which is why a stream that ends in a feed
 * yields one more line break.
 */
#include "ui/printing/receipt/escpos_preview.h"
#include "ui/printing/receipt/receipt_encoder.h"
#include "ui/printing/receipt/receipt_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx::printing {
namespace {

using escpos_test::Expect;

std::string preview(const Expect& bytes) {
  return escposToHtml(bytes.get());
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts)
    out += p;
  return out;
}

TEST(EscposToHtml, EmptyStreamIsOneEmptyLine) {
  EXPECT_EQ(escposToHtml({}), "<br>");
}

// Alignment, weight and size are read when a line ends, so each reset comes after the line() it
// must not affect.
TEST(EscposToHtml, ReadsAlignmentBoldAndSize) {
  // clang-format off
  Expect bytes;
  bytes.init()
      .centre().big().boldOn().line("Duka").boldOff().normal()
      .line("centred")
      .blank()
      .bytes({27, 97, 2}).line("right")
      .big().line("right and big").normal()
      .left().boldOn().line("bold").boldOff()
      .bytes({27, 97, 7}).line("unknown alignment is left")
      .text("last line without a feed");
  // clang-format on
  EXPECT_EQ(preview(bytes), joined({
                                R"(<div class="center big" style="font-weight:bold;">Duka</div>)",
                                R"(<div class="center">centred</div>)",
                                "<br>",
                                R"(<div class="right">right</div>)",
                                R"(<div class="right big">right and big</div>)",
                                R"(<div style="font-weight:bold;">bold</div>)",
                                R"(<div>unknown alignment is left</div>)",
                                R"(<div>last line without a feed</div>)",
                            }));
}

// Bad bytes are dropped one at a time, so the letter after a broken sequence survives: 0xC3 goes
// but 'b' stays. 0xC2 0x85 is well-formed UTF-8 for a C1 control and is dropped too.
TEST(EscposToHtml, EscapesTextAndDropsBytesItCannotShow) {
  Expect bytes;
  bytes.line("<b>Tom & \"Jerry\"</b>")
      .bytes({'a', 7, 0, 127, 0x80, 0xC3, 'b', 0xE2, 0x82, 'c', 0xC2, 0x85, 'd'})
      .line("")
      .line("Wanjir\xC5\xA9 \xE2\x98\x95");
  EXPECT_EQ(preview(bytes), "<div>&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;</div>"
                            "<div>abcd</div>"
                            "<div>Wanjir\xC5\xA9 \xE2\x98\x95</div>"
                            "<br>");
}

TEST(EscposToHtml, SkipsQrCodesByTheirOwnLength) {
  // 300 data bytes that look like text: none of them may reach the preview.
  const std::string data = "https://etims.kra.go.ke/v/" + std::string(274, 'Q');
  Expect bytes;
  // The data is 26 + 274 = 300 bytes; with the three bytes 49, 80 and 48 that makes 303 = 47 + 1 *
  // 256, hence qrStore(47, 1). The preview skips 5 + 303 bytes, counted from the GS.
  bytes.line("before")
      .qrModel2()
      .qrModuleSize(4)
      .qrLevelM()
      .qrStore(47, 1, data)
      .qrPrint()
      .blank()
      .line("after");
  EXPECT_EQ(preview(bytes), "<div>before</div><br><div>after</div><br>");
}

TEST(EscposToHtml, SurvivesCommandsCutShort) {
  // The length claims 200 more bytes, so the skip is capped at the end of the stream.
  EXPECT_EQ(preview(Expect().text("a").bytes({29, 40, 107, 200, 0, 49})), "<div>a</div>");
  EXPECT_EQ(preview(Expect().text("a").bytes({29, 40, 107, 3})), "<div>a</div>");
  // With only one byte after it, GS is dropped alone as a control byte and the '(' counts as text.
  EXPECT_EQ(preview(Expect().text("a").bytes({29, 40})), "<div>a(</div>");
  EXPECT_EQ(preview(Expect().text("a").bytes({27, 'E'})), "<div>a</div>");
  EXPECT_EQ(preview(Expect().text("a").bytes({27})), "<div>a</div>");
}

TEST(EscposToHtml, ShowsAnEncodedReceiptAsItsLines) {
  ReceiptOrder sale;
  sale.orderNumber = "OFF-7QX2PA";
  // The fixed date keeps the result independent of the 0 passed as now.
  sale.createdAt = "2025-12-15T11:03:09Z";
  sale.paymentMethod = "cash";
  sale.items = {{"Maize Flour 2kg", "", "", 2, 210}};
  sale.total = 420;
  sale.etimsQrUrl = "https://etims.kra.go.ke/v/ABC123";
  sale.etimsCuNumber = "KRACU0100000001";
  ReceiptStore store;
  store.storeName = "Duka la Mama & Sons";
  store.phone = "0712 345 678";
  ReceiptOptions options;
  options.paperWidth = 58;
  // The preview skips ESC p as two bytes; its parameters 0, 25 and 255 then fall out as
  // unprintable bytes.
  options.openDrawer = true;

  const std::string rule = "<div>" + std::string(32, '-') + "</div>";
  EXPECT_EQ(
      escposToHtml(encodeReceipt(sale, store, options, 0)),
      joined({
          // Nineteen double-width characters are more than 58 mm paper holds.
          R"(<div class="center big" style="font-weight:bold;">Duka la Mama &amp;</div>)",
          R"(<div class="center big" style="font-weight:bold;">Sons</div>)",
          R"(<div class="center">          0712 345 678</div>)", "<br>",
          R"(<div style="font-weight:bold;">Order                 OFF-7QX2PA</div>)",
          R"(<div>Date           15/12/2025, 14:03</div>)",
          R"(<div>Payment                     CASH</div>)", rule, R"(<div>Maize Flour 2kg</div>)",
          R"(<div>  2 x KES 210.00      KES 420.00</div>)", rule,
          R"(<div class="big" style="font-weight:bold;">TOTAL KES 420.00</div>)", "<br>",
          "<br>", // the feed after the QR code
          R"(<div class="center">     eTIMS: KRACU0100000001</div>)", "<br>",
          R"(<div class="center">           Thank you!</div>)",
          "<br>", // after the last feed, the drawer kick and the cut print nothing
      }));
}

} // namespace
} // namespace vx::printing
