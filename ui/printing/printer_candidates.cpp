/*
 * Flattens a printer search result into one sorted list to pick from, and maps a picked entry back
 * onto the configuration. A candidate's value is both what pickCandidate stores and what
 * isConfiguredPrinter compares, so the two must keep using the same field for each transport.
 */
#include "ui/printing/printer_candidates.h"

#include "ui/printing/printer_facade.h"

#include <algorithm>

namespace vx::printer {

std::vector<PrinterCandidate> printerCandidates(const DiscoveredPrinters& found) {
  std::vector<PrinterCandidate> out;
  for (const auto& p : found.lan)
    out.push_back(
        {kTransportLan, p.host, p.host, "Network printer - port " + std::to_string(p.port), 0});
  for (const auto& p : found.system) {
    // A queue on "USB001" without a driver reads "USB001 - installed printer"; with neither it is
    // just "installed printer".
    std::string subtitle = p.port.empty() ? "" : p.port + " - ";
    subtitle += p.driver.empty() ? "installed printer" : p.driver;
    out.push_back({kTransportUsb, p.name, p.name, std::move(subtitle),
                   likelyReceiptPrinter(p) ? 1 : kHiddenCandidateWeight});
  }
  for (const auto& p : found.serial) {
    if (p.kind != "bluetooth") continue;
    out.push_back({kTransportBluetooth, p.port, p.port, "Paired Bluetooth device", 2});
  }
  // Queues were appended before Bluetooth ports, so this moves a weight 3 queue behind a weight 2
  // port.
  std::stable_sort(
      out.begin(), out.end(),
      [](const PrinterCandidate& a, const PrinterCandidate& b) { return a.weight < b.weight; });
  return out;
}

bool isConfiguredPrinter(const PrinterCandidate& candidate, const PrinterConfig& config) {
  if (candidate.transport != config.transport) return false;
  if (candidate.transport == kTransportLan) return config.host == candidate.value;
  if (candidate.transport == kTransportUsb) return config.printerName == candidate.value;
  if (candidate.transport == kTransportBluetooth) return config.comPort == candidate.value;
  return false;
}

// Only the picked transport's address is overwritten; addresses saved for the others stay.
void pickCandidate(const PrinterCandidate& candidate, PrinterConfig& config) {
  config.enabled = true;
  config.transport = candidate.transport;
  if (candidate.transport == kTransportLan) {
    config.host = candidate.value;
    config.port = kDefaultPrinterPort;
  } else if (candidate.transport == kTransportUsb) {
    config.printerName = candidate.value;
  } else if (candidate.transport == kTransportBluetooth) {
    config.comPort = candidate.value;
  }
}

} // namespace vx::printer
