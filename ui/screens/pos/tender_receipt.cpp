/*
 * Turns a completed sale into a printed receipt. receiptOrderFor picks the order data, from the
 * local row or else from the sheet's cart, and printTenderReceipt sends it straight to the
 * configured printer or, when that isn't possible or fails, renders it as HTML for the print
 * dialog. Both print paths start from the same order JSON, so a field added to it is available to
 * either.
 */
#include "ui/screens/pos/tender_receipt.h"

#include "ui/core/sync/offline_writers.h"
#include "ui/core/sync/sync_time.h"
#include "ui/printing/documents/documents.h"
#include "ui/printing/printer_facade.h"
#include "ui/printing/printer_store.h"
#include "ui/runtime/log.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"

#include <algorithm>
#include <fmt/format.h>
#include <sstream>

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// row is a copy, so the caller's JSON stays as it was. Items that aren't objects are skipped
// because they can't take a string key.
json orderFromRow(json row) {
  if (auto items = row.find("items"); items != row.end() && items->is_array()) {
    for (json& item : *items) {
      if (!item.is_object()) continue;
      if (displayTextOf(item, "variant_title").empty())
        item["variant_title"] = displayTextOf(item, "variant_name");
    }
  }
  return row;
}

// Rebuilds the order from the cart when there is no row. s.request is read without a test and must
// be set.
json orderFromSheet(const ReceiptSource& s) {
  const Cart& cart = s.request->cart;
  const CartTotals totals = cart.totals();
  json order = json::object();
  order["_id"] = s.sale.orderId;
  order["order_number"] = s.sale.orderNumber;
  std::string currency = displayTextOf(s.request->seller, "currency");
  order["currency"] = currency.empty() ? std::string("KES") : currency;
  order["subtotal"] = totals.subtotal;
  order["discount"] = totals.discount;
  // Whatever the total holds above the discounted subtotal is the fee: 1015 against 1050 less 50
  // gives 15. The floor keeps a total of 0, the SaleResult default, from giving a negative fee.
  order["service_fee"] =
      std::max(0.0, money::roundShillings(s.sale.total - (totals.subtotal - totals.discount)));
  order["total"] = s.sale.total;
  json items = json::array();
  for (const CartLine& line : cart.lines) {
    json item = json::object();
    item["title"] = line.title;
    item["variant_title"] = line.variant_name.value_or("");
    item["quantity"] = line.quantity;
    item["price"] = line.price;
    items.push_back(std::move(item));
  }
  order["items"] = std::move(items);
  json address = json::object();
  if (cart.customer) {
    order["customer"] = json{{"first_name", cart.customer->name}};
    address["full_name"] = cart.customer->name;
  } else {
    address["full_name"] = "Walk-in customer";
  }
  order["shipping_address"] = std::move(address);
  order["payment"] = json{{"status", "paid"}, {"method", s.method.empty() ? "cash" : s.method}};
  if (!s.sale.clientUuid.empty()) order["client_uuid"] = s.sale.clientUuid;
  order["etims_sync_status"] = "pending";
  // An M-Pesa receipt code takes the place of the cart's note; the two are not joined.
  order["notes"] = s.mpesaReceipt.empty() ? cart.note : "M-Pesa " + s.mpesaReceipt;
  order["created_at"] = sync::nowIso();
  return order;
}

// Compares whole class words in any order, so receipt-wide doesn't count as receipt.
bool isReceiptSheet(const Node& node) {
  const std::string* klass = node.attr("class");
  if (!klass) return false;
  std::istringstream words(*klass);
  bool sheet = false, receipt = false;
  for (std::string w; words >> w;) {
    sheet = sheet || w == "sheet";
    receipt = receipt || w == "receipt";
  }
  return sheet && receipt;
}

// Searches depth first and returns the first match in document order. The pointer leads into
// node's own tree and holds only while that tree stays put.
Node* findReceiptSheet(Node& node) {
  if (node.kind() == Node::Kind::Element && isReceiptSheet(node)) return &node;
  for (Node& child : node.children())
    if (Node* found = findReceiptSheet(child)) return found;
  return nullptr;
}

