/*
 * Draws the receipt printer's settings page and carries out its scan, pick and test print. The
 * configuration is read from the printer store at each render and changed through one helper,
 * while scan results, the open manual section and the test outcome live in the screen object. Scan
 * and test print are coroutines that set a busy flag before they wait for the host and clear it
 * afterwards; the flag disables their button and turns away a second start. The store has to be
 * hydrated first, and until then only a spinner is drawn.
 */
#include "ui/printing/printer_settings_screen.h"

#include "ui/printing/printer_facade.h"
#include "ui/printing/printer_fields.h"
#include "ui/printing/printer_store.h"
#include "ui/runtime/host_platform.h"

#include <functional>

namespace vx::printer {

using namespace html;

namespace {

// The change receives the current configuration and alters just the fields it is about, so the
// other settings keep their values.
void updateConfig(const std::function<void(PrinterConfig&)>& change) {
  usePrinterStore().update(change);
}

// Appends a plain s, so it suits only regular words: 1 gives "1 more device", 2 gives "2 more
// devices".
std::string plural(std::size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A labelled on/off switch: a checkbox with the switch role, drawn as a track.
Node toggle(const std::string& name, bool on, bool off, std::function<void(bool)> change) {
  // The label holds no text of its own, so the name reaches assistive technology through the aria
  // label on the input. The handler passes on the new state from the event; the caller must store
  // it, or the next render draws the old state again.
  return label(cls("printer-switch shrink-0"),
               input(type("checkbox"), role("switch"), ariaLabel(name), checked(on), disabled(off),
                     onChange([change = std::move(change)](const Event& e) { change(e.checked); })),
               span(cls("printer-switch-track"), attr("aria-hidden", "true")));
}

// The description is a node and not a string, so a caller can build it in steps, as the cash
// drawer row does.
Node settingRow(const std::string& title, Node description, Node control) {
  return div(cls("printer-setting row gap-lg between"),
             div(cls("column gap-2xs grow"), p(cls("semibold"), title), std::move(description)),
             std::move(control));
}

// One choice of a group of mutually exclusive options (paper width, connection type).
Node option(const std::string& name, const std::string& detail, bool chosen,
            std::function<void()> choose) {
  // Options do not know of each other. A group stays exclusive because its caller compares each
  // option with the same stored value. The aria label is the name alone, so the detail text is not
  // part of what the option is called.
  return button(
      cls(std::string("printer-option column align-start gap-2xs") + (chosen ? " is-chosen" : "")),
      role("radio"), attr("aria-checked", chosen ? "true" : "false"), ariaLabel(name),
      span(cls("semibold"), name), when(!detail.empty(), span(cls("hint"), detail)),
      onClick(std::move(choose)));
}

// The field id must equal the id given to the control, otherwise the label is not tied to the
// input.
Node field(const std::string& fieldId, const std::string& labelText, Node control,
           const std::string& hintText = "") {
  return div(cls("field"), label(forId(fieldId), cls("label"), labelText), std::move(control),
             when(!hintText.empty(), p(cls("hint"), hintText)));
}

// A transport that is neither USB nor Bluetooth gets the network icon, in line with the manual
// setup, which shows the network fields for it.
std::string transportIcon(const std::string& transport) {
  if (transport == kTransportUsb) return "hardware-chip-outline";
  if (transport == kTransportBluetooth) return "bluetooth-outline";
  return "wifi-outline";
}

} // namespace

void PrinterSettingsScreen::onShow() {
  usePrinterStore().hydrate();
}

Node PrinterSettingsScreen::render() {
  // Drawing the cards before the store is hydrated would show settings that have not been read
  // from storage yet.
  if (!usePrinterStore().isHydrated())
    return div(cls("printer-settings column center"), role("status"),
               ariaLabel("Loading printer settings"), span(cls("spinner")));
  // The notice and the find card answer different questions. A host that cannot print silently
  // gets the notice, and if it is not a web host it also keeps the find card, with the button
  // disabled. A web host has no find card.
  return div(
      cls("printer-settings column gap-xl"),
      header(cls("column gap-xs"), h1("Receipt printer"),
             p(cls("muted"),
               "Print 58 or 80 mm thermal receipts silently - over the shop network, USB, or "
               "Bluetooth. Works with any ESC/POS printer (Xprinter, Rongta, HOP, Epson TM "
               "series).")),
      when(!silentPrintHost(),
           p(cls("printer-notice"), role("note"),
             "Silent printing requires Chrome or Edge on the web, or the Vendrix desktop till / "
             "Android app. On unsupported browsers receipts print via the browser dialog "
             "instead.")),
      when(!isWebPrinterHost(), findCard()), silentPrintingCard(), manualSetupCard(),
      testPageArea());
}

// ---- Find my printer

Node PrinterSettingsScreen::findCard() {
  // The click only spawns the scan and returns, so the page can be drawn again with the spinner
  // while the host works. The error and the list do not appear together, because a failed scan
  // leaves scanned_ false.
  return section(
      cls("card printer-card column gap-md"), ariaLabel("Find my printer"),
      div(cls("row gap-lg between align-start"),
          div(cls("column gap-2xs grow"), h2("Find my printer"),
              p(cls("muted"), "Scans the network, USB printers, and paired Bluetooth devices. "
                              "Bluetooth printers must be paired " +
                                  ui::bluetoothSettingsPlace() + " first.")),
          button(cls("btn btn-primary shrink-0"), disabled(!silentPrintHost() || scanning_),
                 when(scanning_, span(cls("spinner spinner-sm spinner-white"))),
                 scanning_ ? "Scanning..." : "Detect printers",
                 onClick([this] { spawn(detect()); }))),
      when(!scanError_.empty(), p(cls("field-error"), role("alert"), scanError_)), candidateList());
}

// Draws nothing until a scan has answered, so the text about no printers being found cannot appear
// before a search, during one or after a failed one.
Node PrinterSettingsScreen::candidateList() {
  if (!scanned_) return nothing();
  const PrinterConfig& config = usePrinterStore().config();
  Node list = ul(cls("printer-candidates column"), ariaLabel("Detected printers"));
  std::size_t visible = 0;
  std::size_t hidden = 0;
  for (const auto& candidate : candidates_) {
    // Candidates at or above the limit are only counted. With one receipt queue and one PDF queue
    // above the limit, visible and hidden are both 1 and the button reads "Show 1 more device".
    // Once showHidden_ is set, hidden stays 0 and the button goes away.
    if (candidate.weight >= kHiddenCandidateWeight && !showHidden_) {
      ++hidden;
      continue;
    }
    ++visible;
    // Worked out from the stored configuration at each render, so the mark moves after a pick and
    // also follows manual edits.
    const bool current = isConfiguredPrinter(candidate, config);
    // The click handler holds its own copy of the candidate. A new scan clears candidates_, and a
    // reference into it would then dangle.
    list.append(
        li(button(cls(std::string("printer-candidate row gap-md") + (current ? " is-current" : "")),
                  Attr{"aria-current", "true", current},
                  iconNode(transportIcon(candidate.transport), "muted"),
                  div(cls("column grow"), span(cls("semibold truncate"), candidate.title), " ",
                      span(cls("hint truncate"),
                           transportLabel(candidate.transport) + " - " + candidate.subtitle)),
                  when(current, iconNode("checkmark-circle", "text-success icon-lg")),
                  onClick([this, candidate] { pick(candidate); }))));
  }
  // The list, the button and the empty text are decided separately. If everything found is hidden,
  // the empty text appears together with the button that reveals the rest.
  return div(cls("column gap-sm"), when(visible > 0, std::move(list)),
             when(hidden > 0, button(cls("btn btn-ghost btn-sm align-start printer-more"),
                                     "Show " + plural(hidden, "more device"),
                                     onClick([this] { showHidden_ = true; }))),
             when(visible == 0,
                  p(cls("muted"), "No receipt printers found. Check the printer is powered on "
                                  "and on the same network / plugged in / paired, or enter the "
                                  "details manually below.")));
}

// Resets the earlier scan, waits for the host, then stores either an error or the candidates. The
// flags set on the way decide what findCard and candidateList draw.
ui::Task<void> PrinterSettingsScreen::detect() {
  if (scanning_) co_return;
  scanning_ = true;
  // The old results go before the wait, so printers from an earlier scan cannot be picked while a
  // new one runs. Hidden candidates are folded away again as well.
  scanned_ = false;
  scanError_.clear();
  candidates_.clear();
  showHidden_ = false;
  DiscoveryResult result = co_await discoverPrinters(true);
  // Cleared before the result is looked at, so the button works again after a failure as well as
  // after a success.
  scanning_ = false;
  // A missing value means the scan failed. An answer with empty lists has a value, goes on below
  // and ends in the text about no printers being found.
  if (!result.printers) {
    scanError_ = "Scan failed: " + result.error;
    co_return;
  }
  candidates_ = printerCandidates(*result.printers);
  scanned_ = true;
}

// Leaves it to pickCandidate which fields a candidate sets; the update stores the result at once,
// with no separate save step.
void PrinterSettingsScreen::pick(const PrinterCandidate& candidate) {
  updateConfig([&](PrinterConfig& c) { pickCandidate(candidate, c); });
  // The last test result belongs to the printer chosen before, so it must not stay beside the new
  // one.
  testOutcome_.reset();
}

// ---- Silent printing and receipt options

Node PrinterSettingsScreen::silentPrintingCard() {
  const PrinterConfig& config = usePrinterStore().config();
  const std::string target = configuredTarget(config);
  const std::string subtitle = target.empty() ? std::string("No printer selected yet.")
                                              : transportLabel(config.transport) + " - " + target;
  const bool silent = silentPrintHost();
  const bool webHost = isWebPrinterHost();
  // Only 58 is compared. Another stored width shows as 80 mm, so one of the two options is marked
  // as chosen whatever the number is.
  const int width = config.paperWidth;

  // Built ahead of the card because the web host gets one more sentence.
  Node drawerText = p(cls("hint"), "Kicks the drawer via the printer's RJ11 port when a cash "
                                   "receipt prints.");
  if (webHost)
    drawerText.append(" Not supported in the browser — use the Vendrix desktop or Android app "
                      "for automatic drawer kick.");

  // The switches are blocked for different reasons: silent printing by a host that cannot do it,
  // auto-print and merchant copy while silent printing is off, and the drawer only on a web host.
  // The drawer choice can therefore be changed while silent printing is off.
  return section(
      cls("card printer-card column gap-lg"), ariaLabel("Silent printing"),
      settingRow("Silent printing", p(cls("hint"), subtitle),
                 toggle("Silent printing", config.enabled, !silent,
                        [](bool on) { updateConfig([on](PrinterConfig& c) { c.enabled = on; }); })),
      hr(cls("divider")),
      div(cls("column gap-sm"), p(cls("semibold"), "Paper width"),
          div(cls("printer-options row gap-sm"), role("radiogroup"), ariaLabel("Paper width"),
              option("58 mm", "32 characters per line", width == 58,
                     [] { updateConfig([](PrinterConfig& c) { c.paperWidth = 58; }); }),
              option("80 mm", "48 characters per line - standard", width != 58,
                     [] { updateConfig([](PrinterConfig& c) { c.paperWidth = 80; }); }))),
      hr(cls("divider")),
      settingRow("Auto-print receipt after every sale",
                 p(cls("hint"),
                   "Prints the receipt automatically as soon as a sale is completed. Silent print "
                   "goes straight to a bound thermal printer; on web without one, the browser "
                   "print dialog opens instead so the merchant just hits Print."),
                 toggle("Auto-print receipt after every sale", config.autoPrintOnSale,
                        !config.enabled,
                        [](bool on) {
                          // Writes this flag alone. Turning silent printing off disables the
                          // switch but leaves the stored choice, which shows again unchanged.
                          updateConfig([on](PrinterConfig& c) { c.autoPrintOnSale = on; });
                        })),
      settingRow("Print a merchant copy",
                 p(cls("hint"), "Prints a second copy right after the customer receipt, labelled "
                                "\"MERCHANT COPY - keep for records\". Useful for reconciliation "
                                "and paper cash-log filing."),
                 toggle("Print a merchant copy", config.printMerchantCopy, !config.enabled,
                        [](bool on) {
                          updateConfig([on](PrinterConfig& c) { c.printMerchantCopy = on; });
                        })),
      settingRow(
          "Open cash drawer on cash sales", std::move(drawerText),
          toggle("Open cash drawer on cash sales", config.openDrawerOnCash, webHost, [](bool on) {
            updateConfig([on](PrinterConfig& c) { c.openDrawerOnCash = on; });
          })));
}

// ---- Manual setup

Node PrinterSettingsScreen::manualSetupCard() {
  // The heading button is drawn in both states and flips manualOpen_. The fields are added only
  // when it is open, so a collapsed card holds no inputs.
  Node card = section(cls("card printer-card column gap-lg"), ariaLabel("Manual setup"),
                      button(cls("printer-disclosure row gap-sm between"),
                             attr("aria-expanded", manualOpen_ ? "true" : "false"),
                             span(cls("text-lg semibold"), "Manual setup"),
                             iconNode(manualOpen_ ? "chevron-down" : "chevron-forward", "muted"),
                             onClick([this] { manualOpen_ = !manualOpen_; })));
  if (!manualOpen_) return card;

  const PrinterConfig& config = usePrinterStore().config();
  // The inner handlers copy the pointer and not the reference to config. It points to one of the
  // transport constants, so it is still valid when the click comes after this render.
  auto transportOption = [&](const char* transport) {
    return option(transportLabel(transport), "", config.transport == transport, [transport] {
      // Host, queue name and serial port are left alone, so switching back to a transport finds
      // its earlier target again.
      updateConfig([transport](PrinterConfig& c) { c.transport = transport; });
    });
  };
  card.append(div(cls("column gap-sm"), p(cls("semibold"), "Connection type"),
                  div(cls("printer-options row gap-sm"), role("radiogroup"),
                      ariaLabel("Connection type"), transportOption(kTransportLan),
                      transportOption(kTransportUsb), transportOption(kTransportBluetooth))));

  // Only the fields of the current transport are drawn. The last branch takes the network and also
  // values that are not recognised.
  if (config.transport == kTransportUsb) {
    // Printing through the system's queue by the printer's name is Windows's way; elsewhere
    // the host answers that it cannot, and the hint says so before anyone tries.
    const bool windows = ui::hostPlatform() == ui::HostPlatform::Windows;
    card.append(field("printer-queue", windows ? "Windows printer name" : "Printer name",
                      input(id("printer-queue"), cls("input"), placeholder("XP-80C"),
                            value(config.printerName), onInput([](const Event& e) {
                              // Stored as typed, without the trimming that host and serial port
                              // get. The inner lambda borrows the event, so the update has to run
                              // it before the handler returns.
                              updateConfig([&](PrinterConfig& c) { c.printerName = e.value; });
                            })),
                      windows ? "Exactly as shown in Windows Settings, Printers and scanners. Use "
                                "Detect printers above to pick from a list."
                              : "Printing to a USB printer by its name works on Windows only. On "
                                "this computer, connect the printer by network (LAN) or "
                                "Bluetooth."));
  } else if (config.transport == kTransportBluetooth) {
    // The platform changes only the label, the placeholder and the hint; what gets stored follows
    // the same rule on each system.
    const bool windows = ui::hostPlatform() == ui::HostPlatform::Windows;
    card.append(field(
        "printer-com-port", windows ? "COM port" : "Serial port",
        input(id("printer-com-port"), cls("input"), placeholder(windows ? "COM5" : "/dev/rfcomm0"),
              value(config.comPort), onInput([](const Event& e) {
                // " com5 " is stored as "COM5", while "/dev/rfcomm0" keeps its case.
                updateConfig([&](PrinterConfig& c) { c.comPort = comPortFromField(e.value); });
              })),
        windows ? "Pair the printer in Windows Bluetooth settings first - it "
                  "appears as an outgoing COM port."
                : "Pair the printer " + ui::bluetoothSettingsPlace() +
                      " first - it appears as a serial port such as "
                      "/dev/rfcomm0."));
  } else {
    card.append(div(
        cls("printer-address row gap-md align-start"),
        div(cls("grow"), field("printer-host", "Printer IP address",
                               input(id("printer-host"), cls("input"), placeholder("192.168.1.87"),
                                     value(config.host), onInput([](const Event& e) {
                                       updateConfig([&](PrinterConfig& c) {
                                         c.host = hostFromField(e.value);
                                       });
                                     })),
                               "On the printer's self-test page or your router's DHCP list.")),
        div(cls("printer-port"),
            field("printer-port", "Port",
                  input(id("printer-port"), cls("input"), inputMode("numeric"), placeholder("9100"),
                        value(std::to_string(config.port)), onInput([](const Event& e) {
                          // Runs on each input event, so half-typed text is stored too. An emptied
                          // field or "0" stores 9100, which keeps the stored port between 1 and
                          // 65535 throughout.
                          updateConfig([&](PrinterConfig& c) { c.port = portFromField(e.value); });
                        }))))));
  }
  return card;
}

// ---- Test page

Node PrinterSettingsScreen::testPageArea() {
  // The button does not depend on the enabled setting or on a chosen printer. A missing printer is
  // reported after the click, where the text can say what to do.
  Node area = div(cls("printer-test row gap-md wrap"),
                  button(cls("btn btn-secondary"), disabled(!silentPrintHost() || sendingTest_),
                         when(sendingTest_, span(cls("spinner spinner-sm"))),
                         iconNode("print-outline"), sendingTest_ ? "Sending..." : "Print test page",
                         onClick([this] { spawn(printTestPage()); })));
  // The outcome stays through renders and scans until a new test starts or a printer is picked.
  if (testOutcome_)
    area.append(p(cls(testOutcome_->ok ? "text-success medium" : "text-error medium"),
                  role("status"), testOutcome_->message));
  return area;
}

// Checks that there is a target, sends the page and turns the result into the message drawn by
// testPageArea. A click during a running test is dropped by the first check.
ui::Task<void> PrinterSettingsScreen::printTestPage() {
  if (sendingTest_) co_return;
  // The test works before silent printing is switched on: only the target has to be there.
  PrinterConfig config = usePrinterStore().config();
  // Set on the local copy alone, so the stored switch stays as the user left it.
  config.enabled = true;
  // Ends before the host is called and before the busy flag is set, so there is nothing to undo
  // here.
  if (!printerReady(config)) {
    testOutcome_.emplace(false, "Could not print: Select or enter a printer first.");
    co_return;
  }
  sendingTest_ = true;
  // Removes the earlier message before the wait, so it cannot be taken for the result of the test
  // now running.
  testOutcome_.reset();
  PrintResult result = co_await printerTestPage(std::move(config));
  sendingTest_ = false;
  // On failure the error text from the result follows the prefix, so the user reads the host's own
  // reason.
  if (result)
    testOutcome_.emplace(true, "Test page sent. Check the printer.");
  else
    testOutcome_.emplace(false, "Could not print: " + result.error());
}

} // namespace vx::printer
