/*
 * Builds the pieces that sheets are assembled from: the outer element with its style variables,
 * the logo box, the payment badge, the total rows, item fields and custom blocks. Settings, order
 * and store travel together in a RenderContext, and missing record fields fall back to a default
 * or are left out, so sparse orders still render. Colours, lengths and the font are checked before
 * they enter the sheet's style string, and image addresses go through documentUrl. The class and
 * variable names written here are read again when the sheets are wrapped into a document.
 */
#include "ui/printing/documents/sheet_parts.h"

#include "ui/core/api/requester.h"
#include "ui/core/api/url_encoding.h"
#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/record_fields.h"
#include "ui/printing/documents/safe_values.h"
#include "ui/runtime/context.h"
#include "ui/runtime/loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>

namespace vx::documents {

using nlohmann::json;
using namespace html;

// Non-finite input becomes 0 first, because clamp would let NaN through. Rounding to hundredths
// turns 12.346 into 12.35, and the format drops trailing zeros, so 16.0 gives "16". The largest
// fractional result, 1999.99, just fits the six significant digits of the format.
std::string cssNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, 0.0, 2000.0);
  return fmt::format("{:g}", std::round(value * 100) / 100);
}

namespace {

int headingWeightValue(HeadingWeight weight) {
  switch (weight) {
  case HeadingWeight::regular:
    return 400;
  case HeadingWeight::semibold:
    return 600;
  case HeadingWeight::bold:
    return 700;
  }
  // Reached only by a value outside the enum, which then prints as bold.
  return 700;
}

// The first character (a whole UTF-8 sequence) of the text.
std::string firstCharacter(const std::string& text) {
  if (text.empty()) return {};
  unsigned char lead = text[0];
  // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 0xE, so three.
  // Other bytes from 0x80 up count as four, and min caps a cut-off sequence at the end of the
  // text.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  return text.substr(0, std::min(length, text.size()));
}

} // namespace

// The namespace is needed in the call: inside this member a plain money would name the member
// itself and hide the function that takes a currency.
std::string RenderContext::money(double value) const {
  return documents::money(value, currency);
}

std::string documentCurrency(const json& order, const json& store) {
  std::string currency = displayTextOf(order, "currency");
  if (currency.empty()) currency = displayTextOf(store, "currency");
  return currency.empty() ? "KES" : currency;
}

