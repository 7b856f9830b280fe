#pragma once

#include "host/printing/printer_records.h"
#include "host/printing/thread_starter.h"

#include <functional>
#include <vector>

namespace vx::printing {

// What discovery is built from; the defaults are the real scan, enumeration and threads.
struct DiscoverySources {
  std::function<std::vector<LanPrinter>()> scanLan;
  std::function<std::vector<SerialPrinter>()> listSerialPorts;
  ThreadStarter start = startThread;
};

DiscoverySources realDiscoverySources();

// The printers this machine can reach. The network is scanned (on its own thread, while the serial
// ports are listed) only when scanLan is true. Never fails: a failed scan gives an empty network
// list and the rest of the answer is still returned.
DiscoveredPrinters discover_printers(bool scanLan);
DiscoveredPrinters discover_printers(bool scanLan, const DiscoverySources& sources);

} // namespace vx::printing
