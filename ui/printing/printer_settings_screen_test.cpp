/*
 * Drives the printer settings screen by clicks, typing and switches, and checks the visible texts,
 * the printer store and the JSON in local storage. The fixture provides a database in a temporary
 * directory, a fake host and a signed-in user before the page is opened. A test that needs certain
 * devices sets them on the fake host before it scans, and one that needs a certain configuration
 * sets it before opening the page. Work that waits for the host is finished by settling the
 * harness; two tests put a gate in the host's place to hold the answer back and look at the busy
 * state.
 */
#include "ui/app/routes.h"
#include "ui/core/session/auth_store.h"
#include "ui/core/storage/local_storage.h"
#include "ui/printing/printer_store.h"
#include "ui/printing/printer_test_support.h"
#include "ui/printing/receipt/test_page.h"

#include <gtest/gtest.h>

namespace vx::printer {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::LoopbackPrinter;
using testing::TempDir;
using vx::testing::ScreenHarness;

// Mixes three kinds of serial port, of which only the Bluetooth one should be offered. The
// addresses stand in an order that an ascending numeric sort would change, so the listing test
// also shows that none takes place.
printing::DiscoveredPrinters twoNetworkPrintersAndABluetoothPort() {
  printing::DiscoveredPrinters found;
  found.serial = {{"/dev/rfcomm0", printing::SerialKind::Bluetooth},
                  {"/dev/ttyUSB0", printing::SerialKind::Usb},
                  {"/dev/ttyS0", printing::SerialKind::Other}};
  found.lan = {{"127.0.0.10", 9100}, {"127.0.0.9", 9100}};
  return found;
}

class PrinterScreenTest : public ::testing::Test {
protected:
  PrinterScreenTest() {
    // The database has to be in the context before the store is hydrated or changed, since the
    // configuration is kept there.
    h.context().put(std::make_shared<storage::Database>(dir.path()));
    host.install(h);
    signIn(true);
  }

  // isReady is set in both cases, so false stands for a known signed-out user and not for a
  // session still being loaded.
  void signIn(bool signedIn) {
    session::useAuthStore().set([signedIn](session::AuthState& s) {
      s.isReady = true;
      s.isAuthenticated = signedIn;
    });
  }

  // The route is registered as "(app)/settings/printer"; the group in brackets is not part of the
  // path opened here.
  void open() { h.open("/settings/printer"); }
  const PrinterConfig& config() { return usePrinterStore().config(); }
  // Reads the database directly and not through the printer store, so it shows what was really
  // written. A missing key becomes JSON null instead of a parse error.
  json stored() {
    storage::LocalStorage local(h.context().get<storage::Database>());
    return json::parse(local.getItem(kPrinterConfigKey).value_or("null"));
  }
  // Hydrates first, so the change is made on the loaded configuration before the screen opens.
  void setConfig(const std::function<void(PrinterConfig&)>& change) {
    usePrinterStore().hydrate();
    usePrinterStore().update(change);
  }

  // Collects every li on the page, so it relies on the candidate list being the only list drawn.
  std::vector<std::string> candidateTitles() {
    std::vector<std::string> titles;
    auto rows = h.bySelector("li");
    for (std::size_t i = 0; i < rows.count(); ++i)
      titles.push_back(rows.nth(i).text());
    return titles;
  }

  // The click only starts the scan; settling lets it finish, so the results can be checked right
  // after this returns.
  void detect() {
    h.button("Detect printers").click();
    h.settle();
  }

