/*
 * Follows a receipt or test page from the printer configuration to the bytes a printer receives,
 * and follows failures and discovered devices back. The fixture installs a fake host in a screen
 * harness; its tests run a facade task to its end and look at the jobs a loopback printer
 * collected, often comparing them with bytes taken straight from the encoder. Failure cases use a
 * closed port, an unsupported transport or a bad address and read the error text. Tests outside
 * the fixture call plain functions, or check the host questions before and after a host is
 * installed.
 */
#include "ui/printing/printer_dispatch.h"
#include "ui/printing/printer_facade.h"
#include "ui/printing/printer_test_support.h"
#include "ui/printing/receipt/receipt_encoder.h"
#include "ui/printing/receipt/receipt_test_support.h"
#include "ui/printing/receipt/test_page.h"

#include <gtest/gtest.h>

namespace vx::printer {
namespace {

using nlohmann::json;
using testing::Bytes;
using testing::contains;
using testing::FakeHost;
using testing::LoopbackPrinter;
using testing::runToEnd;
using vx::testing::ScreenHarness;

// The first two bytes are ESC and p; the product title test further down hides this same sequence
// in a name.
const Bytes kDrawerKick = {27, 112, 0, 25, 255};

// Two units at 210 give the 420 in both subtotal and total, so the order adds up. Number and time
// are fixed, so encoding it twice gives the same bytes. The title is a parameter so that a test
// can put control bytes into it.
printing::ReceiptOrder cashSale(std::string title = "Maize flour 2kg") {
  printing::ReceiptOrder order;
  order.orderNumber = "OFF-7K2Q9D";
  order.createdAt = "2025-12-15T11:03:09Z";
  order.paymentMethod = "cash";
  order.items.push_back({std::move(title), "", "", 2, 210});
  order.subtotal = 420;
  order.total = 420;
  return order;
}

printing::ReceiptStore shop() {
  printing::ReceiptStore store;
  store.storeName = "Mama Mboga Stores";
  store.phone = "0712 345 678";
  return store;
}

// Sets only the address and the enabled flag. The tests count on the defaults for the rest:
// network transport, 80 mm paper and the drawer opening on cash.
PrinterConfig networkPrinter(int port) {
  PrinterConfig c;
  c.enabled = true;
  c.host = "127.0.0.1";
  c.port = port;
  return c;
}

class PrinterFacadeTest : public ::testing::Test {
protected:
  PrinterFacadeTest() { host.install(h); }

  // Encodes the receipt without going through the facade. It takes the time from the harness
  // clock, so a comparison with a printed job holds only if the facade printed with that same
  // time.
  Bytes expectedReceipt(const printing::ReceiptOrder& order, int paperWidth, bool drawer,
                        bool merchantCopy = false) {
    printing::ReceiptOptions options;
    options.paperWidth = paperWidth;
    options.openDrawer = drawer;
    options.merchantCopy = merchantCopy;
    return printing::encodeReceipt(order, shop(), options, h.clock().wallNow());
  }

