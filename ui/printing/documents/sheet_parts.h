#pragma once

// Pieces shared by the sheet renderers (page, receipt, manifest). Internal to the documents.

#include "ui/core/money/intl.h"
#include "ui/printing/documents/document_settings.h"
#include "ui/printing/documents/labels.h"
#include "ui/printing/documents/template_kinds.h"
#include "ui/runtime/html.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::documents {

struct RenderContext {
  TemplateKind kind;
  const Settings& settings;
  const nlohmann::json& order; // a manifest's blocks read its first order
  const nlohmann::json& store;
  std::string currency;
  money::EpochMillis now;

  std::string L(std::string_view key) const { return label(settings.branding.language, key); }
  bool onReceiptPaper() const { return settings.branding.paperSize == PaperSize::receipt; }
  std::string money(double value) const;
};

// The order's currency, else the store's, else KES.
std::string documentCurrency(const nlohmann::json& order, const nlohmann::json& store);
// Wall-clock now: the interface loop's clock when there is one (tests run on a virtual clock).
money::EpochMillis documentNow();

// A length from a template for a style: finite, between 0 and 2000, at most two decimals.
std::string cssNumber(double value);

// The sheet's element with its class ("sheet", "sheet letter", "sheet receipt") and the style
// variables of the branding; colours and the font are checked here.
html::Node sheetElement(const Settings& settings, std::string_view kindKey);
// The CSS font stack of the settings (the font when it is a safe name, else the system stack).
std::string fontStack(const Settings& settings);

// The logo box: the banner (horizontal style) or logo when it is a safe image address, else a
// lettered placeholder.
html::Node logoBox(const RenderContext& c);
// The payment status badge.
html::Node statusBadge(const nlohmann::json& order);

struct TotalRow {
  std::string label;
  std::string value;
  bool isTotal = false;
};
// Subtotal, discount (negative), shipping, transaction fee, tax and total, as the flags allow,
// each left out when absent or 0.
std::vector<TotalRow> totalRows(const RenderContext& c);
// The payment method when the flag is on and the order has one, else empty.
std::string paymentMethodShown(const RenderContext& c);

// An item's thumbnail address when it is a safe image address.
std::optional<std::string> itemImage(const nlohmann::json& item);
// The variant name of an item (variant_title, else variant_name).
std::string itemVariant(const nlohmann::json& item);
double itemQuantity(const nlohmann::json& item); // 1 when absent
double itemPrice(const nlohmann::json& item);    // 0 when absent
// Integral quantities as digits ("2"), others as short decimals ("1.5").
std::string quantityText(double quantity);

// The custom blocks, in list order.
html::Node customBlocks(const RenderContext& c);
html::Node renderBlock(const RenderContext& c, const Block& block);

// The public short link of a receipt recorded on the device.
std::string receiptLinkFor(std::string_view clientUuid);

} // namespace vx::documents
