#pragma once

// The detected printers as the settings screen offers them for picking.

#include "ui/printing/discovered_printers.h"
#include "ui/printing/printer_config.h"

#include <string>
#include <vector>

namespace vx::printer {

struct PrinterCandidate {
  std::string transport; // "lan", "usb" or "bluetooth"
  std::string value;     // what picking it writes: the host, queue name or serial port
  std::string title;
  std::string subtitle;
  int weight = 0; // sort key: network 0, receipt-like queues 1, Bluetooth 2, other queues 3
  bool operator==(const PrinterCandidate&) const = default;
};

// Candidates of this weight stay behind "Show n more devices" until asked for.
inline constexpr int kHiddenCandidateWeight = 3;

// Network printers, spooler queues and Bluetooth serial ports (serial ports of other kinds are no
// receipt printers), sorted by weight; the host's order is kept within a weight.
std::vector<PrinterCandidate> printerCandidates(const DiscoveredPrinters& found);

// Whether the configuration already points at this candidate.
bool isConfiguredPrinter(const PrinterCandidate& candidate, const PrinterConfig& config);

// Picking a candidate turns printing on and points the configuration at it ("lan" also resets
// the port to 9100). The value is stored exactly as listed.
void pickCandidate(const PrinterCandidate& candidate, PrinterConfig& config);

} // namespace vx::printer
