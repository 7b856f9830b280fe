// The payment sheet's success view: what was paid, the receipt (printed by itself once per sale
// when the printer is set to print on sale), the receipt link, and completing the sale.
#include "ui/core/storage/sync_storage.h"
#include "ui/core/sync/sync_tables.h"
#include "ui/core/sync/synced_table.h"
#include "ui/printing/printer_facade.h"
#include "ui/printing/printer_store.h"
#include "ui/runtime/app.h"
#include "ui/screens/pos/cart_money.h"
#include "ui/screens/pos/catalogue.h"
#include "ui/screens/pos/tender_receipt.h"
#include "ui/screens/pos/tender_sheet.h"

namespace vx::pos {

using namespace html;
using nlohmann::json;

namespace {

// Takes over once a sale is paid or recorded: showSuccess stops the payment polling and stores the
// sale, and the print, link and render code all read that stored state. A print runs on the app's
// scope and reports back through a weak reference to printed, which updates the button and the
// notice. At a kiosk a countdown also runs, and it and the closing button both end in complete,
// which hands the sale to close. The order's row in the local table feeds both the receipt and the
// number shown; an empty id or a missing row gives nullopt.
std::optional<json> localOrderRow(const std::string& orderId) {
  if (orderId.empty()) return std::nullopt;
  sync::RowPtr row = sync::getTableStore("orders").getSnapshot()->rows.find(orderId);
  if (!row) return std::nullopt;
  return *row;
}

} // namespace

// The sale and its method must be stored before the automatic print below, because printReceipt
// returns early without success_ and reads successMethod_.
void TenderSheet::showSuccess(SaleResult sale, std::string method) {
  pollScope_.cancel();
  prompt_ = Prompt::Idle;
  cardShown_ = false;
  error_.clear();
  successMethod_ = method;
  success_ = std::move(sale);
  storage::storage().set(kLastMethodKey, method);
  const std::string saleId = success_->orderId;
  printer::usePrinterStore().hydrate();
  // The setting is tested first, so a sale's id enters printedSales_ only when automatic printing
  // is on. A repeated call for the same order then finds the id and does not print again.
  if (printer::printsOnSale(printer::usePrinterStore().config()) &&
      printedSales_.insert(saleId).second)
    printReceipt();
  if (kiosk()) {
    // Cancelled before spawning so that two countdowns never run side by side and close the sheet
    // early.
    kioskScope_.cancel();
    kioskScope_.spawn(kioskCountdown());
  }
}

// An unchanged status returns before the countdown is touched. A print going from Idle to Printing
// to Printed restarts the wait twice.
void TenderSheet::setPrint(Print status) {
  if (print_ == status) return;
  print_ = status;
  // The kiosk's 8 s start again: a receipt coming out is a reason to wait for the customer.
  if (kiosk() && success_) {
    kioskScope_.cancel();
    kioskScope_.spawn(kioskCountdown());
  }
}

namespace {

// On the app's scope, not the sheet's: "New sale" pressed while the receipt is on its way must
// not cut the print (or its fallback to the dialog) short.
ui::Task<void> runPrint(json order, json seller, bool cash, bool kiosk,
                        ui::WeakRef<TenderSheet> sheet,
                        void (TenderSheet::*done)(const ReceiptPrintOutcome&)) {
  ReceiptPrintOutcome outcome =
      co_await printTenderReceipt(std::move(order), std::move(seller), cash, kiosk);
  // The sheet may be gone by the time the print ends; the outcome is then dropped.
  if (auto* shown = sheet.get()) (shown->*done)(outcome);
}

} // namespace

// A print that was not silent goes back to Idle, so the button offers printing again beside the
// notice.
void TenderSheet::printed(const ReceiptPrintOutcome& outcome) {
  printNotice_ = outcome.notice;
  setPrint(outcome.silent ? Print::Printed : Print::Idle);
}

void TenderSheet::printReceipt() {
  // A press while a print is under way is ignored, which keeps one receipt from being sent twice
  // at once.
  if (!success_ || print_ == Print::Printing) return;
  ReceiptSource source;
  source.sale = *success_;
  source.request = &request_;
  source.method = successMethod_;
  source.mpesaReceipt = mpesaReceipt_;
  json order = receiptOrderFor(source, localOrderRow(success_->orderId));
  setPrint(Print::Printing);
  printNotice_.clear();
  // The order and seller are passed by value, so the print does not depend on the sheet's fields
  // staying alive.
  ui::App::current().spawn(runPrint(std::move(order), request_.seller, successMethod_ == "cash",
                                    kiosk(), weakRef(this), &TenderSheet::printed));
}

ui::Task<void> TenderSheet::copyReceiptLink(std::string url) {
  auto& effects = ui::App::current().effects();
  // If copying fails the link is opened instead, and the button keeps its "Copy receipt link"
  // text.
  if (!co_await effects.copyText(url)) {
    co_await effects.openExternal(std::move(url));
    co_return;
  }
  copied_ = true;
  co_await ui::delay(kCopiedMs);
  copied_ = false;
}

ui::Task<void> TenderSheet::kioskCountdown() {
  co_await ui::delay(kKioskDoneMs);
  complete();
}

// Stops the countdown first, so a press of the button is not followed by a second close from the
// timer.
void TenderSheet::complete() {
  if (!success_) return;
  kioskScope_.cancel();
  close(*success_);
}

Node TenderSheet::renderSuccess() {
  // Must be called only while success_ is set; it is read here without a check.
  const SaleResult& sale = *success_;
  (void)sync::useSyncedTable("orders"); // the backend's number replaces "OFF-" once synced
  std::string number = sale.orderNumber;
  // The number from the sale result remains when there is no row or the row's number is empty.
  if (auto row = localOrderRow(sale.orderId)) {
    if (std::string local = displayTextOf(*row, "order_number"); !local.empty()) number = local;
  }
  std::string line;
  // The M-Pesa receipt is tested first, so a sale paid that way reads as paid even if the till has
  // since gone offline.
  if (!mpesaReceipt_.empty())
    line = "Paid via M-Pesa - KRA eTIMS receipt is generated automatically.";
  else if (!online())
    line = "Saved on this device - it will sync and get its KRA eTIMS receipt when you're back "
           "online.";
  else
    line = "Syncing now - KRA eTIMS receipt is generated automatically.";
  const char* printText = print_ == Print::Printing  ? "Printing\u2026"
                          : print_ == Print::Printed ? "Printed"
                                                     : "Print receipt";
  const std::string link = sale.receiptUrl;
  Node actions = div(cls("column gap-sm pos-tender-success-actions"));
  actions.append(button(cls("btn btn-secondary btn-block"), iconNode("print-outline"),
                        disabled(print_ == Print::Printing), printText,
                        onClick([this] { printReceipt(); })));
  if (!link.empty() && !kiosk()) {
    // The link is captured by value because the click comes after this function has returned.
    actions.append(button(cls("btn btn-secondary btn-block"), iconNode("link-outline"),
                          copied_ ? "Link copied" : "Copy receipt link",
                          onClick([this, link] { copyScope_.spawn(copyReceiptLink(link)); })));
  }
  actions.append(button(cls("btn btn-primary btn-lg btn-block"), kiosk() ? "Done" : "New sale",
                        onClick([this] { complete(); })));
  // The change block needs cash and an amount above zero: 1,300 given for 1,234 shows Ksh 66,
  // while the exact amount shows no block.
  return div(cls("column gap-md center pos-tender-success"), testId("tender-success"),
             span(cls("pos-tender-check"), iconNode("checkmark-circle", "icon-xl")),
             p(cls("pos-tender-total num"), fmtMoney(sale.total)),
             p(cls("semibold"), "Sale " + number),
             when(successMethod_ == "cash" && change_ > 0,
                  div(cls("pos-tender-change column center"), div(cls("label"), "CHANGE"),
                      div(cls("num"), fmtMoney(change_)))),
             when(!mpesaReceipt_.empty(), p(cls("num"), "M-Pesa " + mpesaReceipt_)),
             p(cls("muted text-sm"), line),
             when(!printNotice_.empty(), p(cls("pos-tender-warning"), role("alert"), printNotice_)),
             std::move(actions),
             when(kiosk(), p(cls("muted text-sm"), "Next customer in a few seconds\u2026")));
}

} // namespace vx::pos