  // Declared first and so destroyed last, after the harness whose database lives in this
  // directory.
  TempDir dir;
  ScreenHarness h{app::defineRoutes};
  FakeHost host;
};

TEST_F(PrinterScreenTest, IsForSignedInUsersOnly) {
  // The fixture has already signed in, so this undoes it before the route is opened.
  signIn(false);
  open();
  EXPECT_EQ(h.currentPath(), "/login");
}

TEST_F(PrinterScreenTest, ShowsItsCardsOnTheDesktopWithoutTheBrowserNotice) {
  open();
  EXPECT_EQ(h.currentPath(), "/settings/printer");
  EXPECT_TRUE(h.byRole("heading", "Receipt printer").exists());
  EXPECT_TRUE(h.sees("Works with any ESC/POS printer (Xprinter, Rongta, HOP, Epson TM series)."));
  EXPECT_FALSE(h.sees("Silent printing requires Chrome or Edge"));
  EXPECT_TRUE(h.byRole("heading", "Find my printer").exists());
  EXPECT_FALSE(h.button("Detect printers").disabled());
  EXPECT_TRUE(h.sees("No printer selected yet."));
  EXPECT_FALSE(h.byRole("switch", "Silent printing").disabled());
  // Nothing is stored yet, so this is the default width.
  EXPECT_EQ(h.byRole("radio", "80 mm").attr("aria-checked"), "true");
  EXPECT_TRUE(h.sees("48 characters per line - standard"));
  EXPECT_FALSE(h.byLabel("Printer IP address").exists()) << "manual setup starts collapsed";
  EXPECT_FALSE(h.sees("No receipt printers found.")) << "nothing was searched yet";
}

TEST_F(PrinterScreenTest, WithoutTheHostsCommandsNothingCanBeSentSilently) {
  // The fixture has installed the fake host, so its dispatcher is taken away again to stand for a
  // host without printer commands.
  h.context().get<ui::HostCommands>().setDispatcher(nullptr);
  open();
  EXPECT_TRUE(h.sees("Silent printing requires Chrome or Edge on the web, or the Vendrix desktop "
                     "till / Android app. On unsupported browsers receipts print via the browser "
                     "dialog instead."));
  EXPECT_TRUE(h.button("Detect printers").disabled());
  EXPECT_TRUE(h.byRole("switch", "Silent printing").disabled());
  EXPECT_TRUE(h.button("Print test page").disabled());
}

TEST_F(PrinterScreenTest, DetectionListsNetworkPrintersBeforeTheBluetoothPort) {
  host.setFound(twoNetworkPrintersAndABluetoothPort());
  open();
  detect();
  // A single true means that one click made one request and that it included the network.
  EXPECT_EQ(host.scanLanSeen(), std::vector<bool>{true});
  EXPECT_EQ(candidateTitles(),
            (std::vector<std::string>{"127.0.0.10 Network - Network printer - port 9100",
                                      "127.0.0.9 Network - Network printer - port 9100",
                                      "/dev/rfcomm0 Bluetooth - Paired Bluetooth device"}))
      << "USB and other serial ports are not offered";
  EXPECT_FALSE(h.sees("Show ")) << "nothing is hidden";
  EXPECT_FALSE(h.sees("No receipt printers found."));
}

// The queue for PDF files comes first in the host's answer but last on the screen, and only after
// the button is pressed. The receipt queue has no driver text, and its row reads "installed
// printer" in that place.
TEST_F(PrinterScreenTest, APdfQueueWaitsBehindShowMoreAndAReceiptQueueIsShown) {
  printing::DiscoveredPrinters found;
  found.system = {{"Microsoft Print to PDF", "PORTPROMPT:", "Microsoft Print To PDF"},
                  {"POS-80", "USB001", ""}};
  host.setFound(found);
  open();
  detect();
  EXPECT_EQ(candidateTitles(), std::vector<std::string>{"POS-80 USB - USB001 - installed printer"});
  h.button("Show 1 more device").click();
  EXPECT_EQ(candidateTitles(),
            (std::vector<std::string>{"POS-80 USB - USB001 - installed printer",
                                      "Microsoft Print to PDF USB - PORTPROMPT: - Microsoft Print "
                                      "To PDF"}));
  EXPECT_FALSE(h.sees("Show 1 more device"));
}

// The first scan finds nothing, the second only queues that are hidden. Both give the same text,
// but the second also offers the button; revealing the two queues makes the text go away.
TEST_F(PrinterScreenTest, OnlyHiddenQueuesOrNothingAtAllSaysNoPrinterWasFound) {
  open();
  detect();
  EXPECT_TRUE(h.sees("No receipt printers found. Check the printer is powered on and on the same "
                     "network / plugged in / paired, or enter the details manually below."));
  printing::DiscoveredPrinters found;
  found.system = {{"PDF writer", "", ""}, {"Fax", "", ""}};
  host.setFound(found);
  detect();
  EXPECT_TRUE(h.sees("No receipt printers found."));
  EXPECT_TRUE(h.button("Show 2 more devices").exists());
  h.button("Show 2 more devices").click();
  EXPECT_FALSE(h.sees("No receipt printers found."));
}

TEST_F(PrinterScreenTest, ScanningShowsItsStateAndAFailureItsMessage) {
  testing::Gate gate;
  // The answer's ok flag is left alone, and together with the error text it counts as a failure.
  ui::HostAnswer failure;
  failure.error = "the scan broke";
  h.context().get<ui::HostCommands>().setDispatcher(gate.dispatcher(failure));
  open();
  h.button("Detect printers").click();
  // The gate is still closed here, so the scan is waiting. After it opens and the harness settles,
  // this label is gone.
  EXPECT_TRUE(h.button("Scanning...").disabled());
  gate.open();
  h.settle();
  EXPECT_TRUE(h.sees("Scan failed: the scan broke"));
  EXPECT_TRUE(h.button("Detect printers").exists());
}

TEST_F(PrinterScreenTest, PickingAPrinterPointsTheConfigurationAtItAndMarksIt) {
  host.setFound(twoNetworkPrintersAndABluetoothPort());
  // Starts from a port other than 9100, so the 9100 checked below proves that a pick replaces the
  // port along with the host.
  setConfig([](PrinterConfig& c) { c.port = 9300; });
  open();
  detect();
  h.byText("127.0.0.9", true).click();
  EXPECT_TRUE(config().enabled);
  EXPECT_EQ(config().transport, "lan");
  EXPECT_EQ(config().host, "127.0.0.9");
  EXPECT_EQ(config().port, 9100);
  EXPECT_EQ(stored()["host"], "127.0.0.9");
  EXPECT_TRUE(h.sees("Network - 127.0.0.9"));
  // Exactly one row may be marked; the next check tells which one it is.
  EXPECT_EQ(h.bySelector("button", "aria-current", "true").count(), 1u);
  EXPECT_TRUE(h.bySelector("button", "aria-current", "true").text().starts_with("127.0.0.9"));

  // A second pick from the same scan moves both the transport and the mark, with no new scan in
  // between.
  h.byText("/dev/rfcomm0", true).click();
  EXPECT_EQ(config().transport, "bluetooth");
  EXPECT_EQ(config().comPort, "/dev/rfcomm0") << "stored exactly as listed";
  EXPECT_TRUE(h.sees("Bluetooth - /dev/rfcomm0"));
  EXPECT_TRUE(h.bySelector("button", "aria-current", "true").text().starts_with("/dev/rfcomm0"));
}

TEST_F(PrinterScreenTest, ManualSetupStoresWhatEachFieldMeans) {
  open();
  h.button("Manual setup").click();
  EXPECT_EQ(h.byRole("radio", "Network").attr("aria-checked"), "true");
  h.byLabel("Printer IP address").type(" 127.0.0.9 ");
  EXPECT_EQ(config().host, "127.0.0.9");
  EXPECT_EQ(h.byLabel("Printer IP address").attr("placeholder"), "192.168.1.87");
  EXPECT_TRUE(h.sees("On the printer's self-test page or your router's DHCP list."));

  // "91a00" keeps its digits, while "0" and the empty text fall back to 9100. "9101" is there to
  // show that the field does not simply give the default each time.
  const std::pair<const char*, int> ports[] = {
      {"91a00", 9100}, {"9101", 9101}, {"0", 9100}, {"", 9100}};
  for (const auto& [text, port] : ports) {
    h.byLabel("Port").fill(text);
    EXPECT_EQ(config().port, port) << '"' << text << '"';
    EXPECT_EQ(stored()["port"], port) << '"' << text << '"';
  }

  h.byRole("radio", "Bluetooth").click();
  EXPECT_EQ(config().transport, "bluetooth");
  EXPECT_FALSE(h.byLabel("Printer IP address").exists());
  // This is Linux: no COM ports and no Windows Settings in the texts.
  EXPECT_FALSE(h.sees("Windows"));
  EXPECT_TRUE(h.sees("Pair the printer in the system's Bluetooth settings first"));
  // The upper-casing follows the form of the name and not the platform, so it applies on Linux
  // too.
  h.byLabel("Serial port").type(" com5 ");
  EXPECT_EQ(config().comPort, "COM5");
  h.byLabel("Serial port").fill(" /dev/rfcomm0 ");
  EXPECT_EQ(config().comPort, "/dev/rfcomm0");
  EXPECT_EQ(stored()["comPort"], "/dev/rfcomm0");
  EXPECT_TRUE(h.sees("Bluetooth - /dev/rfcomm0"));

  h.byRole("radio", "USB").click();
  h.byLabel("Printer name").fill("XP-80C");
  EXPECT_TRUE(h.sees("Printing to a USB printer by its name works on Windows only."));
  EXPECT_EQ(config().printerName, "XP-80C");
  EXPECT_EQ(config().host, "127.0.0.9") << "each transport keeps its own field";

  // The second click closes the section, and its fields leave the page.
  h.button("Manual setup").click();
  EXPECT_FALSE(h.byLabel("Printer name").exists());
}

// Before silent printing is on, auto-print and merchant copy are blocked, but the drawer switch is
// not. Each change is made without a save button, and the JSON read afterwards must hold them all.
TEST_F(PrinterScreenTest, ReceiptOptionsNeedSilentPrintingOnAndAreWrittenAtOnce) {
  open();
  EXPECT_TRUE(h.byRole("switch", "Auto-print receipt after every sale").disabled());
  EXPECT_TRUE(h.byRole("switch", "Print a merchant copy").disabled());
  EXPECT_FALSE(h.byRole("switch", "Open cash drawer on cash sales").disabled());

  h.byRole("switch", "Silent printing").check(true);
  EXPECT_TRUE(config().enabled);
  h.byRole("switch", "Auto-print receipt after every sale").check(true);
  h.byRole("switch", "Print a merchant copy").check(true);
  h.byRole("switch", "Open cash drawer on cash sales").check(false);
  h.byRole("radio", "58 mm").click();

  json saved = stored();
  EXPECT_EQ(saved["enabled"], true);
  EXPECT_EQ(saved["autoPrintOnSale"], true);
  EXPECT_EQ(saved["printMerchantCopy"], true);
  EXPECT_EQ(saved["openDrawerOnCash"], false);
  EXPECT_EQ(saved["paperWidth"], 58);
  EXPECT_EQ(h.byRole("radio", "58 mm").attr("aria-checked"), "true");
  EXPECT_EQ(h.byRole("radio", "80 mm").attr("aria-checked"), "false");

  // Turning the main switch off blocks the merchant copy switch again but must not reset its
  // value.
  h.byRole("switch", "Silent printing").check(false);
  EXPECT_TRUE(h.byRole("switch", "Print a merchant copy").disabled());
  EXPECT_TRUE(config().printMerchantCopy) << "switched off, the choice is kept";
}

TEST_F(PrinterScreenTest, TheTestPageWantsAPrinterFirst) {
  open();
  h.button("Print test page").click();
  EXPECT_TRUE(h.sees("Could not print: Select or enter a printer first."));
  // The missing printer is noticed in the screen itself, so no command reaches the host.
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(PrinterScreenTest, TheTestPageArrivesExactlyEvenWithSilentPrintingOff) {
  LoopbackPrinter printer;
  // Sets a target but leaves the enabled flag alone, which is the state this test is about.
  setConfig([&](PrinterConfig& c) {
    c.host = "127.0.0.1";
    c.port = printer.port();
  });
  open();
  // Guards the premise: with silent printing on, the rest would pass without proving anything.
  ASSERT_FALSE(config().enabled);
  h.button("Print test page").click();
  h.settle();
  EXPECT_TRUE(h.sees("Test page sent. Check the printer."));
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // The page depends on the time, so the expected bytes take it from the same harness clock.
  EXPECT_EQ(jobs[0], printing::testPageBytes(h.clock().wallNow()));
}

// A failed test leaves its message on the page. A scan does not change the chosen printer and
// keeps the message, while a pick does change it and clears the message.
TEST_F(PrinterScreenTest, AnUnreachablePrinterSaysWhyAndANewPickClearsIt) {
  const int port = testing::closedLoopbackPort();
  setConfig([&](PrinterConfig& c) {
    c.host = "127.0.0.1";
    c.port = port;
  });
  host.setFound(twoNetworkPrintersAndABluetoothPort());
  open();
  h.button("Print test page").click();
  h.settle();
  EXPECT_TRUE(h.sees(
      "Could not print: could not reach printer at 127.0.0.1:" + std::to_string(port) + " - "))
      << h.visibleText();
  detect();
  EXPECT_TRUE(h.sees("Could not print:")) << "a scan alone keeps the result";
  h.byText("127.0.0.10", true).click();
  EXPECT_FALSE(h.sees("Could not print:"));
}

TEST_F(PrinterScreenTest, TheTestButtonReadsSendingWhileTheHostWorks) {
  testing::Gate gate;
  ui::HostAnswer sent;
  sent.ok = true;
  h.context().get<ui::HostCommands>().setDispatcher(gate.dispatcher(sent));
  // Without a host address the test would end at the check for a printer and never reach the gate.
  setConfig([](PrinterConfig& c) { c.host = "127.0.0.1"; });
  open();
  h.button("Print test page").click();
  // Checked before the gate opens, while the answer is still held back.
  EXPECT_TRUE(h.button("Sending...").disabled());
  gate.open();
  h.settle();
  EXPECT_TRUE(h.sees("Test page sent. Check the printer."));
  EXPECT_FALSE(h.button("Print test page").disabled());
}

} // namespace
} // namespace vx::printer
