/*
 * Joins a network scan and a serial port listing into one answer, with the scan on a second thread
 * while the caller lists the ports. A source that throws counts as having found nothing. If no
 * thread can be had, the caller scans after the listing.
 */
#include "host/printing/discovery.h"

#include "host/printing/lan_scan.h"
#include "host/printing/serial_ports.h"

#include <optional>
#include <thread>

namespace vx::printing {
namespace {

std::vector<LanPrinter> scanOrNothing(const DiscoverySources& sources) {
  try {
    return sources.scanLan();
  } catch (...) {
    return {};
  }
}

std::vector<SerialPrinter> serialOrNothing(const DiscoverySources& sources) {
  try {
    return sources.listSerialPorts();
  } catch (...) {
    return {};
  }
}

} // namespace

DiscoverySources realDiscoverySources() {
  return {[] { return scan_lan_9100(); }, list_serial_ports, startThread};
}

DiscoveredPrinters discover_printers(bool scanLan) {
  return discover_printers(scanLan, realDiscoverySources());
}

DiscoveredPrinters discover_printers(bool scanLan, const DiscoverySources& sources) {
  DiscoveredPrinters printers;
  std::optional<std::thread> scanThread;
  // Set at the end of the thread body and read only after join(), so a plain bool is enough.
  bool scanned = false;
  if (scanLan) {
    try {
      scanThread = sources.start([&] {
        printers.lan = scanOrNothing(sources);
        scanned = true;
      });
    } catch (...) {
      scanThread.reset();
    }
    // join() throws on a thread that is not joinable, so such a thread counts as none.
    if (scanThread && !scanThread->joinable()) scanThread.reset();
  }

  printers.serial = serialOrNothing(sources);

  if (scanThread) scanThread->join();
  // No thread to be had: scan here rather than answer without the network.
  if (scanLan && !scanned) printers.lan = scanOrNothing(sources);
  return printers;
}

} // namespace vx::printing
