#pragma once

#include "host/printing/print_outcome.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vx::printing {

inline constexpr std::uint32_t kDefaultBaud = 9600;

struct SerialPrintTimings {
  std::chrono::milliseconds writeTimeout{5000}; // per stalled write
  // After draining, so that the adapter empties its own buffer before the port closes.
  std::chrono::milliseconds settle{300};
};

// Sends the bytes unchanged over the serial port at baud (9600 when absent), then closes it.
PrintOutcome print_escpos_serial(const std::string& portName, std::optional<std::uint32_t> baud,
                                 std::span<const std::uint8_t> bytes,
                                 const SerialPrintTimings& timings = {});

} // namespace vx::printing
