// The delivery manifest: a rider's run sheet with one stop per order, on a full page or on
// receipt paper.

#include "ui/core/money/money.h"
#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/page_sheet.h"
#include "ui/printing/documents/record_fields.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vx::documents {

using nlohmann::json;
using namespace html;

namespace {

// Longer summaries are cut to 77 characters plus an ellipsis, 78 in all. A summary of 78 to 80
// characters is left whole, as cutting it would save next to nothing.
constexpr std::size_t kSummaryLimit = 80;
constexpr std::size_t kSummaryKept = 77;

// One order reduced to what a stop prints. Both layouts read only this, so a fallback for a
// missing field belongs in stopOf, where the two share it.
struct Stop {
  std::string number;
  std::string name;
  std::string phone;
  std::string address;
  std::string summary;
  double deliveryFee = 0;
  // Empty means there is nothing to collect and prints as prepaid; a value of 0 still prints as an
  // amount.
  std::optional<double> cashToCollect;
};

// Cuts text to its first `keep` characters (whole UTF-8 sequences).
std::string firstCharacters(const std::string& text, std::size_t keep, std::size_t& total) {
  // Counts the characters of the whole text, not just of the kept part, so the caller can compare
  // the full length with its limit.
  total = 0;
  // Stays at the end when the text has no more than `keep` characters, which returns it whole.
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a cut never falls
    // inside one.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // True at one byte at most, the first byte of the character after the last kept one. For "a×b"
    // and keep 2 that is byte 3, since × takes two bytes, and the result is "a×".
    if (total == keep) cut = i;
    ++total;
  }
  return text.substr(0, cut);
}

// Lists the items as quantity, multiplication sign and title, separated by commas, with "Item"
// standing in for an empty title. The limit applies to the joined list, so the cut may fall in the
// middle of a title.
std::string itemsSummary(const json& order) {
  std::vector<std::string> parts;
  const json& items = fieldOf(order, "items");
  if (items.is_array()) {
    for (const auto& item : items) {
      std::string title = displayTextOf(item, "title");
      parts.push_back(quantityText(itemQuantity(item)) + "\u00d7 " +
                      (title.empty() ? "Item" : title));
    }
  }
  std::string summary = joinNonEmpty(parts, ", ");
  std::size_t length = 0;
  std::string kept = firstCharacters(summary, kSummaryKept, length);
  return length > kSummaryLimit ? kept + "\u2026" : summary;
}

// Only cash on delivery that is not yet paid gives an amount. The method is compared in lower case
// and must be exactly "cod" or contain "cash_on" or "cash on", so "Cash on delivery" counts.
std::optional<double> cashToCollect(const json& order) {
  const json& payment = fieldOf(order, "payment");
  std::string method = lowered(displayTextOf(payment, "method"));
  bool cashOnDelivery = method == "cod" || method.find("cash_on") != std::string::npos ||
                        method.find("cash on") != std::string::npos;
  if (!cashOnDelivery) return std::nullopt;
  // Any other status, or none, leaves the total due.
  if (lowered(displayTextOf(payment, "status")) == "paid") return std::nullopt;
  // A missing total gives 0 and not an empty result, so the stop still shows as one with cash to
  // collect.
  return numberOf(order, "total").value_or(0);
}

Stop stopOf(const json& order) {
  Stop s;
  s.number = displayTextOf(order, "order_number");
  if (s.number.empty()) {
    std::string id = displayTextOf(order, "_id");
    // Without an order number the last six characters of the id serve: "65a1b2c3d4e5f60718293a4b"
    // becomes "293a4b". Shorter ids are used whole.
    s.number = id.size() > 6 ? id.substr(id.size() - 6) : id;
  }
  const json& person = fieldOf(order, "customer");
  const json& shipping = fieldOf(order, "shipping_address");
  // The customer's own name wins over the one on the shipping address, and a dash is the last
  // resort. Phone and address may stay empty here, as the layouts put in the dash for those.
  s.name = fullName(person);
  if (s.name.empty()) s.name = displayTextOf(shipping, "full_name");
  if (s.name.empty()) s.name = fullName(shipping);
  if (s.name.empty()) s.name = "\u2014";
  s.phone = displayTextOf(person, "phone");
  if (s.phone.empty()) s.phone = displayTextOf(shipping, "phone");
  s.address = joinNonEmpty({firstTextOf(shipping, {"address_line_1", "address1"}),
                            firstTextOf(shipping, {"address_line_2", "address2"}),
                            displayTextOf(shipping, "city")},
                           ", ");
  s.summary = itemsSummary(order);
  s.deliveryFee = numberOf(order, "shipping_cost").value_or(0);
  s.cashToCollect = cashToCollect(order);
  return s;
}

std::string orDash(const std::string& text) {
  return text.empty() ? "\u2014" : text;
}

Node writeLine() {
  return span(cls("write-line"));
}

// An unset name or phone leaves a line to be filled in by hand, so the manifest can be printed
// before a rider is chosen.
Node riderField(const RenderContext& c, const char* key, const std::string& value) {
  return div(cls("rider-field"), span(cls("label"), c.L(key) + ":"), " ",
             value.empty() ? writeLine() : strong(value));
}

