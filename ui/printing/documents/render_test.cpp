/*
 * Checks what ends up on a printed sheet. Order and store JSON go through renderOrder or
 * renderTemplate to a node tree, sheetHtml writes the tree as markup, and ParsedHtml parses that
 * back, so the tests can ask for text, classes and attributes. renderOrder is used where no stored
 * settings are passed, renderTemplate where a test supplies JSON or a Settings value. The expected
 * amounts belong together: lines of 3,000 and 500 make the subtotal 3,500, and less 200 discount
 * plus 250 shipping that is 3,550.
 */
#include "ui/printing/documents/documents.h"
#include "ui/printing/documents/documents_test_support.h"

#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using namespace testing;
using nlohmann::json;

// Writes the sheet without wrapDocument, so the parser sees the sheet alone and not a whole page.
std::string sheetHtml(const html::Node& sheet) {
  return html::toHtml(sheet);
}

bool contains(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(Invoice, ShowsTheOrderTheWayAMerchantReadsIt) {
  ParsedHtml doc(sheetHtml(renderOrder(TemplateKind::invoice, fixtureOrder(), fixtureStore())));
  auto sheet = doc.one("sheet");
  EXPECT_EQ(sheet.attr("class"), "sheet");
  EXPECT_EQ(sheet.attr("data-kind"), "invoice");

  // Header: store on one side, the document's title, number, date and badge on the other.
  EXPECT_EQ(doc.one("kicker").text(), "Invoice");
  EXPECT_EQ(doc.byTag("h1").at(0).text(), "1042");
  EXPECT_EQ(doc.one("doc-date").text(), "Date: 15 Dec 2025");
  EXPECT_EQ(doc.one("badge").text(), "paid");
  // The status word serves twice, as the badge's text and as a class that styles can select on.
  EXPECT_TRUE(doc.one("badge").hasClass("paid"));
  // The whole block is compared as one line, so this also fixes the order of its parts: name,
  // address, contact, then the PIN.
  EXPECT_EQ(doc.one("seller").text(), "Mama Mboga Fresh Moi Avenue 12 Nairobi, Kenya "
                                      "hello@mamamboga.test +254 712 345 678 KRA PIN: P051234567X");
  // ASSERT ends the test here if the logo is missing; after a failed EXPECT the lookups below
  // would still run on an element that isn't there.
  ASSERT_EQ(doc.byClass("logo").size(), 1u);
  EXPECT_EQ(doc.one("logo").byTag("img").at(0).attr("src"), "https://cdn.example.test/logo.png");
  EXPECT_EQ(doc.one("kind-line").text(), "Payment terms: Due on receipt");

  // Customer: billing address with the buyer's PIN and contact; shipping address beside it.
  EXPECT_EQ(doc.one("bill-to").text(),
            "Bill to Acme Traders Kenyatta Avenue 3 Nairobi, Nairobi County, 00100 Kenya "
            "KRA PIN: A123456789B wanjiru@example.test");
  EXPECT_EQ(doc.one("ship-to").text(),
            "Ship to Wanjiru Kamau Riverside Drive 12 Nairobi Kenya 0712 000 111");

  // Items: item, SKU, quantity, unit price, amount (no line numbers on an invoice).
  auto items = rowsOf(doc.byClass("items").at(0));
  // One heading row plus the two order lines. The count is asserted first because the indexes
  // below go up to 2.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], (std::vector<std::string>{"Item", "SKU", "Qty", "Unit price", "Amount"}));
  // The product name and its "Large" share the first cell. The amount is quantity times unit
  // price: 2 x 1,500 = 3,000.
  EXPECT_EQ(items[1], (std::vector<std::string>{"Sukuma wiki bunch Large", "SKU-001", "2",
                                                ksh("1,500"), ksh("3,000")}));
  EXPECT_EQ(items[2], (std::vector<std::string>{"Maize flour 2kg Jogoo", "SKU-002", "1", ksh("500"),
                                                ksh("500")}));
  EXPECT_TRUE(doc.byClass("thumb").empty()) << "images are off on an invoice";

  // Totals: tax 0 left out; the discount negative; the total row marked.
  auto totals = doc.byClass("totals").at(0);
  // The list is compared as a whole, so an extra row fails the test just as a missing or misplaced
  // one does.
  EXPECT_EQ(pairsOf(totals),
            (std::vector<std::pair<std::string, std::string>>{{"Subtotal", ksh("3,500")},
                                                              {"Discount", ksh("200", true)},
                                                              {"Shipping", ksh("250")},
                                                              {"Total", ksh("3,550")}}));
  // Exactly one row may carry the class, so the emphasis can't fall on the subtotal as well.
  ASSERT_EQ(totals.byClass("total").size(), 1u);
  EXPECT_EQ(totals.byClass("total").at(0).text(), "Total " + ksh("3,550"));

  // The eTIMS block of a fiscalised order: serial, invoice number, date, QR and link.
  auto etims = doc.one("etims");
  EXPECT_EQ(etims.byClass("block-title").at(0).text(), "KRA eTIMS Fiscal Data");
  EXPECT_TRUE(contains(etims.text(), "CU Serial: KRACU0100001234"));
  EXPECT_TRUE(contains(etims.text(), "KRA Invoice #: 0100001234000042"));
  EXPECT_TRUE(contains(etims.text(), "Fiscalized: 15 Dec 2025"));
  // The QR code is drawn into the markup as an SVG, so showing it needs no image request.
  ASSERT_EQ(etims.byTag("svg").size(), 1u);
  EXPECT_EQ(etims.byTag("svg").at(0).attr("width"), "140");
  ASSERT_EQ(etims.byTag("a").size(), 1u);
  EXPECT_EQ(etims.byTag("a").at(0).attr("href"),
            "https://etims.kra.go.ke/verify?inv=0100001234000042");
  EXPECT_EQ(etims.byTag("a").at(0).text(), "Verify on KRA portal");

  EXPECT_EQ(doc.one("notes").text(), "Notes Leave at the gate");
  EXPECT_EQ(doc.one("doc-footer").text(),
            "Thank you for your business. Questions? hello@mamamboga.test \u00b7 +254 712 345 678");
}

// One order and one store feed all the kinds, so the differences between the sheets come from the
// kind alone.
TEST(Kinds, EachKindShowsWhatItIsFor) {
  json order = fixtureOrder();
  json store = fixtureStore();
  struct Case {
    TemplateKind kind;
    std::string title;
    // Whether an amount appears anywhere on the sheet, not only in the item rows. The delivery
    // note is true because of its totals block, although its items have no prices.
    bool prices;
    std::string mustContain;
  };
  const Case cases[] = {
      {TemplateKind::quotation, "Quotation", true, "Valid until: 29 Dec 2025"},
      {TemplateKind::packingSlip, "Packing slip", false, "Ship to Wanjiru Kamau"},
      {TemplateKind::pickList, "Pick list", false, "Picked by"},
      {TemplateKind::deliveryNote, "Delivery note", true, "Received by (name, signature & date)"},
  };
  for (const auto& c : cases) {
    // Adds the kind to the failure output, as the same expectations run for each entry of the
    // table.
    SCOPED_TRACE(std::string(kindKey(c.kind)));
    ParsedHtml doc(sheetHtml(renderOrder(c.kind, order, store)));
    EXPECT_EQ(doc.one("kicker").text(), c.title);
    EXPECT_TRUE(contains(doc.text(), c.mustContain)) << doc.text();
    EXPECT_EQ(contains(doc.text(), "Ksh"), c.prices);
    // A sheet with amounts has one totals block and a sheet without them has none, so one flag
    // decides both checks.
    EXPECT_EQ(doc.byClass("totals").size(), c.prices ? 1u : 0u);
  }

  // The pick list shows the item pictures and SKUs, no prices.
  ParsedHtml pick(sheetHtml(renderOrder(TemplateKind::pickList, order, store)));
  // One picture for each of the two order lines; index 1 is the flour, the second line.
  EXPECT_EQ(pick.byClass("thumb").size(), 2u);
  EXPECT_EQ(pick.byClass("thumb").at(1).attr("src"), "https://cdn.example.test/flour.jpg");
  // Row 0 holds the headings, so row 1 is the first item. A price cell left in would make the list
  // longer and fail the comparison.
  EXPECT_EQ(rowsOf(pick.byClass("items").at(0))[1],
            (std::vector<std::string>{"Sukuma wiki bunch Large", "SKU-001", "2"}));
  EXPECT_TRUE(pick.byClass("parties").empty()) << "a pick list has no customer";

  ParsedHtml note(sheetHtml(renderOrder(TemplateKind::deliveryNote, order, store)));
  EXPECT_EQ(note.byClass("signature").size(), 2u);
  EXPECT_EQ(note.byClass("signature-line").size(), 2u);
  EXPECT_TRUE(contains(note.one("block-frame").text(), "Condition of goods"));
  // Its only totals switch is the payment method, which brings the totals block (and with it the
  // order total) but no line prices.
  EXPECT_EQ(pairsOf(note.byClass("totals").at(0)),
            (std::vector<std::pair<std::string, std::string>>{{"Total", ksh("3,550")},
                                                              {"Paid via", "mpesa"}}));
  // Here the lines are numbered, unlike on the invoice, and the columns stop at the quantity.
  EXPECT_EQ(rowsOf(note.byClass("items").at(0))[0],
            (std::vector<std::string>{"#", "Item", "SKU", "Qty"}));

  ParsedHtml quote(sheetHtml(renderOrder(TemplateKind::quotation, order, store)));
  // The same order shows a "paid" badge on the invoice; a quotation leaves the status out.
  EXPECT_TRUE(quote.byClass("badge").empty());
  EXPECT_TRUE(contains(quote.one("terms").text(), "This is a quotation, not a demand"));
}

// Covers the receipt's own layout. It uses separate classes such as r-head and r-items, and its
// totals are rows in the footer of the items table, not a block of their own.
TEST(Receipt, IsANarrowSheetWithTheSaleAndItsTotals) {
  ParsedHtml doc(sheetHtml(renderOrder(TemplateKind::receipt, fixtureOrder(), fixtureStore())));
  auto sheet = doc.one("sheet");
  EXPECT_TRUE(sheet.hasClass("receipt"));
  // Sizes reach the styles as custom properties on the sheet element itself, so sheets with
  // different sizes can stand in one document.
  EXPECT_TRUE(contains(sheet.attr("style"), "--page-padding:6mm"));
  EXPECT_TRUE(contains(sheet.attr("style"), "--body-size:11px"));
  EXPECT_TRUE(doc.byClass("logo").empty());
  EXPECT_EQ(doc.one("r-head").text(),
            "Mama Mboga Fresh hello@mamamboga.test +254 712 345 678 Receipt");
  EXPECT_EQ(doc.one("r-order").text(), "Order 1042 15 Dec 2025");

  auto rows = rowsOf(doc.one("r-items"));
  // Two items and four totals: subtotal, discount, shipping and total. Shipping would be row 4,
  // which is covered only by this count and by the places of its neighbours.
  ASSERT_EQ(rows.size(), 6u);
  // A receipt line has three cells: the name, the quantity with a multiplication sign, and the
  // line's amount. There is no unit price.
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"Sukuma wiki bunch Large", "2\u00d7", ksh("3,000")}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Subtotal", ksh("3,500")}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Discount", ksh("200", true)}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"Total", ksh("3,550")}));
  // The label cells span all columns but the amount's.
  auto foot = doc.one("r-items").byTag("tfoot").at(0);
  // Three columns less the one for the amount leaves 2, which puts each total under the item
  // amounts.
  EXPECT_EQ(foot.byTag("td").at(0).attr("colspan"), "2");

  EXPECT_EQ(doc.one("r-paid-via").text(), "Paid via: mpesa");
  EXPECT_EQ(doc.one("thank-you").text(), "Thank you!");
  auto etims = doc.one("etims");
  EXPECT_TRUE(contains(etims.text(), "CU Serial: KRACU0100001234"));
  EXPECT_FALSE(contains(etims.text(), "KRA Invoice #")) << "off on a receipt";
  EXPECT_TRUE(etims.byTag("a").empty());
  EXPECT_EQ(etims.byTag("svg").size(), 1u);
}

