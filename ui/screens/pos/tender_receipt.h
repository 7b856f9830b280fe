#pragma once

// The receipt of a sale completed at the till: the order it is printed from, the silent print to
// the configured receipt printer, and the print dialog as the fallback.

#include "ui/runtime/html.h"
#include "ui/runtime/task.h"
#include "ui/screens/pos/tender_entry.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::pos {

// What the sheet knows of a completed sale, for a receipt when the local orders row is missing.
struct ReceiptSource {
  ReceiptSource() {}
  SaleResult sale;
  const TenderRequest* request = nullptr;
  std::string method; // "cash", "mpesa", "card"; "" reads as cash
  std::string mpesaReceipt;
};

// The order a receipt is printed from: the local `orders` row of the sale (each item's
// `variant_title` falling back to its `variant_name`) when there is one, else built from the sheet.
nlohmann::json receiptOrderFor(const ReceiptSource& source,
                               const std::optional<nlohmann::json>& row);

// The receipt as an HTML document for the print dialog: the default receipt template (else the
// built-in receipt), sized to the paper, with the labelled merchant copy as a second page when
// the configuration asks for one.
std::string receiptDialogDocument(const nlohmann::json& order, const nlohmann::json& seller,
                                  int paperWidth, bool merchantCopy);

struct ReceiptPrintOutcome {
  bool silent = false; // went to the receipt printer
  std::string notice;  // what the cashier is told ("Could not reach printer (…). …")
};

// Prints the receipt: silently when the host can and the printer is ready (a failure falls back
// to the dialog with a notice, except at a kiosk), else through the print dialog.
ui::Task<ReceiptPrintOutcome> printTenderReceipt(nlohmann::json order, nlohmann::json seller,
                                                 bool cash, bool kiosk);

} // namespace vx::pos
