/*
 * Pins the settings layer behind the printed documents: the table of kinds, each kind's defaults,
 * the overlay of stored JSON on those defaults, the block library and the label lookup. The tests
 * call free functions and share no fixture or state. Most of them follow one path:
 * DEFAULT_SETTINGS gives a starting value, hydrateSettings lays stored JSON over it, and
 * settingsToJson leads back to the stored form. A changed default, stored key or fallback rule
 * therefore shows up here first.
 */
#include "ui/printing/documents/documents.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace vx::documents {
namespace {

using nlohmann::json;

// Both text lookups return the first matching row, so a key or backend type used twice would give
// the earlier kind and fail for the later row.
TEST(Kinds, KeysAndBackendTypesMapBothWays) {
  std::vector<std::string> keys;
  for (const auto& info : TEMPLATES) {
    keys.emplace_back(info.key);
    EXPECT_EQ(FROM_BACKEND_TYPE(BACKEND_TYPE(info.kind)), info.kind);
    EXPECT_EQ(kindFromKey(info.key), info.kind);
  }
  // Comparing the whole vector pins the order as well as the spelling, so moving, adding or
  // removing a row fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"invoice", "quotation", "packingSlip", "pickList",
                                            "receipt", "deliveryNote", "deliveryManifest"}));
  EXPECT_EQ(BACKEND_TYPE(TemplateKind::packingSlip), "packing_slip");
  EXPECT_EQ(FROM_BACKEND_TYPE("delivery_manifest"), TemplateKind::deliveryManifest);
  EXPECT_EQ(FROM_BACKEND_TYPE("packingSlip"), std::nullopt) << "keys are not backend types";
  EXPECT_EQ(kindFromKey("shipping_label"), std::nullopt);
}

TEST(Defaults, EachKindStartsAsTheTableSays) {
  const Settings& receipt = DEFAULT_SETTINGS(TemplateKind::receipt);
  EXPECT_EQ(receipt.branding.paperSize, PaperSize::receipt);
  EXPECT_EQ(receipt.branding.bodySizePx, 11);
  EXPECT_EQ(receipt.header.layout, HeaderLayout::centered);
  EXPECT_FALSE(receipt.header.showStoreAddress);
  EXPECT_TRUE(receipt.totals.showPaymentMethod);
  EXPECT_FALSE(receipt.totals.showServiceFee);
  ASSERT_EQ(receipt.blocks.size(), 1u);
  EXPECT_EQ(receipt.blocks[0].id, "blk_etims_default");
  // The second argument is the opposite of the expected result, so the false has to come from the
  // block's own field.
  EXPECT_FALSE(receipt.blocks[0].flag("show_verify_link", true));

  const Settings& quote = DEFAULT_SETTINGS(TemplateKind::quotation);
  // The kind sections are optional, and the ASSERT stops the test before an empty one is
  // dereferenced.
  ASSERT_TRUE(quote.quotation);
  EXPECT_EQ(quote.quotation->validityDays, 14);
  EXPECT_FALSE(quote.invoice);
  EXPECT_FALSE(quote.header.showStatusBadge);

  const Settings& manifest = DEFAULT_SETTINGS(TemplateKind::deliveryManifest);
  ASSERT_TRUE(manifest.manifest);
  EXPECT_FALSE(manifest.manifest->showItemsColumn);
  EXPECT_TRUE(manifest.manifest->showCodColumn);
  EXPECT_FALSE(manifest.branding.showLogo);

  const Settings& note = DEFAULT_SETTINGS(TemplateKind::deliveryNote);
  ASSERT_EQ(note.blocks.size(), 3u);
  EXPECT_EQ(note.blocks[2].text("label"), "Delivered by (rider name & signature)");
  EXPECT_EQ(DEFAULT_SETTINGS(TemplateKind::invoice).invoice->paymentTerms, "Due on receipt");
  EXPECT_EQ(DEFAULT_SETTINGS(TemplateKind::invoice).branding.fontFamily, "Plus Jakarta Sans");
}