// Only `total` changes; subtotal, discount and shipping stay. They still add up to 3,550, so
// looking for that amount also catches a renderer that works the total out by itself when the
// order gives 0.
TEST(Totals, AZeroTotalHasNoTotalRowInEitherLayout) {
  json order = fixtureOrder();
  order["total"] = 0;
  for (auto kind : {TemplateKind::invoice, TemplateKind::receipt}) {
    ParsedHtml doc(sheetHtml(renderOrder(kind, order, fixtureStore())));
    EXPECT_TRUE(doc.all("tr", "total").empty()) << kindKey(kind);
    EXPECT_FALSE(contains(doc.text(), ksh("3,550"))) << kindKey(kind);
  }
}

TEST(Labels, AKiswahiliDocumentUsesKiswahiliWords) {
  // Stored settings need to name only what differs. The language is the one value given here, and
  // the amounts and columns stay those of the default invoice.
  json stored = {{"branding", {{"language", "sw"}}}};
  ParsedHtml doc(
      sheetHtml(renderTemplate(TemplateKind::invoice, fixtureOrder(), fixtureStore(), stored)));
  EXPECT_EQ(doc.one("sheet").attr("lang"), "sw");
  auto totals = pairsOf(doc.byClass("totals").at(0));
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(totals.front(), Pair("Jumla ndogo", ksh("3,500")));
  EXPECT_EQ(totals.back(), Pair("Jumla kuu", ksh("3,550")));
  EXPECT_EQ(rowsOf(doc.byClass("items").at(0))[0],
            (std::vector<std::string>{"Bidhaa", "SKU", "Idadi", "Bei ya kimoja", "Jumla"}));
  EXPECT_EQ(doc.one("bill-to").byClass("party-label").at(0).text(), "Ankara kwa");
  // Only the label is translated. The terms themselves are content and stay as they were written.
  EXPECT_EQ(doc.one("kind-line").text(), "Masharti ya malipo: Due on receipt");
  EXPECT_EQ(doc.one("doc-date").text(), "Tarehe: 15 Dec 2025");
}

