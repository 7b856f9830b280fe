#pragma once

// Receipt printing as the point of sale and the settings screen use it.
//
//   auto& store = usePrinterStore();
//   store.hydrate();
//   if (silentPrintHost() && printerReady(store.config())) {
//     ReceiptOverrides overrides;            // named first: see ReceiptOverrides
//     overrides.fallbackQrUrl = link;
//     PrintResult r = co_await sendReceipt(order, seller, store.config(), overrides);
//     if (!r) show("Could not print: " + r.error());
//   }

#include "ui/printing/discovered_printers.h"
#include "ui/printing/print_result.h"
#include "ui/printing/printer_config.h"
#include "ui/printing/receipt/receipt_records.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::printer {

// --- where the interface runs

// The interface reaches the host's commands (the desktop window and --serve alike: both run in
// the host's process).
bool isDesktopHost();
// The page itself can reach USB devices or serial ports. The web view has no such access, so
// this build never prints through the browser.
bool isWebPrinterHost();
// Receipts can go to a printer without a print dialog.
bool silentPrintHost();
// Printing through a phone's Bluetooth stack belongs to the mobile builds.
bool isAndroidPrinterHost();

// --- sending

// Inside a coroutine body, name it before passing it: g++ 12 miscompiles aggregate temporaries
// with string members there.
struct ReceiptOverrides {
  // Set: kick the drawer or not, whatever the configuration says; unset: the configuration's
  // openDrawerOnCash decides.
  std::optional<bool> openDrawerOverride;
  std::string fallbackQrUrl; // QR content when the sale has no eTIMS link
  bool merchantCopy = false; // the labelled second copy (never kicks the drawer)
};

// Encodes the sale for the configuration's paper and sends it. The failure is the host's
// message (for "Could not print: " + message).
ui::Task<PrintResult> sendReceipt(printing::ReceiptOrder order, printing::ReceiptStore store,
                                  PrinterConfig config, ReceiptOverrides overrides);
ui::Task<PrintResult> sendReceipt(printing::ReceiptOrder order, printing::ReceiptStore store,
                                  PrinterConfig config);
// The same from the backend's records (an order and the seller, snake_case keys).
ui::Task<PrintResult> sendReceipt(const nlohmann::json& order, const nlohmann::json& seller,
                                  PrinterConfig config, ReceiptOverrides overrides);

// The till's silent print of a completed sale: the customer receipt (the drawer opens for a cash
// sale when the configuration says so, never otherwise), then, with printMerchantCopy, the
// merchant copy. A failed copy is only logged ("Merchant copy print failed"); the result is the
// customer receipt's, and no copy is attempted when that failed.
// Named before passing, like ReceiptOverrides.
struct SaleReceipt {
  printing::ReceiptOrder order;
  printing::ReceiptStore store;
  bool cash = false;
  std::string fallbackQrUrl;
};
ui::Task<PrintResult> printSaleReceipt(SaleReceipt sale, PrinterConfig config);

// Whether a completed sale prints by itself (printing on and auto-print set).
bool printsOnSale(const PrinterConfig& config);

// The test page ("Vendrix POS test", the date and time, a cut) to the configured printer.
ui::Task<PrintResult> printerTestPage(PrinterConfig config);

// --- finding printers

struct DiscoveryResult {
  std::optional<DiscoveredPrinters> printers; // set on success
  std::string error;                          // why not, otherwise
};

// What the host can reach: network printers (scanned unless scanLan is false), serial ports and
// spooler queues.
ui::Task<DiscoveryResult> discoverPrinters(bool scanLan = true);

// Whether a spooler queue looks like a receipt printer rather than a PDF writer, a fax or an
// office printer.
bool likelyReceiptPrinter(const SystemPrinter& printer);

} // namespace vx::printer
