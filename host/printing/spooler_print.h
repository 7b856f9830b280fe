#pragma once

#include "host/printing/print_outcome.h"

#include <cstdint>
#include <span>
#include <string>

namespace vx::printing {

// There is no raw spooler transport on this platform: always the fixed error, no spooler touched.
PrintOutcome print_escpos_spooler(const std::string& printerName,
                                  std::span<const std::uint8_t> bytes);

} // namespace vx::printing