TEST(Hydrate, StoredSectionsOverlayTheDefaults) {
  // No footer stored: the kind's footer. Blocks not a list: the kind's blocks.
  json stored = {
      {"branding", {{"accent_color", "#0a7"}, {"body_size_px", 13}, {"paper_size", "letter"}}},
      {"header", {{"document_title", "Tax invoice"}, {"layout", "sideways"}}},
      {"blocks", "not a list"}};
  // The fallback works field by field: within one branding object the body size goes from 12 to 13
  // while the text colour, which is not stored, stays at its default.
  Settings s = hydrateSettings(TemplateKind::invoice, stored);
  EXPECT_EQ(s.branding.accentColor, "#0a7");
  EXPECT_EQ(s.branding.bodySizePx, 13);
  EXPECT_EQ(s.branding.paperSize, PaperSize::letter);
  EXPECT_EQ(s.branding.textColor, "#1a1c1d") << "fields not stored keep the default";
  EXPECT_EQ(s.header.documentTitle, "Tax invoice");
  EXPECT_EQ(s.header.layout, HeaderLayout::split) << "an unknown choice keeps the default";
  EXPECT_EQ(s.footer, DEFAULT_SETTINGS(TemplateKind::invoice).footer);
  EXPECT_EQ(s.blocks, DEFAULT_SETTINGS(TemplateKind::invoice).blocks);

  // Values of the wrong type are ignored, not taken.
  Settings typed = hydrateSettings(TemplateKind::invoice,
                                   {{"branding", {{"show_logo", "yes"}, {"body_size_px", "14px"}}},
                                    {"footer", {{"show_thank_you", false}}}});
  // The text "14px" is not parsed down to 14, so the size stays at 12. In the footer the stored
  // false is taken and the message beside it is kept.
  EXPECT_TRUE(typed.branding.showLogo);
  EXPECT_EQ(typed.branding.bodySizePx, 12);
  EXPECT_FALSE(typed.footer.showThankYou);
  EXPECT_EQ(typed.footer.thankYouMessage, "Thank you for your business.");

  // A stored list of blocks replaces the defaults, even an empty one; non-objects are dropped.
  Settings blocks = hydrateSettings(
      TemplateKind::invoice,
      {{"blocks",
        {{{"id", "blk_a"}, {"kind", "note"}, {"title", "Hi"}}, 42, {{"type", "spacer"}}}}});
  // Three entries go in and two come out: 42 is dropped, which moves the spacer from index 2 to
  // index 1.
  ASSERT_EQ(blocks.blocks.size(), 2u);
  EXPECT_EQ(blocks.blocks[0].kind, "note");
  EXPECT_EQ(blocks.blocks[0].text("title"), "Hi");
  EXPECT_EQ(blocks.blocks[1].kind, "spacer") << "`type` is read when there is no `kind`";
  EXPECT_TRUE(hydrateSettings(TemplateKind::invoice, {{"blocks", json::array()}}).blocks.empty());

  // Kind sections: kept from the defaults, overlaid when stored, added when stored for a kind
  // that has none.
  Settings quote =
      hydrateSettings(TemplateKind::quotation, {{"quotation", {{"validity_days", 30}}}});
  // The stored 30 replaces the default of 14; the next check shows that an empty object leaves the
  // 14 in place.
  EXPECT_EQ(quote.quotation->validityDays, 30);
  EXPECT_EQ(hydrateSettings(TemplateKind::quotation, json::object()).quotation->validityDays, 14);
  EXPECT_FALSE(hydrateSettings(TemplateKind::invoice, json::object()).manifest);

  // With no stored value, or one that is not an object, the result is the kind's defaults in full.
  EXPECT_EQ(hydrateSettings(TemplateKind::receipt), DEFAULT_SETTINGS(TemplateKind::receipt));
  EXPECT_EQ(hydrateSettings(TemplateKind::receipt, "garbage"),
            DEFAULT_SETTINGS(TemplateKind::receipt));
}

TEST(Hydrate, TheStoredFormRoundTrips) {
  for (const auto& info : TEMPLATES) {
    SCOPED_TRACE(std::string(info.key));
    Settings s = DEFAULT_SETTINGS(info.kind);
    // These fields are changed before the round trip because hydration fills gaps from the
    // defaults: a field the writer left out would come back unnoticed if it still held its
    // default.
    s.branding.headingWeight = HeadingWeight::semibold;
    s.branding.logoStyle = LogoStyle::horizontal;
    s.header.logoPosition = LogoPosition::right;
    // The added block has a generated id, so the comparison also shows that reading keeps stored
    // ids and does not make new ones.
    s.blocks.push_back(makeBlock("key_value"));
    json stored = settingsToJson(s);
    EXPECT_EQ(stored["branding"]["heading_weight"], "semibold");
    EXPECT_EQ(stored["line_items"].size(), 6u);
    EXPECT_EQ(hydrateSettings(info.kind, stored), s);
    // Through text, as the backend keeps it.
    EXPECT_EQ(hydrateSettings(info.kind, json::parse(stored.dump())), s);
  }
}

TEST(Blocks, MakeBlockGivesFreshIdsAndTheLibraryFields) {
  std::set<std::string> ids;
  // regex_match has to cover the whole id, so exactly eight digits or lowercase letters must
  // follow the prefix.
  const std::regex idShape("blk_[0-9a-z]{8}");
  for (const auto& info : BLOCK_LIBRARY) {
    Block b = makeBlock(info.kind);
    EXPECT_TRUE(std::regex_match(b.id, idShape)) << b.id;
    ids.insert(b.id);
    EXPECT_EQ(b.kind, info.kind);
  }
  // The set drops repeats, so equal sizes mean that each block made in the loop got a different
  // id.
  EXPECT_EQ(ids.size(), BLOCK_LIBRARY.size());
  EXPECT_EQ(makeBlock("qr").text("size"), "medium");
  EXPECT_EQ(makeBlock("spacer").number("height_px", 0), 24);
  EXPECT_EQ(makeBlock("key_value").fields["rows"].size(), 1u);
  EXPECT_TRUE(makeBlock("signature").flag("show_line", false));
  try {
    makeBlock("carousel");
    // Without this the test would pass when nothing is thrown. An exception of another type is not
    // caught here and fails the test as well.
    FAIL() << "an unknown kind must fail";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Unknown block kind: carousel");
  }
}

TEST(Labels, FallBackToEnglishThenToTheKey) {
  EXPECT_EQ(label("sw", "total"), "Jumla kuu");
  EXPECT_EQ(label("sw", "sku"), "SKU");
  // For "fr" the English text comes back, and a key that has no label comes back as itself, so a
  // missing label shows as its key and not as a blank.
  EXPECT_EQ(label("fr", "total"), "Total");
  EXPECT_EQ(label("sw", "no_such_label"), "no_such_label");
  // Both languages have every key.
  for (const auto& [key, text] : LABELS.at("en")) {
    EXPECT_TRUE(LABELS.at("sw").count(key)) << key;
  }
  // The loop only shows that each English key exists in Swahili; the equal sizes then rule out
  // extra Swahili keys.
  EXPECT_EQ(LABELS.at("en").size(), LABELS.at("sw").size());
}

} // namespace
} // namespace vx::documents
