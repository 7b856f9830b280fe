// One order on receipt paper: a narrow sheet for handovers at the counter.

#include "ui/printing/documents/document_text.h"
#include "ui/printing/documents/page_sheet.h"
#include "ui/printing/documents/record_fields.h"

namespace vx::documents {

using nlohmann::json;
using namespace html;

namespace {

Node divider() {
  return div(cls("divider"));
}

// Builds the head from top to bottom: logo, store name, tagline, address, contact, document title,
// status badge. Each part has its own switch or is left out when its text is empty, so no blank
// lines are printed.
Node receiptHead(const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  Node head = div(cls(h.layout == HeaderLayout::stacked ? "r-head left" : "r-head"));
  if (c.settings.branding.showLogo) head.append(logoBox(c));
  if (h.showStoreName) {
    if (std::string name = displayTextOf(c.store, "store_name"); !name.empty()) {
      head.append(div(cls("r-store-name"), std::move(name)));
    }
    // The tagline hangs on the store name's switch, not on the name itself: a store without a name
    // still prints it, but switching the name off hides both.
    if (!h.tagline.empty()) head.append(div(cls("tagline"), h.tagline));
  }
  if (h.showStoreAddress) head.append(sellerAddress(c.store, {false, true, false}));
  if (h.showStoreContact) {
    if (std::string email = firstTextOf(c.store, {"business_email", "email"}); !email.empty()) {
      head.append(div(std::move(email)));
    }
    if (std::string phone = displayTextOf(c.store, "phone"); !phone.empty()) {
      head.append(div(std::move(phone)));
    }
  }
  if (!h.documentTitle.empty()) head.append(div(cls("kicker"), h.documentTitle));
  if (h.showStatusBadge) head.append(div(statusBadge(c.order)));
  return head;
}

// Answers nothing when all four switches are off, so the customer's name, which has no switch of
// its own, disappears with them.
Node receiptCustomer(const RenderContext& c) {
  const CustomerSettings& s = c.settings.customer;
  if (!s.showBillingAddress && !s.showShippingAddress && !s.showEmail && !s.showPhone) {
    return nothing();
  }
  const json& person = fieldOf(c.order, "customer");
  const json& shipping = fieldOf(c.order, "shipping_address");
  const json& billing = fieldOf(c.order, "billing_address");
  // The name is tried in three places: the customer record, then the shipping address's
  // `full_name`, then the name composed from the shipping address's own fields.
  std::string name = fullName(person);
  if (name.empty()) name = displayTextOf(shipping, "full_name");
  if (name.empty()) name = fullName(shipping);
  Node block = div(cls("r-customer"));
  if (!name.empty()) block.append(div(cls("r-customer-name"), std::move(name)));
  if (s.showEmail) {
    if (std::string email = displayTextOf(person, "email"); !email.empty())
      block.append(div(email));
  }
  if (s.showPhone) {
    if (std::string phone = displayTextOf(person, "phone"); !phone.empty())
      block.append(div(phone));
  }
  if (s.showShippingAddress && hasFields(shipping)) block.append(addressBlock(shipping));
  // Without its own billing address the billing lines would repeat the shipping ones.
  if (s.showBillingAddress && (hasFields(billing) || !s.showShippingAddress)) {
    // With shipping shown and no billing address this is not reached. With shipping hidden, the
    // shipping address stands in for a missing billing one; if neither has fields, no block is
    // added.
    if (hasFields(billing) || hasFields(shipping)) {
      block.append(addressBlock(hasFields(billing) ? billing : shipping));
    }
  }
  // The divider travels with the block, so a section that is switched off leaves no stray line on
  // the sheet.
  return fragment(std::move(block), divider());
}

Node orderLine(const RenderContext& c) {
  const HeaderSettings& h = c.settings.header;
  if (!h.showDocumentNumber && !h.showDocumentDate) return nothing();
  Node line = div(cls("r-order"));
  if (h.showDocumentNumber) {
    std::string number = displayTextOf(c.order, "order_number");
    // A missing order number prints as a dash, whereas a date that cannot be shown is left out.
    line.append(div("Order ", strong(number.empty() ? "\u2014" : number)));
  }
  if (h.showDocumentDate) {
    if (std::string date = formatDate(displayTextOf(c.order, "created_at")); !date.empty()) {
      line.append(div(cls("muted"), std::move(date)));
    }
  }
  return fragment(std::move(line), divider());
}

Node itemsTable(const RenderContext& c) {
  const LineItemSettings& s = c.settings.lineItems;
  // The item and quantity columns are always there, hence the 2. With unit price and amount on and
  // line numbers off this gives 4. The count must follow the cells added to each row below,
  // because the empty row and the totals span by it.
  int columns = 2 + (s.showLineNumber ? 1 : 0) + (s.showUnitPrice ? 1 : 0) + (s.showAmount ? 1 : 0);
  Node body = tbody();
  const json& list = fieldOf(c.order, "items");
  int index = 0;
  if (list.is_array()) {
    for (const auto& item : list) {
      // Counts from 1 for the printed line number, and is still 0 after the loop when the items
      // are absent, not a list or empty.
      ++index;
      double quantity = itemQuantity(item);
      double price = itemPrice(item);
      std::string title = displayTextOf(item, "title");
      // Variant and SKU go into this same cell as smaller lines, so they do not change the column
      // count.
      Node info = td(cls("r-item"), div(title.empty() ? c.L("item") : title));
      if (s.showVariant) {
        if (std::string variant = itemVariant(item); !variant.empty()) {
          info.append(div(cls("r-sub"), std::move(variant)));
        }
      }
      if (s.showSku) {
        if (std::string sku = displayTextOf(item, "sku"); !sku.empty()) {
          info.append(div(cls("r-sub"), std::move(sku)));
        }
      }
      Node row = tr();
      if (s.showLineNumber) row.append(td(cls("line-no"), std::to_string(index) + "."));
      row.append(std::move(info));
      row.append(td(cls("num"), quantityText(quantity) + "\u00d7"));
      if (s.showUnitPrice) row.append(td(cls("num"), c.money(price)));
      // The amount is worked out here from price and quantity: 4 pieces at 2.50 give 10.00.
      if (s.showAmount) row.append(td(cls("num"), c.money(price * quantity)));
      body.append(std::move(row));
    }
  }
  if (index == 0) {
    body.append(tr(td(cls("empty"), attr("colspan", std::to_string(columns)), c.L("no_items"))));
  }
  Node table = html::table(cls("r-items"), std::move(body));
  if (c.settings.totals.any()) {
    Node foot = el("tfoot");
    for (auto& row : totalRows(c)) {
      // The label spans all columns but the last, so values line up under the last column: with 4
      // columns the label takes 3. As there are at least 2 columns, the span never falls below 1.
      foot.append(tr(Attr{"class", "total", row.isTotal},
                     td(attr("colspan", std::to_string(columns - 1)), std::move(row.label)),
                     td(cls("num"), std::move(row.value))));
    }
    // Totals can be switched on and still yield no rows; the foot is then left out.
    if (!foot.children().empty()) table.append(std::move(foot));
  }
  return table;
}

// The line depends on the email: without one nothing is printed, even if the store has a phone.
// The phone is only added behind it.
Node helpLine(const RenderContext& c) {
  if (!c.settings.footer.showHelpLine) return nothing();
  std::string email = firstTextOf(c.store, {"business_email", "email"});
  if (email.empty()) return nothing();
  std::string line = "Need help? " + email;
  if (std::string phone = displayTextOf(c.store, "phone"); !phone.empty())
    line += " \u00b7 " + phone;
  return div(cls("r-center r-help"), std::move(line));
}

} // namespace

// Puts the sheet together in print order. The customer and order sections bring their own closing
// divider because they may be absent; the head and the items table are always there, so their
// dividers are added here.
Node renderReceiptSheet(const RenderContext& c) {
  Node sheet = sheetElement(c.settings, kindKey(c.kind));
  sheet.append(receiptHead(c));
  sheet.append(divider());
  sheet.append(receiptCustomer(c));
  sheet.append(orderLine(c));
  sheet.append(itemsTable(c));
  sheet.append(divider());
  if (std::string method = paymentMethodShown(c); !method.empty()) {
    sheet.append(div(cls("r-center r-paid-via"), c.L("paid_via"), ": ", strong(std::move(method))));
  }
  sheet.append(customBlocks(c));
  const FooterSettings& f = c.settings.footer;
  if (f.showThankYou && !f.thankYouMessage.empty()) {
    sheet.append(div(cls("r-center thank-you"), f.thankYouMessage));
  }
  sheet.append(helpLine(c));
  return sheet;
}

} // namespace vx::documents