  // Declared before the host, so the harness is built first and destroyed last, and the host
  // installed in it goes away earlier.
  ScreenHarness h;
  FakeHost host;
};

// One configuration carries the targets of all three transports, which shows that the transport
// alone picks the command and that each command gets only its own target beside the bytes.
TEST(HostPrintCall, EachTransportCallsItsCommandInTheWireForm) {
  // Includes 0 and 255, the two ends of the byte range, so a signed or text conversion would show
  // in the JSON numbers.
  const Bytes bytes = {27, 64, 0, 255, 10};
  PrinterConfig c;
  c.host = "127.0.0.5";
  c.port = 9101;
  c.printerName = "XP-80C";
  c.comPort = "/dev/rfcomm0";

  auto lan = hostPrintCall(c, bytes);
  EXPECT_EQ(lan.command, "print_escpos");
  EXPECT_EQ(lan.args, json::parse(R"({"host":"127.0.0.5","port":9101,"bytes":[27,64,0,255,10]})"));

  c.transport = "usb";
  auto usb = hostPrintCall(c, bytes);
  EXPECT_EQ(usb.command, "print_escpos_spooler");
  EXPECT_EQ(usb.args, json::parse(R"({"printerName":"XP-80C","bytes":[27,64,0,255,10]})"));

  // No baud rate is set here, and the key is still expected, with null as its value, instead of
  // being left out.
  c.transport = "bluetooth";
  auto serial = hostPrintCall(c, bytes);
  EXPECT_EQ(serial.command, "print_escpos_serial");
  EXPECT_EQ(serial.args,
            json::parse(R"({"portName":"/dev/rfcomm0","baud":null,"bytes":[27,64,0,255,10]})"));

  // An unknown transport falls back to the network command.
  c.transport = "something-else";
  EXPECT_EQ(hostPrintCall(c, bytes).command, "print_escpos");
}

TEST_F(PrinterFacadeTest, ACashSaleWithTheDrawerOnArrivesWithTheKickOnTheConfiguredPaper) {
  LoopbackPrinter printer;
  PrinterConfig c = networkPrinter(printer.port());
  c.paperWidth = 58;
  PrintResult result = runToEnd(h, sendReceipt(cashSale(), shop(), c));
  ASSERT_TRUE(result.ok()) << result.error();
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], expectedReceipt(cashSale(), 58, true));
  EXPECT_TRUE(contains(jobs[0], kDrawerKick));
}

// Configuration and override disagree in both jobs: first on by default and overridden to off,
// then configured off and overridden to on. The jobs are kept in order of arrival, so only the
// second may hold the kick.
TEST_F(PrinterFacadeTest, TheDrawerOverrideWinsOverTheConfigurationOnlyWhenSet) {
  LoopbackPrinter printer(2);
  PrinterConfig c = networkPrinter(printer.port());
  ReceiptOverrides noDrawer;
  noDrawer.openDrawerOverride = false;
  ASSERT_TRUE(runToEnd(h, sendReceipt(cashSale(), shop(), c, noDrawer)).ok());
  c.openDrawerOnCash = false;
  ReceiptOverrides drawer;
  drawer.openDrawerOverride = true;
  ASSERT_TRUE(runToEnd(h, sendReceipt(cashSale(), shop(), c, drawer)).ok());
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_FALSE(contains(jobs[0], kDrawerKick));
  EXPECT_TRUE(contains(jobs[1], kDrawerKick));
}

TEST_F(PrinterFacadeTest, AProductTitledWithTheDrawerCommandKicksNoDrawer) {
  LoopbackPrinter printer;
  PrinterConfig c = networkPrinter(printer.port());
  // With the configured kick off, an ESC p in the stream could only have come from the title.
  c.openDrawerOnCash = false;
  // ESC p 0 25 255 (a drawer kick) and ESC p 1 50 50 inside the product's name.
  static constexpr char kRaw[] = "Soap \x1bp\x00\x19\xff bar \x1b\x70\x01\x32\x32";
  // The length is given because the text holds a zero byte, where a plain C string would end;
  // minus one drops the terminating zero.
  const std::string title(kRaw, sizeof kRaw - 1);
  PrintResult result = runToEnd(h, sendReceipt(cashSale(title), shop(), c));
  ASSERT_TRUE(result.ok()) << result.error();
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(contains(jobs[0], {27, 112})) << "no ESC p anywhere in the stream";
  // The stream is also read back as commands, so the result does not rest on the byte search
  // alone.
  auto read = printing::escpos_test::readReceipt(jobs[0]);
  EXPECT_FALSE(read.stray) << printing::escpos_test::describe(jobs[0]);
  EXPECT_EQ(std::count(read.commands.begin(), read.commands.end(), "drawer"), 0);
}