TEST(Items, AnOrderWithoutItemsSaysSoAcrossTheWholeRow) {
  json order = fixtureOrder();
  // The key is removed altogether, so this covers a missing list, not an empty one.
  order.erase("items");
  ParsedHtml page(sheetHtml(renderOrder(TemplateKind::invoice, order, fixtureStore())));
  auto empty = page.one("empty");
  EXPECT_EQ(empty.text(), "No items");
  // Item, SKU, Qty, Unit price and Amount make 5 columns here, while the receipt has 3. Adding or
  // hiding a column has to change the span too, or the message no longer fills the row.
  EXPECT_EQ(empty.attr("colspan"), "5");
  ParsedHtml receipt(sheetHtml(renderOrder(TemplateKind::receipt, order, fixtureStore())));
  EXPECT_EQ(receipt.one("empty").attr("colspan"), "3");
}

// At most two decimals are shown: 1234.567 becomes 1,234.57, while 1234.5 is not filled up to
// 1,234.50. In the fallback for a refused code, 1234.6 is rounded to 1235, not cut to 1234, and
// gets no thousands separator.
TEST(Money, FormatsAsTheDocumentsShowIt) {
  EXPECT_EQ(money(1500), ksh("1,500"));
  EXPECT_EQ(money(1234.5), ksh("1,234.5"));
  EXPECT_EQ(money(1234.567), ksh("1,234.57"));
  EXPECT_EQ(money(-200), ksh("200", true));
  EXPECT_EQ(money(0), ksh("0"));
  EXPECT_EQ(money(99.5, ""), ksh("99.5"));
  EXPECT_EQ(money(1500, "USD"), "US$1,500");
  // A code the formatter refuses: the code and the whole amount.
  EXPECT_EQ(money(1234.6, "KSH1"), "KSH1 1235");
  // The time and offset after the date are accepted and not shown, and the day keeps its leading
  // zero. Text that is no date gives an empty string, not an error.
  EXPECT_EQ(formatDate("2025-12-05T09:00:00+03:00"), "05 Dec 2025");
  EXPECT_EQ(formatDate("not a date"), "");
  EXPECT_EQ(formatDate(""), "");
}

