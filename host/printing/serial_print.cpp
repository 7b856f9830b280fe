/*
 * Runs one print job over a serial line as open, write, drain and settle; opened owns the line, so
 * the port stays held until the function returns.
 */
#include "host/printing/serial_print.h"

#include "host/printing/serial_line.h"
#include "host/printing/system_error_text.h"

#include <fmt/format.h>
#include <thread>

namespace vx::printing {

PrintOutcome print_escpos_serial(const std::string& portName, std::optional<std::uint32_t> baud,
                                 std::span<const std::uint8_t> bytes,
                                 const SerialPrintTimings& timings) {
  // Only an absent rate becomes 9600; an explicit 0 is passed on as it is.
  auto opened = SerialLine::open(portName, baud.value_or(kDefaultBaud));
  if (!opened.line) {
    return PrintOutcome::failed(fmt::format("could not open {} - {}", portName, opened.error));
  }
  SerialLine& line = *opened.line;
  if (int error = line.writeAll(bytes, timings.writeTimeout); error != 0) {
    line.discardPending();
    return PrintOutcome::failed(
        fmt::format("serial write failed on {} - {}", portName, systemErrorText(error)));
  }
  line.drain();
  // The line is still in scope, so the port closes after this pause.
  std::this_thread::sleep_for(timings.settle);
  return PrintOutcome::done();
}

} // namespace vx::printing
