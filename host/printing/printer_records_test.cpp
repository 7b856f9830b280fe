/*
 * Pins the exact JSON text of the printer records, both filled and empty.
 */
#include "host/printing/printer_records.h"

#include <gtest/gtest.h>

namespace vx::printing {
namespace {

TEST(PrinterRecords, SerialiseWithTheKeysInTheInterfacesOrder) {
  // Covers every SerialKind, and lists host 100 before host 5 so that a numeric sort would show
  // up.
  DiscoveredPrinters printers{
      .lan = {{"127.0.0.100", 9100}, {"127.0.0.5", 9100}},
      .system = {{"Receipts", "USB001", "Generic / Text Only"}},
      .serial = {{"/dev/ttyUSB0", SerialKind::Usb},
                 {"/dev/rfcomm0", SerialKind::Bluetooth},
                 {"/dev/ttyS0", SerialKind::Other}},
  };
  // Compares the dumped text, not parsed values, because a parsed ordinary JSON object would hide
  // a change in key order.
  EXPECT_EQ(
      toJson(printers).dump(),
      R"({"lan":[{"host":"127.0.0.100","port":9100},{"host":"127.0.0.5","port":9100}],)"
      R"("system":[{"name":"Receipts","port":"USB001","driver":"Generic / Text Only"}],)"
      R"("serial":[{"port":"/dev/ttyUSB0","kind":"usb"},{"port":"/dev/rfcomm0","kind":"bluetooth"},)"
      R"({"port":"/dev/ttyS0","kind":"other"}]})");
  EXPECT_EQ(toJson(DiscoveredPrinters{}).dump(), R"({"lan":[],"system":[],"serial":[]})");
}

} // namespace
} // namespace vx::printing
