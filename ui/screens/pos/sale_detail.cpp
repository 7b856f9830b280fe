/*
 * Draws the side sheet for one sale and runs the buttons for its receipt link. Each render looks
 * the order up by id in the current table snapshot, decodes it, and builds the parts from status
 * pills down to the link. Some values come from the decoded order and others straight from the
 * JSON row, so the row is needed to the end of the method. The buttons start coroutines in
 * copyScope_; a successful copy sets copied_, which render reads for the label.
 */
#include "ui/screens/pos/sale_detail.h"

#include "ui/core/records/order_record.h"
#include "ui/core/sync/offline_writers.h"
#include "ui/core/sync/synced_table.h"
#include "ui/runtime/app.h"
#include "ui/runtime/record_text.h"
#include "ui/screens/orders/order_text.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/recent_sales.h"

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// Gives back a reference into the row, or to one shared empty object when the key is missing or
// holds something else, such as null. Callers can then read fields without checks, but must keep
// the row alive while they use the result.
const json& objectOf(const json& row, const char* key) {
  static const json empty = json::object();
  auto it = row.find(key);
  return it != row.end() && it->is_object() ? *it : empty;
}

// Compares lower-case names, so the caller lowers the method first: "MPESA" becomes "mpesa" and
// then "M-Pesa". An empty result means the method is unknown and gets no pill.
std::string tenderLabel(const std::string& method) {
  if (method == "mpesa") return "M-Pesa";
  if (method == "card") return "Card";
  if (method == "cash") return "Cash";
  return {};
}

Node detailRow(const std::string& k, const std::string& v) {
  return div(cls("row between gap-md"), div(cls("muted"), k), div(cls("num"), v));
}

// A row whose value is record text (a name, an address): it gives way to the label.
Node detailTextRow(const std::string& k, const std::string& v) {
  return div(cls("row between gap-md"), div(cls("muted shrink-0"), k),
             div(cls("pos-detail-value clamp-2"), title(v), v));
}

Node detailSection(const std::string& heading, Node body) {
  return section(cls("column gap-xs pos-detail-section"), h3(cls("pos-section-label"), heading),
                 std::move(body));
}

} // namespace