// Shared by both layouts, which append it last so that the signatures close the sheet, below any
// custom blocks.
Node closingSignatures(const RenderContext& c) {
  return div(cls("manifest-signatures"),
             div(cls("signature"), div(cls("signature-line")),
                 div(cls("signature-label"), c.L("rider_signature"))),
             div(cls("signature"), div(cls("signature-line")),
                 div(cls("signature-label"), c.L("manager_signature"))));
}

std::string titleOf(const RenderContext& c) {
  const std::string& title = c.settings.header.documentTitle;
  return title.empty() ? "Delivery manifest" : title;
}

Node pageManifest(const std::vector<Stop>& stops, double feeSum, double cashSum,
                  const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  // Settings without a manifest section print with the default columns.
  const ManifestSettings m = c.settings.manifest.value_or(ManifestSettings{});

  Node brand = div(cls("brand-col"));
  if (c.settings.branding.showLogo) brand.append(logoBox(c));
  if (h.showStoreName) {
    if (std::string name = displayTextOf(c.store, "store_name"); !name.empty()) {
      brand.append(div(cls("manifest-store"), std::move(name)));
    }
    // The tagline belongs to the store name and disappears with it when showStoreName is off.
    if (!h.tagline.empty()) brand.append(div(cls("tagline"), h.tagline));
  }
  if (h.showStoreContact) {
    std::string contact = joinNonEmpty(
        {firstTextOf(c.store, {"business_email", "email"}), displayTextOf(c.store, "phone")},
        " \u00b7 ");
    if (!contact.empty()) brand.append(div(cls("muted"), std::move(contact)));
  }
  Node title = div(cls("title-col"), div(cls("kicker"), titleOf(c)));
  if (h.showDocumentDate) {
    title.append(div(span(cls("label"), c.L("dispatch_date")), ": ", strong(formatDate(c.now))));
  }
  title.append(
      div(span(cls("label"), c.L("total_stops")), ": ", strong(std::to_string(stops.size()))));

  Node head = tr(th(cls("num"), "#"), th(c.L("order_no")), th(c.L("customer")));
  // Counts the columns left of the sums, beginning with the three fixed ones; the footer label
  // spans this many. With the default settings phone and address are added and items is not, which
  // makes 5.
  int leading = 3;
  // Adds a heading when its column is on, and counts it when it stands before the amounts. The
  // order of the calls below must match the order in which the row loop appends its cells, or
  // headings and values shift apart.
  auto optional = [&](bool on, Node cell, bool beforeSums) {
    if (!on) return;
    head.append(std::move(cell));
    if (beforeSums) ++leading;
  };
  optional(m.showPhoneColumn, th(c.L("phone")), true);
  optional(m.showAddressColumn, th(c.L("address")), true);
  optional(m.showItemsColumn, th(c.L("items_heading")), true);
  optional(m.showDeliveryFeeColumn, th(cls("num"), c.L("delivery_fee")), false);
  optional(m.showCodColumn, th(cls("num"), c.L("cod_collect")), false);
  optional(m.showSignatureColumn, th(c.L("sign")), false);

  Node body = tbody();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Stop& s = stops[i];
    Node row = tr(td(cls("num"), std::to_string(i + 1)), td(strong(s.number)), td(s.name));
    if (m.showPhoneColumn) row.append(td(cls("phone"), orDash(s.phone)));
    if (m.showAddressColumn) row.append(td(orDash(s.address)));
    if (m.showItemsColumn) row.append(td(cls("summary"), s.summary));
    if (m.showDeliveryFeeColumn) row.append(td(cls("num"), c.money(s.deliveryFee)));
    if (m.showCodColumn) {
      // The cell is written either way, because leaving it out would move the signature cell under
      // the wrong heading.
      row.append(s.cashToCollect ? td(cls("num cod"), strong(c.money(*s.cashToCollect)))
                                 : td(cls("num prepaid"), c.L("prepaid")));
    }
    if (m.showSignatureColumn) row.append(td(cls("sign-cell"), writeLine()));
    body.append(std::move(row));
  }
  Node table = html::table(cls("manifest-table"), thead(std::move(head)), std::move(body));
  if (m.showDeliveryFeeColumn || m.showCodColumn) {
    // The label cell, the sums and the empty signature cell add up to a full row: with the default
    // columns 5 + 1 + 1 + 1 = 8. The label names the cash total whenever that column is shown.
    Node foot = tr(cls("total"), td(attr("colspan", std::to_string(leading)),
                                    c.L(m.showCodColumn ? "total_cod" : "total_delivery_fees")));
    if (m.showDeliveryFeeColumn) foot.append(td(cls("num"), c.money(feeSum)));
    if (m.showCodColumn) foot.append(td(cls("num"), c.money(cashSum)));
    if (m.showSignatureColumn) foot.append(td());
    table.append(el("tfoot", std::move(foot)));
  }

  Node sheet = sheetElement(c.settings, kindKey(c.kind));
  sheet.append(
      html::header(cls("doc-header split manifest-head"), std::move(brand), std::move(title)));
  sheet.append(div(cls("rider-fields"), riderField(c, "rider", m.riderName),
                   riderField(c, "rider_phone", m.riderPhone)));
  sheet.append(std::move(table));
  sheet.append(customBlocks(c));
  sheet.append(closingSignatures(c));
  return sheet;
}