// Both jobs come from one call. The second must equal a receipt encoded with the merchant mark and
// without the drawer, so the drawer opens once per sale.
TEST_F(PrinterFacadeTest, ASaleReceiptPrintsTheMerchantCopyAfterTheCustomersWithoutAKick) {
  LoopbackPrinter printer(2);
  PrinterConfig c = networkPrinter(printer.port());
  c.printMerchantCopy = true;
  SaleReceipt sale;
  sale.order = cashSale();
  sale.store = shop();
  sale.cash = true;
  ASSERT_TRUE(runToEnd(h, printSaleReceipt(sale, c)).ok());
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0], expectedReceipt(cashSale(), 80, true));
  EXPECT_EQ(jobs[1], expectedReceipt(cashSale(), 80, false, true));
  EXPECT_FALSE(contains(jobs[1], kDrawerKick));
}

TEST_F(PrinterFacadeTest, ASaleReceiptOpensTheDrawerForCashOnlyAndPrintsNoCopyUnlessAsked) {
  LoopbackPrinter printer(2);
  PrinterConfig c = networkPrinter(printer.port());
  SaleReceipt card;
  card.order = cashSale();
  card.order.paymentMethod = "card";
  card.store = shop();
  card.cash = false;
  ASSERT_TRUE(runToEnd(h, printSaleReceipt(card, c)).ok());
  // Only the cash flag changes; the order still says "card". The second sale is therefore held
  // back by the configuration alone.
  SaleReceipt cash = card;
  cash.cash = true;
  c.openDrawerOnCash = false;
  ASSERT_TRUE(runToEnd(h, printSaleReceipt(cash, c)).ok());
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u) << "one job per sale: no merchant copy";
  EXPECT_FALSE(contains(jobs[0], kDrawerKick)) << "a card sale never opens the drawer";
  EXPECT_FALSE(contains(jobs[1], kDrawerKick)) << "the drawer is off in the configuration";
}

TEST_F(PrinterFacadeTest, NoMerchantCopyIsTriedWhenTheCustomerReceiptFailed) {
  const int port = testing::closedLoopbackPort();
  PrinterConfig c = networkPrinter(port);
  c.printMerchantCopy = true;
  SaleReceipt sale;
  sale.order = cashSale();
  sale.cash = true;
  PrintResult result = runToEnd(h, printSaleReceipt(sale, c));
  EXPECT_FALSE(result.ok());
  // A closed port collects no jobs, so the host's calls are counted instead: one call means that
  // the second copy was not attempted.
  EXPECT_EQ(host.calls().size(), 1u);
}

// Goes through the four combinations by changing one flag at a time: neither, auto-print alone,
// both, printing alone.
TEST(AutoPrint, OnlyWithPrintingOnAndAutoPrintSet) {
  PrinterConfig c;
  EXPECT_FALSE(printsOnSale(c));
  c.autoPrintOnSale = true;
  EXPECT_FALSE(printsOnSale(c)) << "printing is off";
  c.enabled = true;
  EXPECT_TRUE(printsOnSale(c));
  c.autoPrintOnSale = false;
  EXPECT_FALSE(printsOnSale(c));
}

TEST_F(PrinterFacadeTest, TheTestPageArrivesByteForByte) {
  LoopbackPrinter printer;
  PrinterConfig c = networkPrinter(printer.port());
  c.enabled = false; // the dispatcher sends what it is given; the screen decides about "enabled"
  ASSERT_TRUE(runToEnd(h, printerTestPage(c)).ok());
  auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], printing::testPageBytes(h.clock().wallNow()));
  EXPECT_FALSE(contains(jobs[0], kDrawerKick));
}

