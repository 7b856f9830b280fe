#pragma once

#include "host/printing/command_result.h"
#include "host/printing/print_outcome.h"
#include "host/printing/printer_records.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx::printing {

// The typed command bodies the dispatcher hands decoded arguments to.
struct HostCommandBodies {
  std::function<DiscoveredPrinters(bool scanLan)> discoverPrinters;
  std::function<PrintOutcome(const std::string& host, std::uint16_t port,
                             std::span<const std::uint8_t> bytes)>
      printEscpos;
  std::function<PrintOutcome(const std::string& portName, std::optional<std::uint32_t> baud,
                             std::span<const std::uint8_t> bytes)>
      printEscposSerial;
  std::function<PrintOutcome(const std::string& printerName, std::span<const std::uint8_t> bytes)>
      printEscposSpooler;
};

// The real transports and discovery.
const HostCommandBodies& realHostCommandBodies();

// Runs the host command of that exact (case-sensitive) name with its JSON argument object, in
// the wire form: the result JSON (null for the print commands), or the message string. Arguments
// are decoded before the body runs, so a bad argument sends nothing. Synchronous and free of
// shared mutable state: any number of calls may run at once on different threads.
CommandResult dispatchHostCommand(std::string_view name, const nlohmann::json& args);
CommandResult dispatchHostCommand(std::string_view name, const nlohmann::json& args,
                                  const HostCommandBodies& bodies);

// The same for one command each.
CommandResult discoverPrintersCommand(const nlohmann::json& args,
                                      const HostCommandBodies& bodies = realHostCommandBodies());
CommandResult printEscposCommand(const nlohmann::json& args,
                                 const HostCommandBodies& bodies = realHostCommandBodies());
CommandResult printEscposSerialCommand(const nlohmann::json& args,
                                       const HostCommandBodies& bodies = realHostCommandBodies());
CommandResult printEscposSpoolerCommand(const nlohmann::json& args,
                                        const HostCommandBodies& bodies = realHostCommandBodies());

} // namespace vx::printing
