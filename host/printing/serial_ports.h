#pragma once

#include "host/printing/printer_records.h"

#include <vector>

namespace vx::printing {

// Every serial port the platform enumerates, in its order, with its transport. Never fails: an
// enumeration failure yields an empty list.
std::vector<SerialPrinter> list_serial_ports();

} // namespace vx::printing
