/*
 * Builds the starting settings of each document kind and lays a shop's stored JSON over them.
 * makeDefaults composes a kind from short flag strings, a footer and ready-made blocks;
 * DEFAULT_SETTINGS keeps one result per kind for the life of the program. hydrateSettings copies
 * that record and overlays the stored sections one at a time, so a key that is absent or of the
 * wrong type keeps the default. The shared records are const and are changed only in copies.
 */
#include "ui/printing/documents/default_settings.h"

#include <array>
#include <string_view>

namespace vx::documents {

using nlohmann::json;

namespace {

// Flags written as in the kinds table: "TTFTTF".
constexpr bool at(std::string_view flags, std::size_t i) {
  // Positions past the end count as off, so a string that is too short switches off its last flags
  // instead of reading out of bounds.
  return i < flags.size() && flags[i] == 'T';
}

// The position in the string decides which flag is set, here and in the three setters below.
// Reordering these lines' indexes changes the meaning of the strings in makeDefaults. "TFTTTF"
// shows the store name, contact, document number and date, and hides the address and status badge.
void setHeaderFlags(HeaderSettings& h, std::string_view f) {
  h.showStoreName = at(f, 0);
  h.showStoreAddress = at(f, 1);
  h.showStoreContact = at(f, 2);
  h.showDocumentNumber = at(f, 3);
  h.showDocumentDate = at(f, 4);
  h.showStatusBadge = at(f, 5);
}
void setCustomerFlags(CustomerSettings& c, std::string_view f) {
  c.showBillingAddress = at(f, 0);
  c.showShippingAddress = at(f, 1);
  c.showEmail = at(f, 2);
  c.showPhone = at(f, 3);
}
void setLineItemFlags(LineItemSettings& l, std::string_view f) {
  l.showSku = at(f, 0);
  l.showVariant = at(f, 1);
  l.showLineNumber = at(f, 2);
  l.showUnitPrice = at(f, 3);
  l.showAmount = at(f, 4);
  l.showProductImage = at(f, 5);
}
void setTotalsFlags(TotalsSettings& t, std::string_view f) {
  t.showSubtotal = at(f, 0);
  t.showShipping = at(f, 1);
  t.showTax = at(f, 2);
  t.showDiscount = at(f, 3);
  t.showServiceFee = at(f, 4);
  t.showPaymentMethod = at(f, 5);
}

// Branding, the header layout and the optional sections keep their struct defaults; makeDefaults
// changes them afterwards. The four flag strings have the same type, so swapped arguments would
// compile and set the wrong flags.
Settings base(const char* title, std::string_view header, std::string_view customer,
              std::string_view lineItems, std::string_view totals) {
  Settings s;
  s.header.documentTitle = title;
  setHeaderFlags(s.header, header);
  setCustomerFlags(s.customer, customer);
  setLineItemFlags(s.lineItems, lineItems);
  setTotalsFlags(s.totals, totals);
  return s;
}

void setFooter(Settings& s, bool thankYou, const char* message, bool helpLine) {
  s.footer.showThankYou = thankYou;
  s.footer.thankYouMessage = message;
  s.footer.showHelpLine = helpLine;
}

// One argument drives both the invoice number and the verification link. The receipt passes false
// and so keeps just the QR code and the CU number.
Block etimsBlock(const char* title, bool invoiceNumberAndLink) {
  return {"blk_etims_default", "etims",
          json{{"title", title},
               {"show_qr", true},
               {"show_cu_number", true},
               {"show_invoice_number", invoiceNumberAndLink},
               {"show_verify_link", invoiceNumberAndLink}}};
}
Block termsBlock(const char* id, const char* title, const char* body) {
  return {id, "terms", json{{"title", title}, {"body", body}}};
}
Block signatureBlock(const char* id, const char* labelText) {
  return {id, "signature", json{{"label", labelText}, {"show_line", true}}};
}

// Only the quotation, invoice and manifest kinds fill their matching optional section. The others
// leave all three empty, and settingsToJson then writes no such key for them.
Settings makeDefaults(TemplateKind kind) {
  switch (kind) {
  case TemplateKind::invoice: {
    Settings s = base("Invoice", "TTTTTT", "TTTF", "TTFTTF", "TTTTTF");
    s.invoice = InvoiceSettings{};
    s.blocks = {etimsBlock("KRA eTIMS Fiscal Data", true)};
    setFooter(s, true, "Thank you for your business.", true);
    return s;
  }
  case TemplateKind::quotation: {
    Settings s = base("Quotation", "TTTTTF", "TTTF", "TTFTTF", "TTTTTF");
    s.quotation = QuotationSettings{};
    s.blocks = {termsBlock("blk_terms_default", "Terms",
                           "This is a quotation, not a demand for payment. Prices are subject to "
                           "stock availability at time of order.")};
    setFooter(s, false, "", true);
    return s;
  }
  case TemplateKind::packingSlip: {
    // "FTFT" shows the shipping address and phone, "TTFFFT" the SKU, variant and product image.
    // Unit price, amount and the totals stay off, so the slip carries no money figures.
    Settings s = base("Packing slip", "TTTTTF", "FTFT", "TTFFFT", "FFFFFF");
    s.branding.showLogo = false;
    setFooter(s, false, "", false);
    return s;
  }
  case TemplateKind::pickList: {
    Settings s = base("Pick list", "TFFTTF", "FFFF", "TTFFFT", "FFFFFF");
    s.branding.showLogo = false;
    s.blocks = {signatureBlock("blk_signature_default", "Picked by")};
    setFooter(s, false, "", false);
    return s;
  }
  case TemplateKind::receipt: {
    // "FTFFTF" leaves just the variant and the amount of a line item, and "TTTTFT" hides the
    // service fee among the totals. The smaller sizes and margin below go with the receipt paper
    // size.
    Settings s = base("Receipt", "TFTTTF", "FFFF", "FTFFTF", "TTTTFT");
    s.branding.paperSize = PaperSize::receipt;
    s.branding.showLogo = false;
    s.branding.bodySizePx = 11;
    s.branding.headingSizePx = 14;
    s.branding.totalsSizePx = 12;
    s.branding.pageMarginMm = 6;
    s.header.layout = HeaderLayout::centered;
    s.blocks = {etimsBlock("KRA eTIMS", false)};
    setFooter(s, true, "Thank you!", false);
    return s;
  }
  case TemplateKind::deliveryNote: {
    Settings s = base("Delivery note", "TTTTTF", "FTFT", "TTTFFF", "FFFFFT");
    s.blocks = {
        termsBlock("blk_dn_terms_default", "Condition of goods",
                   "Received the above goods in good order and condition. Any damage or shortage "
                   "must be noted at the time of delivery."),
        signatureBlock("blk_dn_sig_customer", "Received by (name, signature & date)"),
        signatureBlock("blk_dn_sig_rider", "Delivered by (rider name & signature)"),
    };
    setFooter(s, false, "", true);
    return s;
  }
  case TemplateKind::deliveryManifest: {
    Settings s = base("Delivery manifest", "TFTFTF", "FFFF", "FFFFFF", "FFFFFF");
    s.branding.showLogo = false;
    s.manifest = ManifestSettings{};
    setFooter(s, false, "", false);
    return s;
  }
  }
  // Reached only when the value matches none of the cases above.
  return Settings{};
}

} // namespace

const Settings& DEFAULT_SETTINGS(TemplateKind kind) {
  // Built on the first call; the language makes this initialization safe when several threads
  // arrive at once. Records are placed by enum value and not by their order in TEMPLATES, so the
  // values must stay within 0 to 6, and a new kind needs a larger array.
  static const std::array<Settings, 7> all = [] {
    std::array<Settings, 7> out;
    for (const auto& info : TEMPLATES)
      out[static_cast<std::size_t>(info.kind)] = makeDefaults(info.kind);
    return out;
  }();
  return all[static_cast<std::size_t>(kind)];
}

// Example: a receipt stored as {"branding": {"body_size_px": 13}, "blocks": []} gets body size 13,
// keeps heading size 14 from the defaults, and loses the default eTIMS block.
Settings hydrateSettings(TemplateKind kind, const json& stored) {
  Settings s = DEFAULT_SETTINGS(kind);
  if (!stored.is_object()) return s;
  // A missing section yields a shared null, which the overlay functions ignore. The explicit
  // reference return type avoids copying each section, and the static null keeps that reference
  // valid after the lambda returns.
  auto section = [&](const char* key) -> const json& {
    static const json none;
    auto it = stored.find(key);
    return it != stored.end() ? *it : none;
  };
  overlay(s.branding, section("branding"));
  overlay(s.header, section("header"));
  overlay(s.customer, section("customer"));
  overlay(s.lineItems, section("line_items"));
  overlay(s.totals, section("totals"));
  overlay(s.footer, section("footer"));
  // When the kind's defaults lack this section, it is created from the struct's own defaults
  // before the overlay. The two sections below work the same way.
  if (section("quotation").is_object()) {
    if (!s.quotation) s.quotation.emplace();
    overlay(*s.quotation, section("quotation"));
  }
  if (section("invoice").is_object()) {
    if (!s.invoice) s.invoice.emplace();
    overlay(*s.invoice, section("invoice"));
  }
  if (section("manifest").is_object()) {
    if (!s.manifest) s.manifest.emplace();
    overlay(*s.manifest, section("manifest"));
  }
  if (const json& blocks = section("blocks"); blocks.is_array()) {
    // The stored list replaces the default blocks and is not merged with them, so an empty list
    // means no blocks and a removed default block does not come back.
    s.blocks.clear();
    for (const auto& entry : blocks) {
      if (auto block = blockFromJson(entry)) s.blocks.push_back(std::move(*block));
    }
  }
  return s;
}

} // namespace vx::documents