Node merchantBanner() {
  return div(style("text-align:center;font-weight:bold;font-size:12px;letter-spacing:1px;"
                   "border:2px solid #000;padding:6px 4px;margin-bottom:8px"),
             "MERCHANT COPY \u2014 keep for records");
}

Node receiptSheet(const json& order, const json& seller) {
  auto& templates = documents::usePrintTemplatesStore();
  // With several default receipt templates, the first in the list wins.
  for (const json& t : templates.state().templates) {
    if (displayTextOf(t, "type") == "receipt" && t.value("is_default", false) == true)
      return documents::renderTemplate(documents::TemplateKind::receipt, order, seller,
                                       t.value("settings", json()));
  }
  return documents::renderOrder(documents::TemplateKind::receipt, order, seller);
}

} // namespace

json receiptOrderFor(const ReceiptSource& source, const std::optional<json>& row) {
  if (row && row->is_object()) return orderFromRow(*row);
  return orderFromSheet(source);
}

std::string receiptDialogDocument(const json& order, const json& seller, int paperWidth,
                                  bool merchantCopy) {
  const int mm = paperWidth > 0 ? paperWidth : 80;
  // Doubled braces are fmt's escape for literal CSS braces; the one argument fills both widths.
  const std::string css = fmt::format(
      "@page {{ size: {0}mm auto; margin: 0; }} @media print {{ html, body, .sheet.receipt {{ "
      "width: {0}mm; margin: 0; padding: 0; background: #fff; }} }}",
      mm);
  std::vector<Node> pages;
  pages.push_back(fragment(el("style", text(css)), receiptSheet(order, seller)));
  if (merchantCopy) {
    // Rendered a second time, since this one is changed and then moved into pages. sheet points
    // into copy, so the edits come before the move.
    Node copy = receiptSheet(order, seller);
    if (Node* sheet = findReceiptSheet(copy)) {
      sheet->append(style("page-break-before:always;break-before:page"));
      sheet->children().insert(sheet->children().begin(), merchantBanner());
      pages.push_back(std::move(copy));
    } else {
      pages.push_back(fragment(merchantBanner(), std::move(copy)));
    }
  }
  return documents::wrapDocument(pages, "Receipt " + displayTextOf(order, "order_number"));
}

// order and seller come by value because the coroutine still reads them after it has been
// suspended.
ui::Task<ReceiptPrintOutcome> printTenderReceipt(json order, json seller, bool cash, bool kiosk) {
  ReceiptPrintOutcome outcome;
  auto& store = printer::usePrinterStore();
  // Hydrated before the configuration is read. config is then a copy, so the silent print and the
  // fallback use the same settings even if the store changes in between.
  store.hydrate();
  const printer::PrinterConfig config = store.config();
  if (printer::silentPrintHost() && printer::printerReady(config)) {
    printer::SaleReceipt sale;
    sale.order = printing::receiptOrderFromJson(order);
    sale.store = printing::receiptStoreFromJson(seller);
    sale.cash = cash;
    if (std::string client = displayTextOf(order, "client_uuid"); !client.empty())
      sale.fallbackQrUrl = sync::receiptRedirectUrl(client);
    printer::PrintResult sent = co_await printer::printSaleReceipt(std::move(sale), config);
    if (sent) {
      outcome.silent = true;
      co_return outcome;
    }
    logWarn("LAN printer failed, falling back to dialog: {}", sent.error());
    if (!kiosk)
      outcome.notice = "Could not reach printer (" + printer::printerTarget(config) +
                       "). Opened print dialog instead.";
  }
  std::string doc =
      receiptDialogDocument(order, seller, config.paperWidth, config.printMerchantCopy);
  const bool printed = co_await documents::printHTML(
      std::move(doc), documents::paperFor(documents::TemplateKind::receipt, config.paperWidth));
  // A failed dialog print goes to the log; outcome doesn't tell the caller of it.
  if (!printed) logWarn("Receipt print failed");
  co_return outcome;
}

} // namespace vx::pos
