#pragma once

// Sends a finished printer byte stream to the printer of a configuration, through the host
// command its transport names.

#include "ui/printing/print_result.h"
#include "ui/printing/printer_config.h"
#include "ui/printing/receipt/escpos_commands.h"
#include "ui/runtime/task.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vx::printer {

// One host command call in its wire form: camelCase keys, the bytes as an array of numbers.
struct HostPrintCall {
  std::string command;
  nlohmann::json args;
};

// "usb" → print_escpos_spooler (printerName), "bluetooth" → print_escpos_serial (portName =
// comPort, baud null, so the host's 9600), anything else → print_escpos (host, port).
HostPrintCall hostPrintCall(const PrinterConfig& config, const printing::EscposBytes& bytes);

// Sends the bytes as they are; a host failure comes back as the host's own message. Does not
// look at `enabled`: callers decide whether printing is on.
ui::Task<PrintResult> sendBytes(PrinterConfig config, printing::EscposBytes bytes);

} // namespace vx::printer