TEST(Header, LayoutsPlaceLogoStoreAndTitle) {
  json order = fixtureOrder();
  json store = fixtureStore();
  store.erase("logo");
  // In UTF-8 this letter is the bytes C3 89. Taking a single byte as the initial would put half a
  // character into the placeholder, so the cut has to fall between characters.
  store["store_name"] = "\u00c9toile Duka"; // a two-byte first letter
  // A pair of header settings and the parts they should give. The table varies the position for
  // `split` only: left and right swap the two columns, and center adds a class to the brand
  // column.
  struct Case {
    const char* layout;
    const char* position;
    std::vector<std::string> order; // class of the header's children, in order
  };
  const Case cases[] = {
      {"split", "left", {"brand-col", "title-col"}},
      {"split", "right", {"title-col", "brand-col"}},
      {"split", "center", {"brand-col center", "title-col"}},
      {"stacked", "left", {"logo", "store-block", "title-block"}},
      {"centered", "left", {"logo", "store-block", "title-block"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + "/" + c.position);
    json stored = {{"header", {{"layout", c.layout}, {"logo_position", c.position}}}};
    ParsedHtml doc(sheetHtml(renderTemplate(TemplateKind::invoice, order, store, stored)));
    auto header = doc.byTag("header").at(0);
    EXPECT_TRUE(header.hasClass(c.layout));
    std::vector<std::string> children;
    // Gumbo's child list holds text nodes as well as elements, and the loop treats each child as
    // an element. The header must therefore be written without whitespace between its parts.
    const GumboVector& kids = header.node()->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i) {
      children.push_back(Element(static_cast<const GumboNode*>(kids.data[i])).attr("class"));
    }
    EXPECT_EQ(children, c.order);
    // Without a logo: a placeholder with the store's first letter.
    EXPECT_EQ(doc.one("logo-placeholder").text(), "\u00c9");
  }
}

