#pragma once

#include "host/printing/print_outcome.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace vx::printing {

struct NetworkPrintTimeouts {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds write{5000}; // per stalled write
};

// Sends the bytes unchanged over TCP to host:port, where host is a dotted IPv4 address or an IPv6
// address in square brackets (no name lookup), and closes the connection.
PrintOutcome print_escpos(const std::string& host, std::uint16_t port,
                          std::span<const std::uint8_t> bytes,
                          const NetworkPrintTimeouts& timeouts = {});

} // namespace vx::printing
