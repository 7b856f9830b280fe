// Writes sample documents for a person to look at (in a browser, or printed to PDF). Runs only
// when VENDRIX_DOCUMENT_SAMPLES names a directory; otherwise it is skipped.

#include "ui/printing/documents/documents.h"
#include "ui/printing/documents/documents_test_support.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace vx::documents {
namespace {

using namespace testing;
using nlohmann::json;

// Returns void because ASSERT_TRUE needs that. A failure ends only this call, so the test goes on
// to the next file. The directory must already exist, as ofstream doesn't create it.
void write(const std::string& dir, const std::string& name, const std::string& html) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << html;
  ASSERT_TRUE(out.good()) << dir << "/" << name;
}

// The print path sets a roll's length from the content; a fixed length stands in for it here.
std::string onRoll(std::string document, int widthMm, int lengthMm) {
  // Widths and lengths of 80 and 190 give "size: 80mm 190mm" for the page named `receipt`.
  std::string page = "<style>@page receipt { size: " + std::to_string(widthMm) + "mm " +
                     std::to_string(lengthMm) + "mm; }</style>";
  // At the end of the head the rule follows the styles already there, so it wins over an equal
  // one. The document must contain this tag: otherwise find gives npos and insert throws.
  document.insert(document.find("</head>"), page);
  return document;
}

TEST(SampleDocuments, WriteForAPerson) {
  const char* dir = std::getenv("VENDRIX_DOCUMENT_SAMPLES");
  if (!dir || !*dir) GTEST_SKIP() << "set VENDRIX_DOCUMENT_SAMPLES to a directory to write them";
  json order = fixtureOrder();
  json store = fixtureStore();
  // Samples load nothing from outside.
  store.erase("logo");
  for (auto& item : order["items"])
    item.erase("image");
  order["items"].push_back(
      {{"title", "Royco cubes"}, {"sku", "SKU-014"}, {"quantity", 12}, {"price", 15}});
  // The totals are set by hand to match the added line: 12 x 15 = 180, so 3500 becomes 3680 and
  // 3550 becomes 3730.
  order["subtotal"] = 3680;
  order["total"] = 3730;

  write(dir, "invoice.html",
        wrapDocument({renderOrder(TemplateKind::invoice, order, store)}, "Invoice 1042"));
  write(dir, "invoice-preview.html",
        wrapDocument({renderOrder(TemplateKind::invoice, order, store)}, "Preview", true));
  write(dir, "invoice-sw-centered.html",
        wrapDocument(
            {renderTemplate(TemplateKind::invoice, order, store,
                            json{{"branding", {{"language", "sw"}, {"accent_color", "#0b6e4f"}}},
                                 {"header", {{"layout", "centered"}}}})},
            "Ankara 1042"));
  write(dir, "receipt.html",
        onRoll(wrapDocument({renderOrder(TemplateKind::receipt, order, store)}, "Receipt 1042"), 80,
               190));
  // A copy, because the manifest and the bulk file below still need the order with its fiscal
  // fields.
  json offline = order;
  for (const char* key :
       {"etims_cu_number", "etims_qr_url", "etims_invoice_number", "etims_synced_at"})
    offline.erase(key);
  offline["order_number"] = "OFF-7KQ2ZD";
  offline["client_uuid"] = "3f2a9c1e-0b7d-4e1a-9c55-2d8f6a1b0e77";
  write(dir, "receipt-58-offline.html",
        onRoll(wrapDocument({renderOrder(TemplateKind::receipt, offline, store)}, "Receipt"), 58,
               210));
  std::vector<json> stops;
  // Makes orders 1050 to 1053. Even steps are "cod" and pending, odd ones "mpesa" and paid, so the
  // manifest shows both states.
  for (int i = 0; i < 4; ++i) {
    json o = order;
    o["order_number"] = std::to_string(1050 + i);
    o["payment"] = i % 2 ? json{{"method", "mpesa"}, {"status", "paid"}}
                         : json{{"method", "cod"}, {"status", "pending"}};
    stops.push_back(o);
  }
  write(dir, "manifest.html",
        wrapDocument(
            {renderManifest(stops, store, json{{"manifest", {{"show_items_column", true}}}})},
            "Delivery manifest"));
  // Two kinds of sheet share one document here, each rendered with its own defaults.
  write(dir, "bulk-packing.html",
        wrapDocument({renderOrder(TemplateKind::packingSlip, order, store),
                      renderOrder(TemplateKind::deliveryNote, order, store)},
                     "Packing slip \u2014 2 orders"));
}

} // namespace
} // namespace vx::documents