// Stacks each stop as lines, not as a table row, so a field that is switched off or a missing
// summary simply takes no space. The column switches are the same ones pageManifest uses.
Node receiptManifest(const std::vector<Stop>& stops, double feeSum, double cashSum,
                     const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  const ManifestSettings m = c.settings.manifest.value_or(ManifestSettings{});
  // The blank for rider details is made of underscore characters here, where the page layout uses
  // a styled span.
  const std::string blank(16, '_');

  Node head = div(cls("r-head"));
  if (c.settings.branding.showLogo) head.append(logoBox(c));
  head.append(div(cls("kicker"), titleOf(c)));
  std::string storeLine =
      joinNonEmpty({h.showStoreName ? displayTextOf(c.store, "store_name") : "",
                    h.showStoreContact ? displayTextOf(c.store, "phone") : "",
                    h.showStoreContact ? firstTextOf(c.store, {"business_email", "email"}) : ""},
                   " \u00b7 ");
  if (!storeLine.empty()) head.append(div(std::move(storeLine)));
  head.append(div(joinNonEmpty(
      {formatDate(c.now), c.L("total_stops") + ": " + std::to_string(stops.size())}, " \u00b7 ")));

  Node sheet = sheetElement(c.settings, kindKey(c.kind));
  sheet.append(std::move(head));
  sheet.append(div(cls("divider")));
  // The pairs point at the strings of the local copy m, which lives until the function returns.
  for (auto [key, value] : {std::pair{"rider", &m.riderName}, {"rider_phone", &m.riderPhone}}) {
    sheet.append(div(c.L(key), ": ", value->empty() ? text(blank) : strong(*value)));
  }
  sheet.append(div(cls("divider")));
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Stop& s = stops[i];
    Node stop = div(cls("stop"),
                    div(strong(std::to_string(i + 1) + ". " + s.number + " \u2014 " + s.name)));
    if (m.showPhoneColumn) stop.append(div(orDash(s.phone)));
    if (m.showAddressColumn) stop.append(div(orDash(s.address)));
    // An empty summary can be skipped here, while the page layout has to keep its cell to hold the
    // columns in line.
    if (m.showItemsColumn && !s.summary.empty()) stop.append(div(cls("r-sub"), s.summary));
    if (m.showDeliveryFeeColumn) {
      stop.append(div(c.L("delivery_fee"), ": ", c.money(s.deliveryFee)));
    }
    if (m.showCodColumn) {
      stop.append(s.cashToCollect
                      ? div(strong(c.L("cod_collect") + ": " + c.money(*s.cashToCollect)))
                      : div(c.L("prepaid")));
    }
    if (m.showSignatureColumn) {
      stop.append(div(cls("signature"), div(cls("signature-line")),
                      div(cls("signature-label"), c.L("sign"))));
    }
    sheet.append(std::move(stop));
  }
  Node sums = el("table", cls("r-items"));
  if (m.showDeliveryFeeColumn) {
    sums.append(tr(td(c.L("total_delivery_fees")), td(cls("num"), c.money(feeSum))));
  }
  if (m.showCodColumn) {
    sums.append(tr(cls("total"), td(c.L("total_cod")), td(cls("num"), c.money(cashSum))));
  }
  // With both amount columns off the table has no rows and is left out.
  if (!sums.children().empty()) sheet.append(std::move(sums));
  sheet.append(customBlocks(c));
  sheet.append(closingSignatures(c));
  return sheet;
}

} // namespace

// Makes the stops first and adds up as it goes, then passes both sums to the layout that fits the
// paper. Stops keep the order of `orders`, which also sets their printed numbers. An empty list
// still gives a sheet, with zero stops and zero sums.
Node renderManifestSheet(const std::vector<json>& orders, const RenderContext& c) {
  std::vector<Stop> stops;
  // Sums in whole cents, so that many stops add up exactly.
  money::Cents feeSum = 0;
  money::Cents cashSum = 0;
  for (const auto& order : orders) {
    Stop s = stopOf(order);
    // Each fee is converted before it is added: ten fees of 0.10 make exactly 100 cents, whereas
    // adding the doubles gives slightly less than 1.
    feeSum += money::toCents(s.deliveryFee);
    // Stops with nothing to collect add nothing, so the total matches the amounts printed in the
    // cash column.
    if (s.cashToCollect) cashSum += money::toCents(*s.cashToCollect);
    stops.push_back(std::move(s));
  }
  double fees = money::fromCents(feeSum);
  double cash = money::fromCents(cashSum);
  return c.onReceiptPaper() ? receiptManifest(stops, fees, cash, c)
                            : pageManifest(stops, fees, cash, c);
}

} // namespace vx::documents