Node SaleDetail::render() {
  // Held for the whole render, because o, address and customer below are references into this row.
  auto row = sync::getTableStore("orders").getSnapshot()->rows.find(orderId_);
  (void)sync::useSyncedTable("orders"); // render again when the row changes
  // Built before the row is checked, since both layouts need it; whichever one is returned moves
  // it into its header.
  auto closeButton = button(cls("btn btn-ghost btn-icon"), ariaLabel("Close"), iconNode("close"),
                            onClick([this] { close(); }));
  // The order can leave the table while the sheet is open, so a missing row gets a small sheet
  // that can still be closed.
  if (!row) {
    return div(cls("sheet sheet-right pos-sale-detail"), role("dialog"),
               div(cls("row between align-center"), h2(cls("dialog-title"), "Sale"),
                   std::move(closeButton)),
               p(cls("muted"), "This sale is no longer on this device."));
  }
  const json& o = *row;
  const records::Order order = records::Order::decode(o);
  const money::EpochMillis now = ui::Loop::current()->clock().wallNow();
  const std::string& orderNumber = order.orderNumber;
  const bool offline = orders::isOfflineNumber(o);
  const std::string method = lowered(order.payment.method);

  // A sale still waiting to sync shows that alone and hides its eTIMS state. Otherwise "synced" is
  // green, any other non-empty status reads as pending, and an empty one adds no pill.
  Node pills = div(cls("row wrap gap-xs"));
  const std::string& etims = order.etimsSyncStatus;
  if (offline)
    pills.append(span(cls("pill pill-warning"), "Syncing"));
  else if (!etims.empty())
    pills.append(span(cls(etims == "synced" ? "pill pill-success" : "pill pill-info"),
                      etims == "synced" ? "eTIMS synced" : "eTIMS pending"));
  if (!tenderLabel(method).empty())
    pills.append(
        span(cls("pill"), tenderLabel(method) + (order.payment.status == "paid" ? " · paid" : "")));
  if (!order.locationName.empty())
    pills.append(
        span(cls("pill"), title(order.locationName), span(cls("truncate"), order.locationName)));

  Node items = div(cls("column gap-xs"));
  if (order.items.empty()) {
    items.append(p(cls("muted"), "No line items"));
  } else {
    for (const auto& item : order.items) {
      std::string name = item.title;
      if (name.empty()) name = "Item";
      std::string variant = item.variantName;
      if (variant.empty()) variant = item.variantTitle;
      const double price = item.price;
      // The stored subtotal wins. Without one, 2 at 150 gives 300, rounded by roundShillings; the
      // text above it uses quantityText instead of the number.
      const double subtotal =
          item.subtotal.value_or(money::roundShillings(item.quantity * item.price));
      items.append(div(
          cls("row between gap-md"),
          div(cls("column grow"), div(cls("semibold clamp-3"), title(name), name),
              when(!variant.empty(), div(cls("muted text-sm truncate"), title(variant), variant)),
              div(cls("muted text-sm num"), item.quantityText + " × " + fmtMoney(price))),
          div(cls("num"), testId("sale-line-total"), fmtMoney(subtotal))));
    }
  }

  // Discount, shipping and fee get a row only above zero. The discount is held as a positive
  // amount, so the minus sign is added here. The total is shown as stored, not added up from these
  // rows, and a missing one shows as zero.
  Node totals = div(cls("column gap-2xs"));
  totals.append(detailRow("Subtotal", fmtMoney(order.subtotal)));
  if (order.discount > 0) totals.append(detailRow("Discount", "-" + fmtMoney(order.discount)));
  if (order.shippingCost > 0) totals.append(detailRow("Shipping", fmtMoney(order.shippingCost)));
  if (order.serviceFee > 0) {
    std::string fee = method == "mpesa" ? "M-Pesa fee" : method == "card" ? "Card fee" : "Fee";
    if (order.serviceFeeRate > 0) fee += " (" + ratePercentText(order.serviceFeeRate) + "%)";
    totals.append(detailRow(fee, fmtMoney(order.serviceFee)));
  }
  totals.append(div(cls("row between gap-md pos-total bold"), div("Total"),
                    div(cls("num"), fmtMoney(order.total.value_or(0)))));

  Node paymentRows = nothing();
  const std::string& ref = order.payment.mpesaReceipt;
  const std::string& paidAt = order.payment.paidAt;
  if (!ref.empty() || !paidAt.empty()) {
    Node rows = div(cls("column gap-2xs"));
    if (!ref.empty()) rows.append(detailTextRow("M-Pesa ref", ref));
    // A paid time that is empty or does not parse adds no row.
    if (auto at = money::parseIsoTimestamp(paidAt))
      rows.append(detailRow("Paid", orders::saleWhenText(*at, now)));
    paymentRows = detailSection("Payment", std::move(rows));
  }

  const json& address = objectOf(o, "shipping_address");
  const json& customer = objectOf(o, "customer");
  const std::string name = orders::saleCustomerName(o);
  // The phone is taken from the shipping address first and the email from the customer first; each
  // falls back to the other object when empty.
  std::string phone = displayTextOf(address, "phone");
  if (phone.empty()) phone = displayTextOf(customer, "phone");
  std::string email = displayTextOf(customer, "email");
  if (email.empty()) email = displayTextOf(address, "email");
  Node customerRows =
      div(cls("column gap-2xs"),
          detailTextRow("Name", name.empty() ? std::string("Walk-in customer") : name),
          when(!phone.empty(), detailTextRow("Phone", phone)),
          when(!email.empty(), detailTextRow("Email", email)));

  const std::string notes = displayTextOf(o, "notes");
  const std::string clientUuid = displayTextOf(o, "client_uuid");
  Node link = nothing();
  // The link is built from client_uuid alone. Without one, the text tells a sale that has yet to
  // sync from one that has no link.
  if (!clientUuid.empty()) {
    const std::string url = sync::receiptRedirectUrl(clientUuid);
    // Share and Copy link both run copyLink, so either one changes the second button's label. The
    // closures capture the url by value because they run after this render has returned.
    link = div(cls("row wrap gap-sm"),
               button(cls("btn btn-secondary"), iconNode("share-outline"), "Share",
                      onClick([this, url] { copyScope_.spawn(copyLink(url)); })),
               button(cls("btn btn-secondary"), iconNode("copy-outline"),
                      copied_ ? "Link copied" : "Copy link",
                      onClick([this, url] { copyScope_.spawn(copyLink(url)); })),
               button(cls("btn btn-ghost"), iconNode("open-outline"), "Open",
                      onClick([this, url] { copyScope_.spawn(openLink(url)); })));
  } else {
    link = p(cls("muted text-sm"), offline ? "Receipt link becomes available once this sale syncs."
                                           : "No receipt link available for this sale.");
  }

  // A sale may have no readable time. The inner test of at is needed besides the outer one, since
  // the argument is evaluated before when can drop it.
  auto at = orders::saleTime(o);
  return div(
      cls("sheet sheet-right pos-sale-detail column gap-md"), role("dialog"),
      attr("aria-modal", "true"), ariaLabel(orderNumber.empty() ? "Sale" : orderNumber),
      div(cls("row between align-center"),
          div(cls("column grow"),
              h2(cls("dialog-title"), orderNumber.empty() ? "Sale" : orderNumber),
              when(at.has_value(), span(cls("muted"), at ? orders::saleWhenText(*at, now) : ""))),
          std::move(closeButton)),
      std::move(pills), detailSection("Items", std::move(items)),
      detailSection("Totals", std::move(totals)), std::move(paymentRows),
      detailSection("Customer", std::move(customerRows)),
      when(!notes.empty(), detailSection("Notes", p(notes))), std::move(link));
}

ui::Task<void> SaleDetail::openLink(std::string url) {
  co_await ui::App::current().effects().openExternal(std::move(url));
}

// A failed copy returns before copied_ changes, so the label claims only a copy that happened. The
// url is a by-value parameter so that the coroutine owns it while it waits.
ui::Task<void> SaleDetail::copyLink(std::string url) {
  const bool ok = co_await ui::App::current().effects().copyText(url);
  if (!ok) co_return;
  copied_ = true;
  co_await ui::delay(2000);
  copied_ = false;
}

} // namespace vx::pos
