/*
 * Answers each spooler job with the same failed outcome; neither argument is looked at.
 */
#include "host/printing/spooler_print.h"

namespace vx::printing {

PrintOutcome print_escpos_spooler(const std::string& /*printerName*/,
                                  std::span<const std::uint8_t> /*bytes*/) {
  return PrintOutcome::failed("USB spooler printing is only supported on Windows");
}

} // namespace vx::printing