money::EpochMillis documentNow() {
  if (auto* loop = ui::Loop::current()) return loop->clock().wallNow();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string fontStack(const Settings& settings) {
  const std::string& font = settings.branding.fontFamily;
  if (isSafeFontName(font)) {
    return "'" + font + "', -apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, " +
           "sans-serif";
  }
  // wrapDocument reads the quoted names in this list. The first, 'Segoe UI', counts as generic and
  // is not reported as a document font, but 'Plus Jakarta Sans' still brings in the packed font
  // faces.
  return "-apple-system, BlinkMacSystemFont, 'Segoe UI', 'Plus Jakarta Sans', Helvetica, Arial, "
         "sans-serif";
}

Node sheetElement(const Settings& settings, std::string_view kindKey) {
  const BrandingSettings& b = settings.branding;
  // A rejected colour falls back to the plain branding defaults, not to the defaults of the
  // document's kind.
  const BrandingSettings defaults;
  // "sheet" must stay the first class, since wrapDocument recognises a sheet by a class that
  // equals it or starts with it and a space.
  std::string klass = "sheet";
  if (b.paperSize == PaperSize::letter) klass += " letter";
  if (b.paperSize == PaperSize::receipt) klass += " receipt";
  // wrapDocument searches this string for --font-family: up to the next semicolon, and for
  // --page-padding: followed by a number and mm. If the padding is renamed or changes unit, the
  // printed page margin falls back to 16mm.
  std::string vars = fmt::format(
      "--accent:{};--text:{};--muted:{};--border:{};--table-head-bg:{};--section-bg:{};"
      "--font-family:{};--body-size:{}px;--heading-size:{}px;--totals-size:{}px;"
      "--heading-weight:{};--label-spacing:{}px;--page-padding:{}mm;--logo-max-w:{}px;"
      "--logo-max-h:{}px",
      safeColor(b.accentColor, defaults.accentColor), safeColor(b.textColor, defaults.textColor),
      safeColor(b.mutedColor, defaults.mutedColor), safeColor(b.borderColor, defaults.borderColor),
      safeColor(b.tableHeaderBg, defaults.tableHeaderBg),
      safeColor(b.sectionBg, defaults.sectionBg), fontStack(settings), cssNumber(b.bodySizePx),
      cssNumber(b.headingSizePx), cssNumber(b.totalsSizePx), headingWeightValue(b.headingWeight),
      cssNumber(b.labelLetterSpacingPx), cssNumber(b.pageMarginMm), cssNumber(b.logoMaxWidthPx),
      cssNumber(b.logoMaxHeightPx));
  std::string lang = b.language == "sw" ? "sw" : "en";
  return div(cls(klass), attr("lang", lang), attr("data-kind", std::string(kindKey)),
             style(std::move(vars)));
}

Node logoBox(const RenderContext& c) {
  const BrandingSettings& b = c.settings.branding;
  std::optional<std::string> url;
  if (b.logoStyle == LogoStyle::horizontal) url = documentUrl(fieldOf(c.store, "banner"));
  if (!url) url = documentUrl(fieldOf(c.store, "logo"));
  std::string storeName = displayTextOf(c.store, "store_name");
  Node box = div(cls(b.logoAlign == LogoAlign::center ? "logo center" : "logo"));
  if (url) {
    box.append(img(src(*url), attr("alt", storeName)));
    return box;
  }
  std::string letter = firstCharacter(storeName);
  if (letter.empty()) letter = "L";
  // The placeholder is a square on the shorter limit, while its letter follows the height alone:
  // limits of 180 by 48 give a 48px square with a 19.2px letter, and from a height of 50 the
  // letter stays at 20px.
  double side = std::clamp(std::min(b.logoMaxWidthPx, b.logoMaxHeightPx), 0.0, 2000.0);
  double fontPx = std::min(0.4 * std::clamp(b.logoMaxHeightPx, 0.0, 2000.0), 20.0);
  box.append(div(cls("logo-placeholder"),
                 style(fmt::format("width:{0}px;height:{0}px;font-size:{1}px", cssNumber(side),
                                   cssNumber(fontPx))),
                 attr("aria-hidden", "true"), std::move(letter)));
  return box;
}

Node statusBadge(const json& order) {
  std::string status = displayTextOf(fieldOf(order, "payment"), "status");
  if (status.empty()) status = "pending";
  // An unlisted status such as "failed" keeps its own text but takes the pending style.
  const char* klass = status == "paid"       ? "badge paid"
                      : status == "refunded" ? "badge refunded"
                                             : "badge pending";
  return span(cls(klass), status);
}

std::vector<TotalRow> totalRows(const RenderContext& c) {
  const TotalsSettings& t = c.settings.totals;
  std::vector<TotalRow> rows;
  // Rows appear in the order of the calls below. With negative set, the sign is forced from the
  // magnitude, so a discount recorded as 50 or as -50 shows as -50 either way.
  auto add = [&](bool shown, const char* key, const char* field, bool negative = false) {
    if (!shown) return;
    auto value = numberOf(c.order, field);
    if (!value || *value == 0) return;
    double amount = negative ? -std::fabs(*value) : *value;
    rows.push_back({c.L(key), c.money(amount), false});
  };
  add(t.showSubtotal, "subtotal", "subtotal");
  add(t.showDiscount, "discount", "discount", true);
  add(t.showShipping, "shipping", "shipping_cost");
  // The label key and the order field differ here: service_fee is the amount, shown under the
  // transaction_fee label.
  add(t.showServiceFee, "transaction_fee", "service_fee");
  add(t.showTax, "tax", "tax");
  // The total has no flag in the settings; only an absent or zero amount hides it.
  if (auto total = numberOf(c.order, "total"); total && *total != 0) {
    rows.push_back({c.L("total"), c.money(*total), true});
  }
  return rows;
}

std::string paymentMethodShown(const RenderContext& c) {
  if (!c.settings.totals.showPaymentMethod) return {};
  return displayTextOf(fieldOf(c.order, "payment"), "method");
}

std::optional<std::string> itemImage(const json& item) {
  return documentUrl(fieldOf(item, "image"));
}

std::string itemVariant(const json& item) {
  return firstTextOf(item, {"variant_title", "variant_name"});
}

double itemQuantity(const json& item) {
  return numberOf(item, "quantity").value_or(1);
}

double itemPrice(const json& item) {
  return numberOf(item, "price").value_or(0);
}

std::string quantityText(double quantity) {
  // The limit keeps the cast within long long and also stops infinity, which equals its own floor.
  // NaN fails the first comparison and goes to the general format.
  if (quantity == std::floor(quantity) && std::fabs(quantity) < 1e15) {
    return fmt::format("{}", static_cast<long long>(quantity));
  }
  return fmt::format("{:g}", quantity);
}

std::string receiptLinkFor(std::string_view clientUuid) {
  // Without a running interface context the base comes from the environment settings.
  std::string base = ui::Context::currentOrNull()
                         ? api::receiptLinkBase()
                         : api::ApiSettings::fromEnvironment().receiptLinkBase;
  // Trailing slashes go first, so a base that ends in one does not give a double slash before the
  // "r" segment.
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  return base + "/r/" + api::pathSegment(clientUuid);
}

Node customBlocks(const RenderContext& c) {
  Node out = fragment();
  for (const auto& block : c.settings.blocks)
    out.append(renderBlock(c, block));
  return out;
}

} // namespace vx::documents