// The same settings are rendered twice. While the store has a banner, the horizontal style prefers
// it to the logo; once the banner is erased, the logo takes its place and the sheet still has an
// image.
TEST(Logo, HorizontalStyleUsesTheBannerWhenThereIsOne) {
  json store = fixtureStore();
  store["banner"] = {{"url", "https://cdn.example.test/banner.png"}};
  json stored = {{"branding", {{"logo_style", "horizontal"}, {"logo_align", "center"}}}};
  ParsedHtml doc(sheetHtml(renderTemplate(TemplateKind::invoice, fixtureOrder(), store, stored)));
  EXPECT_TRUE(doc.one("logo").hasClass("center"));
  EXPECT_EQ(doc.one("logo").byTag("img").at(0).attr("src"), "https://cdn.example.test/banner.png");
  store.erase("banner");
  ParsedHtml noBanner(
      sheetHtml(renderTemplate(TemplateKind::invoice, fixtureOrder(), store, stored)));
  EXPECT_EQ(noBanner.one("logo").byTag("img").at(0).attr("src"),
            "https://cdn.example.test/logo.png");
}

// The order is changed step by step. Without the four fiscal fields the block shows a waiting
// text; client_uuid is then added to that same order, still without those fields, and the receipt
// becomes provisional.
TEST(Etims, AnOrderNotYetFiscalisedSaysSo) {
  json order = fixtureOrder();
  for (const char* key :
       {"etims_cu_number", "etims_qr_url", "etims_invoice_number", "etims_synced_at"})
    order.erase(key);
  ParsedHtml waiting(sheetHtml(renderOrder(TemplateKind::invoice, order, fixtureStore())));
  EXPECT_EQ(waiting.one("etims").text(),
            "KRA eTIMS Fiscal Data eTIMS data will appear here once the order is fiscalized.");

  // A sale recorded on the device: provisional, with the public receipt link as a QR code.
  order["client_uuid"] = "3f2a9c1e-0b7d-4e1a-9c55-2d8f6a1b0e77";
  ParsedHtml provisional(sheetHtml(renderOrder(TemplateKind::receipt, order, fixtureStore())));
  auto etims = provisional.one("etims");
  EXPECT_EQ(etims.byClass("etims-provisional").at(0).text(),
            "PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT");
  std::string link = etims.byClass("etims-link").at(0).text();
  const std::string tail = "/r/3f2a9c1e-0b7d-4e1a-9c55-2d8f6a1b0e77";
  // Only the start and the end of the link are checked, so the test doesn't depend on the host.
  // The size is compared first because the subtraction is unsigned: for a shorter link it would
  // wrap to a huge position and substr would throw.
  EXPECT_TRUE(link.size() > tail.size() && link.substr(link.size() - tail.size()) == tail) << link;
  // With position 0, rfind can match only at the very start, so this is a prefix test.
  EXPECT_EQ(link.rfind("http", 0), 0u) << link;
  EXPECT_EQ(etims.byTag("svg").size(), 1u);
}

