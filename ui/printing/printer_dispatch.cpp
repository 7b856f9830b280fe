/*
 * Wraps printer bytes in one host command, awaits the answer and turns it into a PrintResult. An
 * exception from the call is caught and reported like a refusal by the host, so callers have one
 * kind of failure to handle.
 */
#include "ui/printing/printer_dispatch.h"

#include "ui/runtime/context.h"
#include "ui/runtime/host_commands.h"

namespace vx::printer {

using nlohmann::json;

HostPrintCall hostPrintCall(const PrinterConfig& config, const printing::EscposBytes& bytes) {
  json array = json::array();
  for (std::uint8_t b : bytes)
    array.push_back(b);
  if (config.transport == kTransportUsb)
    return {"print_escpos_spooler", {{"printerName", config.printerName}, {"bytes", array}}};
  if (config.transport == kTransportBluetooth)
    return {"print_escpos_serial",
            {{"portName", config.comPort}, {"baud", nullptr}, {"bytes", array}}};
  return {"print_escpos", {{"host", config.host}, {"port", config.port}, {"bytes", array}}};
}

// The parameters are taken by value so that the coroutine owns them while it is suspended.
ui::Task<PrintResult> sendBytes(PrinterConfig config, printing::EscposBytes bytes) {
  HostPrintCall call = hostPrintCall(config, bytes);
  ui::HostAnswer answer;
  try {
    answer =
        co_await ui::use<ui::HostCommands>().invoke(std::move(call.command), std::move(call.args));
  } catch (const std::exception& e) {
    // The text lands in the field a refusal uses, so the empty-message fallback below covers both.
    answer.error = e.what();
  }
  if (answer.ok) co_return PrintResult::sent();
  // The host always says why; an empty message must still not read as success.
  co_return PrintResult::failed(answer.error.empty() ? "the printer did not answer" : answer.error);
}

} // namespace vx::printer
