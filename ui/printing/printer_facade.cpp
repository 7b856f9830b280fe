/*
 * Prints receipts and test pages and searches for printers on behalf of the interface. A sale
 * becomes overrides, which are combined with the configuration into encoder options; the encoded
 * bytes then go to sendBytes. Host failures come back as values, in a PrintResult or a
 * DiscoveryResult. The sending functions do not look at whether printing is enabled, so callers
 * check printerReady or printsOnSale first.
 */
#include "ui/printing/printer_facade.h"

#include "ui/printing/printer_dispatch.h"
#include "ui/printing/receipt/receipt_encoder.h"
#include "ui/printing/receipt/test_page.h"
#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"
#include "ui/runtime/log.h"
#include "ui/runtime/record_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace vx::printer {

namespace {

// Prefers the running loop's clock, so printed times follow that loop's idea of now; the system
// clock serves calls made outside a loop.
money::EpochMillis wallNow() {
  if (ui::Loop* loop = ui::Loop::current()) return loop->clock().wallNow();
  return ui::systemClock().wallNow();
}

// A plain substring search that respects case: the words must be lower case and the caller must
// lower the text. Short words also match inside longer ones, as "80" does in "xp-80c".
template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

printing::ReceiptOptions receiptOptions(const PrinterConfig& config,
                                        const ReceiptOverrides& overrides) {
  printing::ReceiptOptions options;
  options.paperWidth = config.paperWidth;
  // An override of false wins over openDrawerOnCash being true; only an unset override falls back
  // to the configuration.
  options.openDrawer = overrides.openDrawerOverride.value_or(config.openDrawerOnCash);
  options.fallbackQrUrl = overrides.fallbackQrUrl;
  options.merchantCopy = overrides.merchantCopy;
  return options;
}

// For a cash sale the customer receipt may open the drawer, and the explicit false on the merchant
// copy stops a second kick.
ReceiptOverrides saleOverrides(const SaleReceipt& sale, bool merchantCopy) {
  ReceiptOverrides overrides;
  // Only a cash sale leaves the drawer to the configuration.
  if (!sale.cash || merchantCopy) overrides.openDrawerOverride = false;
  overrides.fallbackQrUrl = sale.fallbackQrUrl;
  overrides.merchantCopy = merchantCopy;
  return overrides;
}

} // namespace

bool isDesktopHost() {
  return ui::use<ui::HostCommands>().available();
}

bool isWebPrinterHost() {
  return false;
}

// As isWebPrinterHost is constantly false, this comes down to whether host commands are available.
bool silentPrintHost() {
  return isDesktopHost() || isWebPrinterHost();
}

bool isAndroidPrinterHost() {
  return false;
}

ui::Task<PrintResult> sendReceipt(printing::ReceiptOrder order, printing::ReceiptStore store,
                                  PrinterConfig config, ReceiptOverrides overrides) {
  // The options are read from the configuration before it is moved into sendBytes.
  printing::ReceiptOptions options = receiptOptions(config, overrides);
  printing::EscposBytes bytes = printing::encodeReceipt(order, store, options, wallNow());
  co_return co_await sendBytes(std::move(config), std::move(bytes));
}

ui::Task<PrintResult> sendReceipt(printing::ReceiptOrder order, printing::ReceiptStore store,
                                  PrinterConfig config) {
  ReceiptOverrides none;
  return sendReceipt(std::move(order), std::move(store), std::move(config), std::move(none));
}

// Not a coroutine itself: both records are converted during the call, so the JSON references are
// not kept across a suspension.
ui::Task<PrintResult> sendReceipt(const nlohmann::json& order, const nlohmann::json& seller,
                                  PrinterConfig config, ReceiptOverrides overrides) {
  return sendReceipt(printing::receiptOrderFromJson(order), printing::receiptStoreFromJson(seller),
                     std::move(config), std::move(overrides));
}

ui::Task<PrintResult> printSaleReceipt(SaleReceipt sale, PrinterConfig config) {
  ReceiptOverrides customer = saleOverrides(sale, false);
  // The order, store and configuration are passed as copies because the merchant copy needs them
  // again.
  PrintResult first = co_await sendReceipt(sale.order, sale.store, config, std::move(customer));
  if (!first || !config.printMerchantCopy) co_return first;
  ReceiptOverrides copy = saleOverrides(sale, true);
  PrintResult second = co_await sendReceipt(sale.order, sale.store, config, std::move(copy));
  if (!second) logWarn("Merchant copy print failed: {}", second.error());
  co_return first;
}

bool printsOnSale(const PrinterConfig& config) {
  return config.enabled && config.autoPrintOnSale;
}

ui::Task<PrintResult> printerTestPage(PrinterConfig config) {
  // The time is taken when this function is called, not when the returned task is awaited.
  return sendBytes(std::move(config), printing::testPageBytes(wallNow()));
}

ui::Task<DiscoveryResult> discoverPrinters(bool scanLan) {
  nlohmann::json args = nlohmann::json::object();
  args["scanLan"] = scanLan;
  ui::HostAnswer answer;
  try {
    answer = co_await ui::use<ui::HostCommands>().invoke("discover_printers", std::move(args));
  } catch (const std::exception& e) {
    answer.error = e.what();
  }
  DiscoveryResult result;
  if (!answer.ok) {
    result.error = answer.error.empty() ? "the printer search did not answer" : answer.error;
    co_return result;
  }
  // A successful answer can still be unreadable; that also leaves the printers unset with an
  // error, so callers need only test the printers.
  result.printers = discoveredPrintersFromJson(answer.value);
  if (!result.printers) result.error = "the printer search gave an answer that cannot be read";
  co_return result;
}

bool likelyReceiptPrinter(const SystemPrinter& printer) {
  static constexpr std::array<std::string_view, 5> kNotReceipt = {"pdf", "xps", "onenote", "fax",
                                                                  "journal"};
  static constexpr std::array<std::string_view, 15> kReceipt = {
      "pos",      "receipt",    "thermal", "58",      "80",     "xprinter", "rongta", "epson tm",
      "star tsp", "citizen ct", "hop-",    "goojprt", "zjiang", "gprinter", "bixolon"};
  // Joining with a space lets a two-part word match across the fields: name "Epson" with driver
  // "TM-T20" contains "epson tm".
  const std::string text = lowered(printer.name + " " + printer.driver);
  const std::string port = lowered(printer.port);
  // Exclusions go first because a name can match both lists, as "POS-80 PDF" does.
  if (containsAny(text, kNotReceipt)) return false;
  if (containsAny(text, kReceipt)) return true;
  // The size check in front keeps this index in range, and the cast is needed because isdigit is
  // undefined for negative char values.
  return port.size() > 3 && port.starts_with("usb") &&
         std::isdigit(static_cast<unsigned char>(port[3]));
}

} // namespace vx::printer
