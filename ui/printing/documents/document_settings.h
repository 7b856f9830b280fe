#pragma once

// The settings record a merchant customises per document kind, and its JSON form (the backend
// stores it with snake_case keys inside a saved template's `settings`). Values here are what was
// stored or typed; the renderers check colours, fonts and addresses again before any of them
// reaches a document.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::documents {

enum class PaperSize { a4, letter, receipt };
enum class HeadingWeight { regular, semibold, bold };
enum class LogoStyle { square, horizontal };
enum class LogoAlign { left, center };
enum class HeaderLayout { split, stacked, centered };
enum class LogoPosition { left, center, right };

struct BrandingSettings {
  std::string accentColor = "#1a1c1d";
  std::string textColor = "#1a1c1d";
  std::string mutedColor = "#8c9196";
  std::string borderColor = "#e4e5e7";
  std::string tableHeaderBg = "#ffffff";
  std::string sectionBg = "#fafbfb";
  bool showLogo = true;
  LogoStyle logoStyle = LogoStyle::square;
  LogoAlign logoAlign = LogoAlign::left;
  double logoMaxWidthPx = 120;
  double logoMaxHeightPx = 42;
  std::string fontFamily = "Plus Jakarta Sans"; // empty: the system font stack
  double bodySizePx = 12;
  double headingSizePx = 22;
  double totalsSizePx = 14;
  HeadingWeight headingWeight = HeadingWeight::bold;
  double labelLetterSpacingPx = 0.6;
  PaperSize paperSize = PaperSize::a4;
  double pageMarginMm = 16;
  std::string language = "en"; // "en" or "sw"

  bool operator==(const BrandingSettings&) const = default;
};

struct HeaderSettings {
  std::string tagline;
  double titleSizePx = 10;
  HeaderLayout layout = HeaderLayout::split;
  LogoPosition logoPosition = LogoPosition::left;
  std::string documentTitle;
  bool showStoreName = true;
  bool showStoreAddress = true;
  bool showStoreContact = true;
  bool showDocumentNumber = true;
  bool showDocumentDate = true;
  bool showStatusBadge = true;

  bool operator==(const HeaderSettings&) const = default;
};

struct CustomerSettings {
  bool showBillingAddress = true;
  bool showShippingAddress = true;
  bool showEmail = true;
  bool showPhone = true;

  bool operator==(const CustomerSettings&) const = default;
};

struct LineItemSettings {
  bool showSku = true;
  bool showVariant = true;
  bool showLineNumber = true;
  bool showUnitPrice = true;
  bool showAmount = true;
  bool showProductImage = true;

  bool operator==(const LineItemSettings&) const = default;
};

struct TotalsSettings {
  bool showSubtotal = true;
  bool showShipping = true;
  bool showTax = true;
  bool showDiscount = true;
  bool showServiceFee = true;
  bool showPaymentMethod = true;

  bool any() const {
    return showSubtotal || showShipping || showTax || showDiscount || showServiceFee ||
           showPaymentMethod;
  }
  bool operator==(const TotalsSettings&) const = default;
};

struct QuotationSettings {
  double validityDays = 14;
  bool operator==(const QuotationSettings&) const = default;
};

struct InvoiceSettings {
  std::string paymentTerms = "Due on receipt";
  bool operator==(const InvoiceSettings&) const = default;
};

struct ManifestSettings {
  std::string riderName;
  std::string riderPhone;
  bool showPhoneColumn = true;
  bool showAddressColumn = true;
  bool showCodColumn = true;
  bool showDeliveryFeeColumn = true;
  bool showSignatureColumn = true;
  bool showItemsColumn = false;

  bool operator==(const ManifestSettings&) const = default;
};

struct FooterSettings {
  bool showThankYou = true;
  std::string thankYouMessage;
  bool showHelpLine = true;

  bool operator==(const FooterSettings&) const = default;
};

// A custom block: its id ("blk_…"), its kind ("note", "qr" …, see BLOCK_LIBRARY) and the kind's
// fields as stored ({"title": …, "body": …}). Blocks of a kind this version does not know are
// kept (and saved back) but render nothing.
struct Block {
  std::string id;
  std::string kind;
  nlohmann::json fields = nlohmann::json::object();

  // Field readers that never throw: text of a string field (else ""), a boolean (else fallback),
  // a number (else fallback).
  std::string text(const char* field) const;
  bool flag(const char* field, bool fallback) const;
  double number(const char* field, double fallback) const;

  bool operator==(const Block&) const = default;
};

struct Settings {
  BrandingSettings branding;
  HeaderSettings header;
  CustomerSettings customer;
  LineItemSettings lineItems;
  TotalsSettings totals;
  std::optional<QuotationSettings> quotation; // quotations only
  std::optional<InvoiceSettings> invoice;     // invoices only
  std::optional<ManifestSettings> manifest;   // delivery manifests only
  std::vector<Block> blocks;
  FooterSettings footer;

  bool operator==(const Settings&) const = default;
};

// The stored form: {"branding": {...}, "header": {...}, "customer", "line_items", "totals",
// ["quotation"], ["invoice"], ["manifest"], "blocks": [...], "footer"}.
nlohmann::json settingsToJson(const Settings& settings);
nlohmann::json blockToJson(const Block& block);
// A stored block: its `id`, its `kind` (or `type`), every other key a field. Not an object:
// nullopt.
std::optional<Block> blockFromJson(const nlohmann::json& stored);

// Overlays a stored section on a section: each stored key of the right type replaces the field;
// keys of another type, unknown keys and unknown choice values are ignored.
void overlay(BrandingSettings& section, const nlohmann::json& stored);
void overlay(HeaderSettings& section, const nlohmann::json& stored);
void overlay(CustomerSettings& section, const nlohmann::json& stored);
void overlay(LineItemSettings& section, const nlohmann::json& stored);
void overlay(TotalsSettings& section, const nlohmann::json& stored);
void overlay(QuotationSettings& section, const nlohmann::json& stored);
void overlay(InvoiceSettings& section, const nlohmann::json& stored);
void overlay(ManifestSettings& section, const nlohmann::json& stored);
void overlay(FooterSettings& section, const nlohmann::json& stored);

} // namespace vx::documents
