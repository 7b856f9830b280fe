/*
 * Checks how the printer configuration is stored and read back, when it is ready, how printers are
 * named, recognised and listed, and how typed fields are parsed. The store tests share a fixture
 * with its own temporary database: they drive a PrinterStore through hydrate, update and reset,
 * and look at the stored text separately through LocalStorage. The other tests need no database
 * and mostly run tables of inputs against expected results.
 */
#include "ui/core/storage/local_storage.h"
#include "ui/printing/printer_candidates.h"
#include "ui/printing/printer_facade.h"
#include "ui/printing/printer_fields.h"
#include "ui/printing/printer_store.h"
#include "ui/printing/printer_test_support.h"

#include <gtest/gtest.h>

namespace vx::printer {
namespace {

using nlohmann::json;
using testing::TempDir;

class PrinterStoreTest : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse: the database needs the directory's
  // path, and the local storage needs the database.
  TempDir dir;
  storage::Database db{dir.path()};
  storage::LocalStorage local{db};

  // A missing key reads as JSON null, so a comparison fails with a readable message where parsing
  // an empty text would throw.
  json stored() { return json::parse(local.getItem(kPrinterConfigKey).value_or("null")); }
};

// The record lacks autoPrintOnSale, printMerchantCopy and the name and address fields of the other
// transports, and carries one key the configuration does not know. The missing ones must come out
// as defaults and the extra one must be ignored.
TEST_F(PrinterStoreTest, AnOlderRecordGainsTheFieldsAddedSinceWithTheirDefaults) {
  local.setItem(kPrinterConfigKey,
                R"({"enabled":true,"transport":"lan","host":"127.0.0.9","port":9101,)"
                R"("paperWidth":58,"openDrawerOnCash":false,"unknownLater":1})");
  PrinterStore store(db);
  store.hydrate();
  ASSERT_TRUE(store.isHydrated());
  // The transport is not set here because the stored "lan" is also the default.
  PrinterConfig expected;
  expected.enabled = true;
  expected.host = "127.0.0.9";
  expected.port = 9101;
  expected.paperWidth = 58;
  expected.openDrawerOnCash = false;
  EXPECT_EQ(store.config(), expected);
  EXPECT_FALSE(store.config().printMerchantCopy);
  EXPECT_FALSE(store.config().autoPrintOnSale);
}

TEST_F(PrinterStoreTest, TextThatIsNoObjectLeavesTheDefaultsAndStillHydrates) {
  // The texts are a bare word that is no JSON, an array, a string, a number and an object cut off
  // in the middle. Both unparsable text and valid JSON of the wrong kind must end in the defaults.
  for (const char* text : {"abc", "[1,2]", "\"lan\"", "42", "{\"enabled\":"}) {
    local.setItem(kPrinterConfigKey, text);
    // A new store each round, so a result cannot be left over from the previous text.
    PrinterStore store(db);
    store.hydrate();
    EXPECT_TRUE(store.isHydrated()) << text;
    EXPECT_EQ(store.config(), DEFAULT_PRINTER_CONFIG) << text;
    EXPECT_EQ(local.getItem(kPrinterConfigKey), text) << "hydrating writes nothing back";
  }
  local.removeItem(kPrinterConfigKey);
  PrinterStore absent(db);
  absent.hydrate();
  EXPECT_TRUE(absent.isHydrated());
  EXPECT_EQ(absent.config(), DEFAULT_PRINTER_CONFIG);
}

TEST_F(PrinterStoreTest, AFieldOfTheWrongTypeKeepsItsDefaultAndTheRestIsRead) {
  // Port and enabled hold strings here, so readInt and readBool skip them, while the host beside
  // them is still taken.
  local.setItem(kPrinterConfigKey, R"({"host":"127.0.0.5","port":"9100x","enabled":"yes"})");
  PrinterStore store(db);
  store.hydrate();
  EXPECT_EQ(store.config().host, "127.0.0.5");
  EXPECT_EQ(store.config().port, 9100);
  EXPECT_FALSE(store.config().enabled);
}

TEST_F(PrinterStoreTest, UpdateWritesTheWholeRecordAndResetWritesTheDefaults) {
  PrinterStore store(db);
  store.hydrate();
  store.update([](PrinterConfig& c) {
    c.enabled = true;
    c.transport = "bluetooth";
    c.comPort = "/dev/rfcomm0";
  });
  json written = stored();
  EXPECT_EQ(written["transport"], "bluetooth");
  EXPECT_EQ(written["comPort"], "/dev/rfcomm0");
  // The update did not touch the port, so finding it in storage shows that unchanged fields are
  // written too.
  EXPECT_EQ(written["port"], 9100);
  // Comparing with toJson's own key count (12) catches a partial write and needs no edit when a
  // field is added.
  EXPECT_EQ(written.size(), toJson(DEFAULT_PRINTER_CONFIG).size()) << written.dump();

  // A second store on the same database has to get the values from storage, not from the first
  // store's memory.
  PrinterStore reread(db);
  reread.hydrate();
  EXPECT_EQ(reread.config(), store.config());

  store.reset();
  EXPECT_EQ(store.config(), DEFAULT_PRINTER_CONFIG);
  EXPECT_EQ(stored(), toJson(DEFAULT_PRINTER_CONFIG));
  local.removeItem(kPrinterConfigKey);
  store.reset(); // already the defaults: the key is still written
  EXPECT_EQ(stored(), toJson(DEFAULT_PRINTER_CONFIG));
}

// Printing is on unless a test says otherwise, so a configuration that is not ready points at its
// target.
PrinterConfig config(const char* transport, bool enabled = true) {
  PrinterConfig c;
  c.transport = transport;
  c.enabled = enabled;
  return c;
}

TEST(PrinterReady, NeedsPrintingOnAndTheTransportsTarget) {
  PrinterConfig lan = config("lan");
  EXPECT_FALSE(printerReady(lan));
  lan.host = "127.0.0.5";
  EXPECT_TRUE(printerReady(lan));
  lan.enabled = false;
  EXPECT_FALSE(printerReady(lan)) << "off, even with a host";

  PrinterConfig usb = config("usb");
  // The host belongs to another transport and must not make a USB configuration ready.
  usb.host = "127.0.0.5";
  EXPECT_FALSE(printerReady(usb)) << "a host is no queue name";
  usb.printerName = "XP-80C";
  EXPECT_TRUE(printerReady(usb));

  PrinterConfig bt = config("bluetooth");
  bt.btName = "Printer";
  EXPECT_FALSE(printerReady(bt)) << "this build prints to a serial port only";
  bt.comPort = "/dev/rfcomm0";
  EXPECT_TRUE(printerReady(bt));

  PrinterConfig other = config("android");
  // The three fields printerReady can look at are all filled, so only the unknown transport can
  // make it refuse.
  other.host = other.printerName = other.comPort = "x";
  EXPECT_FALSE(printerReady(other));
}

TEST(PrinterTarget, NamesThePrinterOrTheKindOfPrinter) {
  struct Case {
    const char* transport;
    const char* host;
    const char* printerName;
    const char* comPort;
    const char* btAddress;
    const char* btName;
    const char* expected;
  };
  // Several rows also fill fields of other transports, which must not show up in the name. The
  // Bluetooth rows remove one field at a time and so walk the order of preference: name, address,
  // port, generic text. The "serial" row has a host, yet an unknown transport gives plain
  // "printer".
  const Case cases[] = {
      {"lan", "127.0.0.5", "Q", "COM5", "", "", "127.0.0.5"},
      {"lan", "", "Q", "COM5", "", "", "network printer"},
      {"usb", "127.0.0.5", "XP-80C", "", "", "", "XP-80C"},
      {"usb", "127.0.0.5", "", "", "", "", "USB printer"},
      {"bluetooth", "", "", "COM5", "00:11:22", "MTP-II", "MTP-II"},
      {"bluetooth", "", "", "COM5", "00:11:22", "", "00:11:22"},
      {"bluetooth", "", "", "COM5", "", "", "COM5"},
      {"bluetooth", "", "", "", "", "", "Bluetooth printer"},
      {"serial", "127.0.0.5", "", "", "", "", "printer"},
  };
  for (const auto& c : cases) {
    PrinterConfig p = config(c.transport);
    p.host = c.host;
    p.printerName = c.printerName;
    p.comPort = c.comPort;
    p.btAddress = c.btAddress;
    p.btName = c.btName;
    EXPECT_EQ(printerTarget(p), c.expected) << c.transport << " " << c.expected;
  }
}

TEST(LikelyReceiptPrinter, TellsReceiptPrintersFromDocumentWriters) {
  struct Case {
    SystemPrinter printer;
    bool expected;
  };
  // Names and drivers are matched whatever their case. The two "Front counter" rows contain no
  // word from either list, so the port alone decides: "USB001" has a digit after "usb", while
  // "usb" ends before one.
  const Case cases[] = {
      {{"Microsoft Print to PDF", "PORTPROMPT:", "Microsoft Print To PDF"}, false},
      {{"POS-80 PDF", "USB001", "Generic"}, false}, // an excluded word wins
      {{"Fax", "SHRFAX:", "Microsoft Shared Fax Driver"}, false},
      {{"OneNote for Windows 10", "nul:", "Microsoft Software Printer Driver"}, false},
      {{"Front counter", "USB001", "Generic / Text Only"}, true}, // a USB port
      {{"Front counter", "usb", "Generic / Text Only"}, false},   // no digit after "usb"
      {{"Office laser", "IP_10.0.0.4", "HP LaserJet"}, false},
      {{"POS-58", "", ""}, true},
      {{"Kitchen", "LPT1:", "EPSON TM-T20II Receipt"}, true},
      {{"Shop", "COM3:", "Star TSP100"}, true},
      {{"XP-80C", "", ""}, true},
      {{"Counter", "", "Rongta RP326"}, true},
      {{"Thermal", "", ""}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(likelyReceiptPrinter(c.printer), c.expected)
        << c.printer.name << " / " << c.printer.driver;
}

TEST(PrinterCandidates, NetworkFirstThenReceiptQueuesThenBluetoothThenTheRest) {
  // Seven devices give five candidates, because the "usb" and "other" serial ports are dropped.
  // Before sorting the weights run 0, 0, 3, 1, 2; afterwards the POS-80 queue stands third and the
  // PDF writer last.
  DiscoveredPrinters found;
  found.lan = {{"127.0.0.10", 9100}, {"127.0.0.2", 9100}};
  found.system = {{"Microsoft Print to PDF", "PORTPROMPT:", ""}, {"POS-80", "USB001", ""}};
  found.serial = {{"/dev/ttyUSB0", "usb"}, {"/dev/rfcomm0", "bluetooth"}, {"/dev/ttyS0", "other"}};
  auto candidates = printerCandidates(found);
  ASSERT_EQ(candidates.size(), 5u);
  EXPECT_EQ(candidates[0], (PrinterCandidate{"lan", "127.0.0.10", "127.0.0.10",
                                             "Network printer - port 9100", 0}));
  EXPECT_EQ(candidates[1].value, "127.0.0.2") << "the host's order is kept within a weight";
  EXPECT_EQ(candidates[2],
            (PrinterCandidate{"usb", "POS-80", "POS-80", "USB001 - installed printer", 1}));
  EXPECT_EQ(candidates[3], (PrinterCandidate{"bluetooth", "/dev/rfcomm0", "/dev/rfcomm0",
                                             "Paired Bluetooth device", 2}));
  EXPECT_EQ(candidates[4].title, "Microsoft Print to PDF");
  EXPECT_EQ(candidates[4].subtitle, "PORTPROMPT: - installed printer");
  EXPECT_EQ(candidates[4].weight, kHiddenCandidateWeight);

  PrinterConfig c;
  // A port other than the default makes the reset to 9100 visible once the network printer is
  // picked below.
  c.port = 9200;
  pickCandidate(candidates[3], c);
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.transport, "bluetooth");
  EXPECT_EQ(c.comPort, "/dev/rfcomm0") << "a picked port is stored exactly as listed";
  EXPECT_TRUE(isConfiguredPrinter(candidates[3], c));
  // The transport differs, so the network candidate is rejected before its host is compared.
  EXPECT_FALSE(isConfiguredPrinter(candidates[0], c));
  pickCandidate(candidates[0], c);
  EXPECT_EQ(c.host, "127.0.0.10");
  EXPECT_EQ(c.port, 9100);
  EXPECT_EQ(c.comPort, "/dev/rfcomm0") << "the other transports' fields stay";
  EXPECT_TRUE(isConfiguredPrinter(candidates[0], c));
}

TEST(ManualFields, PortKeepsItsDigitsAndFallsBackTo9100) {
  // Characters that are not digits are dropped before the number is read, so "-5" gives 5 and
  // "00080" gives 80. Results outside 1 to 65535 fall back to 9100, including a number too long
  // for an integer type. "91a00" would give 9100 either way; " 9 1 0 2 " is the row that tells
  // dropping from falling back.
  const std::pair<const char*, int> cases[] = {
      {"91a00", 9100},     {"9101", 9101},
      {" 9 1 0 2 ", 9102}, {"0", 9100},
      {"", 9100},          {"abc", 9100},
      {"-5", 5},           {"65535", 65535},
      {"65536", 9100},     {"99999999999999999999", 9100},
      {"00080", 80},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(portFromField(text), expected) << '"' << text << '"';
}

TEST(ManualFields, ComPortNamesAreUpperCasedButDevicePathsKeptAsTyped) {
  // Surrounding blanks, tabs and line breaks go first. Only "com" followed by nothing but digits
  // is upper-cased, so "com" and "com5a" stay as typed, and blank input gives an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {" com5 ", "COM5"},
      {"Com12", "COM12"},
      {"COM3", "COM3"},
      {" /dev/rfcomm0 ", "/dev/rfcomm0"},
      {"/dev/tty.Printer-SerialPort", "/dev/tty.Printer-SerialPort"},
      {"com", "com"},
      {"com5a", "com5a"},
      {"\tcom7\n", "COM7"},
      {"   ", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(comPortFromField(text), expected) << '"' << text << '"';
  EXPECT_EQ(hostFromField("  127.0.0.8 "), "127.0.0.8");
}

} // namespace
} // namespace vx::printer