// Covers three different failures: a refused connection, a transport the system lacks and an
// address that cannot be read. The spooler text is the answer on systems other than Windows, so
// this test expects to run on one of those.
TEST_F(PrinterFacadeTest, HostFailuresComeBackAsTheHostsMessage) {
  const int port = testing::closedLoopbackPort();
  PrintResult refused = runToEnd(h, printerTestPage(networkPrinter(port)));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().starts_with(
      "could not reach printer at 127.0.0.1:" + std::to_string(port) + " - "))
      << refused.error();

  PrinterConfig usb;
  usb.transport = "usb";
  usb.printerName = "XP-80C";
  PrintResult spooler = runToEnd(h, printerTestPage(usb));
  EXPECT_EQ(spooler.error(), "USB spooler printing is only supported on Windows");

  // A host name is refused as an address, so the error differs from that of an unreachable
  // printer.
  PrinterConfig named = networkPrinter(9100);
  named.host = "printer.local";
  EXPECT_TRUE(runToEnd(h, printerTestPage(named)).error().starts_with("invalid printer address: "));
}

// The host's serial kind arrives as the text "bluetooth", and lists the host left empty stay
// empty. The two calls also show that the network scan is on by default and can be turned off by
// the argument.
TEST_F(PrinterFacadeTest, DiscoveryAsksTheHostAndReadsItsAnswer) {
  printing::DiscoveredPrinters found;
  found.lan = {{"127.0.0.20", 9100}};
  found.serial = {{"/dev/rfcomm0", printing::SerialKind::Bluetooth}};
  host.setFound(found);
  DiscoveryResult result = runToEnd(h, discoverPrinters());
  ASSERT_TRUE(result.printers) << result.error;
  EXPECT_EQ(result.printers->lan, (std::vector<LanPrinter>{{"127.0.0.20", 9100}}));
  EXPECT_EQ(result.printers->serial, (std::vector<SerialPrinter>{{"/dev/rfcomm0", "bluetooth"}}));
  EXPECT_TRUE(result.printers->system.empty());
  EXPECT_TRUE(result.printers->bt.empty());
  (void)runToEnd(h, discoverPrinters(false));
  EXPECT_EQ(host.scanLanSeen(), (std::vector<bool>{true, false}));
  EXPECT_EQ(host.calls().back().args, json::parse(R"({"scanLan":false})"));
}

// Uses its own harness, because the fixture would install the host before the first questions
// could be asked.
TEST(HostDetection, SilentPrintingNeedsTheHostsCommands) {
  ScreenHarness h;
  EXPECT_FALSE(isDesktopHost());
  EXPECT_FALSE(silentPrintHost());
  DiscoveryResult result = runToEnd(h, discoverPrinters());
  EXPECT_FALSE(result.printers);
  EXPECT_FALSE(result.error.empty());
  FakeHost host;
  host.install(h);
  EXPECT_TRUE(isDesktopHost());
  EXPECT_TRUE(silentPrintHost());
  EXPECT_FALSE(isWebPrinterHost());
  EXPECT_FALSE(isAndroidPrinterHost());
}

// An entry without its identifying field (host, name or port) or of the wrong JSON type is
// dropped, and its readable neighbours are kept.
TEST(DiscoveredPrintersFromJson, LeavesOutEntriesItCannotRead) {
  auto found = discoveredPrintersFromJson(json::parse(R"({
    "lan": [{"host": "127.0.0.3", "port": 9100}, {"port": 9100}, "127.0.0.4"],
    "system": [{"name": "POS-80", "port": "USB001", "driver": "Generic"}, {"driver": "x"}],
    "serial": [{"port": "/dev/rfcomm0", "kind": "bluetooth"}, {"kind": "usb"}]
  })"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->lan, (std::vector<LanPrinter>{{"127.0.0.3", 9100}}));
  EXPECT_EQ(found->system, (std::vector<SystemPrinter>{{"POS-80", "USB001", "Generic"}}));
  EXPECT_EQ(found->serial, (std::vector<SerialPrinter>{{"/dev/rfcomm0", "bluetooth"}}));
  // An answer that is not an object gives no result, while an empty object gives empty lists, so a
  // caller can tell an unreadable answer from one without printers.
  EXPECT_FALSE(discoveredPrintersFromJson(json::array()));
  EXPECT_TRUE(discoveredPrintersFromJson(json::object())->lan.empty());
}

} // namespace
} // namespace vx::printer
