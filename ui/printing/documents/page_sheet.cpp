// One order on a full page (A4 or US Letter): header, customer, items, totals, blocks, notes,
// footer.

#include "ui/printing/documents/page_sheet.h"

#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/record_fields.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vx::documents {

using nlohmann::json;
using namespace html;

namespace {

// 86,400,000. kindLine() multiplies it by a day count that may have a fraction.
constexpr money::EpochMillis kDayMs = 24LL * 60 * 60 * 1000;

// A missing order number prints as a dash, while an empty title drops its line altogether. The
// block is returned even when it holds nothing, unlike storeBlock(), which gives nothing() once
// its three switches are off.
Node titleBlock(const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  Node block = div(cls("title-block"));
  if (!h.documentTitle.empty()) {
    block.append(
        div(cls("kicker"), style("font-size:" + cssNumber(h.titleSizePx) + "px"), h.documentTitle));
  }
  if (h.showDocumentNumber) {
    std::string number = displayTextOf(c.order, "order_number");
    block.append(h1(cls("doc-number"), number.empty() ? "\u2014" : number));
  }
  if (h.showDocumentDate) {
    block.append(div(cls("doc-date"), span(cls("label"), c.L("date")), ": ",
                     formatDate(displayTextOf(c.order, "created_at"))));
  }
  if (h.showStatusBadge) block.append(div(cls("badge-line"), statusBadge(c.order)));
  return block;
}

Node storeBlock(const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  if (!h.showStoreName && !h.showStoreAddress && !h.showStoreContact) return nothing();
  Node block =
      div(cls("store-block"),
          sellerAddress(c.store, {h.showStoreName, h.showStoreAddress, h.showStoreContact}));
  // The tagline hangs on the store name: with the name hidden it stays out, even if address or
  // contact are shown.
  if (h.showStoreName && !h.tagline.empty()) block.append(div(cls("tagline"), h.tagline));
  return block;
}

Node documentHeader(const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  Node logo = c.settings.branding.showLogo ? logoBox(c) : nothing();
  // Both of these layouts put logo, store and title in one column, so logoPosition has no say
  // here; it only matters for the split header below.
  if (h.layout == HeaderLayout::stacked || h.layout == HeaderLayout::centered) {
    const char* klass =
        h.layout == HeaderLayout::stacked ? "doc-header stacked" : "doc-header centered";
    return html::header(cls(klass), std::move(logo), storeBlock(c), titleBlock(c));
  }
  // Centring works inside the brand column only. The column itself still comes first, on the left
  // of the title.
  Node brand = div(cls(h.logoPosition == LogoPosition::center ? "brand-col center" : "brand-col"),
                   std::move(logo), storeBlock(c));
  Node title = div(cls("title-col"), titleBlock(c));
  // Left and right follow from the order of the children, since the doc-header rule in PRINT_CSS
  // lays them out as a flex row. The store block travels with the logo, as both sit in the brand
  // column.
  if (h.logoPosition == LogoPosition::right) {
    return html::header(cls("doc-header split"), std::move(title), std::move(brand));
  }
  return html::header(cls("doc-header split"), std::move(brand), std::move(title));
}

// Gives quotations their expiry date and invoices their payment terms; other kinds, and invoices
// without terms, get nothing().
Node kindLine(const RenderContext& c) {
  if (c.kind == TemplateKind::quotation) {
    double days = c.settings.quotation ? c.settings.quotation->validityDays : 14;
    // This has to come before the clamp, which would let NaN through to llround. An infinite value
    // also becomes 14 days rather than the upper limit.
    if (!std::isfinite(days)) days = 14;
    // The limit keeps the product within 64 bits: 36500 days are about 3.15e12 ms. Negative
    // periods become 0, so the quotation ends on its start date.
    days = std::clamp(days, 0.0, 36500.0);
    auto created = money::parseIsoTimestamp(displayTextOf(c.order, "created_at"));
    // Counts from the order's creation, or from c.now if that date does not parse. 14 days add
    // 1,209,600,000 ms, and half a day adds 43,200,000.
    money::EpochMillis until =
        created.value_or(c.now) + static_cast<money::EpochMillis>(std::llround(days * kDayMs));
    return div(cls("kind-line"), span(cls("label"), c.L("valid_until")), ": ",
               strong(formatDate(until)));
  }
  if (c.kind == TemplateKind::invoice && c.settings.invoice &&
      !c.settings.invoice->paymentTerms.empty()) {
    return div(cls("kind-line"), span(cls("label"), c.L("payment_terms")), ": ",
               strong(c.settings.invoice->paymentTerms));
  }
  return nothing();
}

// The customer's e-mail and phone under an address, unless the address already shows them.
std::vector<Node> contactLines(const RenderContext& c, const json& address) {
  const CustomerSettings& s = c.settings.customer;
  const json& person = fieldOf(c.order, "customer");
  std::vector<Node> lines;
  auto add = [&](bool shown, const char* key) {
    if (!shown) return;
    std::string value = displayTextOf(person, key);
    // The comparison is of exact text, so the same phone number written with other spacing is
    // printed a second time.
    if (!value.empty() && value != displayTextOf(address, key)) {
      lines.push_back(div(cls("contact"), std::move(value)));
    }
  };
  add(s.showEmail, "email");
  add(s.showPhone, "phone");
  return lines;
}

Node customer(const RenderContext& c) {
  const CustomerSettings& s = c.settings.customer;
  if (!s.showBillingAddress && !s.showShippingAddress && !s.showEmail && !s.showPhone) {
    return nothing();
  }
  const json& shipping = fieldOf(c.order, "shipping_address");
  const json& billing = fieldOf(c.order, "billing_address");
  Node parties = section(cls("parties"));
  if (s.showBillingAddress) {
    // A billing address without fields is replaced by the shipping address. With both switches on,
    // the same address then appears under both labels.
    const json& address = hasFields(billing) ? billing : shipping;
    parties.append(div(cls("party bill-to"), div(cls("party-label"), c.L("bill_to")),
                       addressBlock(address), contactLines(c, address)));
  }
  if (s.showShippingAddress) {
    Node party =
        div(cls("party ship-to"), div(cls("party-label"), c.L("ship_to")), addressBlock(shipping));
    // The contact lines belong under one address only. The billing party has them when it is
    // shown, and the shipping party takes them otherwise.
    if (!s.showBillingAddress) party.append(contactLines(c, shipping));
    parties.append(std::move(party));
  }
  // Only e-mail or phone is switched on, so there is no address to compare with and an empty json
  // takes its place. If the customer has neither value, the whole section is dropped instead of
  // printing an empty box.
  if (!s.showBillingAddress && !s.showShippingAddress) {
    std::vector<Node> lines = contactLines(c, json());
    if (lines.empty()) return nothing();
    parties.append(div(cls("party"), std::move(lines)));
  }
  return parties;
}

Node items(const RenderContext& c) {
  const LineItemSettings& s = c.settings.lineItems;
  Node head = tr();
  // Item and quantity have no switch, hence the 2; column() adds one for each optional heading
  // shown, up to 6. The sum serves as the colspan of the row for an empty order.
  int columns = 2;
  auto column = [&](bool shown, Node cell) {
    if (!shown) return;
    head.append(std::move(cell));
    ++columns;
  };
  column(s.showLineNumber, th(cls("num line-no"), "#"));
  head.append(th(c.L("item")));
  column(s.showSku, th(c.L("sku")));
  head.append(th(cls("num"), c.L("qty")));
  column(s.showUnitPrice, th(cls("num"), c.L("unit_price")));
  column(s.showAmount, th(cls("num"), c.L("amount")));

  // The cells of each row repeat the switches and the order of the headings above. A column added
  // or moved in one place must be changed in the other, or values end up under the wrong heading.
  Node body = tbody();
  const json& list = fieldOf(c.order, "items");
  int index = 0;
  if (list.is_array()) {
    for (const auto& item : list) {
      ++index;
      double quantity = itemQuantity(item);
      double price = itemPrice(item);
      std::string title = displayTextOf(item, "title");
      // An item without a title is shown under the translated word for an item, so its quantity
      // and price still have a line to stand on.
      Node info = div(cls("item-info"), strong(title.empty() ? c.L("item") : title));
      if (s.showVariant) {
        if (std::string variant = itemVariant(item); !variant.empty()) {
          info.append(div(cls("variant"), std::move(variant)));
        }
      }
      Node cell = div(cls("item-cell"));
      if (s.showProductImage) {
        if (auto image = itemImage(item))
          cell.append(img(cls("thumb"), src(*image), attr("alt", "")));
      }
      cell.append(std::move(info));
      Node row = tr();
      if (s.showLineNumber) row.append(td(cls("num line-no"), std::to_string(index)));
      row.append(td(std::move(cell)));
      if (s.showSku) {
        std::string sku = displayTextOf(item, "sku");
        row.append(td(cls("sku"), sku.empty() ? "\u2014" : sku));
      }
      row.append(td(cls("num"), quantityText(quantity)));
      if (s.showUnitPrice) row.append(td(cls("num"), c.money(price)));
      if (s.showAmount) row.append(td(cls("num"), c.money(price * quantity)));
      body.append(std::move(row));
    }
  }
  // True for an empty list as well as for items that are missing or not an array.
  if (index == 0) {
    body.append(tr(td(cls("empty"), attr("colspan", std::to_string(columns)), c.L("no_items"))));
  }
  return fragment(h2(cls("section-title"), c.L("items_heading")),
                  table(cls("items"), thead(std::move(head)), std::move(body)));
}

Node totals(const RenderContext& c) {
  // Leaving here also drops the payment method, which is added further down.
  if (!c.settings.totals.any()) return nothing();
  Node body = tbody();
  // The reference is not const because label and value are moved out of each row.
  for (auto& row : totalRows(c)) {
    body.append(tr(Attr{"class", "total", row.isTotal}, td(std::move(row.label)),
                   td(cls("num"), std::move(row.value))));
  }
  if (std::string method = paymentMethodShown(c); !method.empty()) {
    body.append(tr(cls("paid-via"), td(c.L("paid_via")), td(cls("num"), std::move(method))));
  }
  // With neither sums nor a payment method to show, an empty table would still take up its margin.
  if (body.children().empty()) return nothing();
  return table(cls("totals"), std::move(body));
}

// Line breaks in the text survive because PRINT_CSS sets white-space: pre-line on paragraphs in
// the notes section.
Node notes(const RenderContext& c) {
  std::string text = displayTextOf(c.order, "notes");
  if (text.empty()) return nothing();
  return section(cls("notes"), h2(cls("section-title"), c.L("notes")), p(std::move(text)));
}

Node footerOf(const RenderContext& c) {
  const FooterSettings& f = c.settings.footer;
  Node foot = footer(cls("doc-footer"));
  if (f.showThankYou && !f.thankYouMessage.empty()) {
    foot.append(div(cls("thank-you"), f.thankYouMessage));
  }
  if (f.showHelpLine) {
    // The e-mail carries the line: a store with only a phone number gets no help line, and the
    // phone is just added after a middle dot.
    if (std::string email = firstTextOf(c.store, {"business_email", "email"}); !email.empty()) {
      std::string line = "Questions? " + email;
      if (std::string phone = displayTextOf(c.store, "phone"); !phone.empty())
        line += " \u00b7 " + phone;
      foot.append(div(cls("help-line"), std::move(line)));
    }
  }
  if (foot.children().empty()) return nothing();
  return foot;
}

} // namespace

// The order of the calls is the order on paper. Parts with nothing to show return nothing(), so
// they are appended here without a check.
Node renderPageSheet(const RenderContext& c) {
  Node sheet = sheetElement(c.settings, kindKey(c.kind));
  sheet.append(documentHeader(c));
  sheet.append(kindLine(c));
  sheet.append(customer(c));
  sheet.append(items(c));
  sheet.append(totals(c));
  sheet.append(customBlocks(c));
  sheet.append(notes(c));
  sheet.append(footerOf(c));
  return sheet;
}

} // namespace vx::documents