TEST(Blocks, EveryLibraryBlockRenders) {
  Settings s = DEFAULT_SETTINGS(TemplateKind::invoice);
  // With the default blocks gone, the list holds just the blocks added below.
  s.blocks.clear();
  // Starts from makeBlock's result and overwrites only the given fields, so a block keeps its
  // defaults for the rest. A bare `{}` arrives as a null json, over which the loop runs zero
  // times.
  auto add = [&](const char* kind, json fields) {
    Block b = makeBlock(kind);
    for (auto it = fields.begin(); it != fields.end(); ++it)
      b.fields[it.key()] = it.value();
    s.blocks.push_back(b);
  };
  add("note", {{"title", "Delivery"}, {"body", "Call before\ncoming"}});
  add("bank_details", {{"bank_name", "KCB"}, {"account_number", "1234567890"}});
  add("key_value",
      {{"rows", {{{"key", "VAT number"}, {"value", "0123"}}, {{"key", ""}, {"value", ""}}}}});
  add("signature", {{"label", "Approved"}, {"show_line", false}});
  add("image",
      {{"url", "https://cdn.example.test/stamp.png"}, {"width", "small"}, {"align", "right"}});
  add("image", {}); // no URL: nothing
  add("qr",
      {{"content", "https://shop.example.test/t/1042"}, {"size", "large"}, {"caption", "Track"}});
  add("qr", {{"content", ""}});
  add("spacer", {{"height_px", 40}});
  add("two_column", {{"left_title", "Delivery"}, {"right_body", "Paid by M-PESA"}});
  // Goes straight into the list, not through makeBlock, so the unknown kind reaches the renderer
  // as it is. The blocks before it must still render.
  s.blocks.push_back({"blk_later", "mystery", {{"title", "From a newer version"}}});
  ParsedHtml doc(
      sheetHtml(renderTemplate(TemplateKind::invoice, fixtureOrder(), fixtureStore(), s)));
  EXPECT_EQ(doc.one("note").text(), "Delivery Call before coming");
  // The text above shows the line break as a space, so whether the break was kept can be seen only
  // in the markup.
  EXPECT_TRUE(contains(doc.markup(), "<p class=\"block-body\">Call before\ncoming</p>"))
      << "line breaks are kept (the stylesheet shows them)";
  EXPECT_EQ(doc.one("bank-details").text(),
            "Bank transfer details Bank KCB Account number 1234567890");
  EXPECT_EQ(doc.one("key-value").text(), "Details VAT number 0123");
  EXPECT_EQ(doc.one("signature").text(), "Approved");
  EXPECT_TRUE(doc.byClass("signature-line").empty());
  auto image = doc.one("image-block");
  EXPECT_TRUE(image.hasClass("align-right"));
  EXPECT_EQ(image.byTag("img").at(0).attr("style"), "width:30%");
  auto qrs = doc.byClass("qr-block");
  ASSERT_EQ(qrs.size(), 2u);
  // Named sizes end as fixed measures: `large` is 220 for a QR code, as `small` is 30% width for
  // the image above.
  EXPECT_EQ(qrs[0].byTag("svg").at(0).attr("width"), "220");
  EXPECT_EQ(qrs[0].byClass("qr-caption").at(0).text(), "Track");
  EXPECT_EQ(qrs[1].byClass("qr-placeholder").at(0).text(), "QR");
  EXPECT_EQ(qrs[1].byClass("qr-placeholder").at(0).attr("style"), "width:144px;height:144px");
  EXPECT_EQ(doc.one("spacer").attr("style"), "height:40px");
  // Only a left title and a right body were given; the other two fields add no text of their own.
  EXPECT_EQ(doc.one("two-col").text(), "Delivery Paid by M-PESA");
  EXPECT_FALSE(contains(doc.text(), "From a newer version")) << "unknown kinds render nothing";
}

} // namespace
} // namespace vx::documents
