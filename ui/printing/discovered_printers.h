#pragma once

// The printers the host's discover_printers found, as the interface reads its answer.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vx::printer {

// A device on the shop network that accepts raw print jobs.
struct LanPrinter {
  std::string host; // dotted IPv4 address
  int port = 9100;
  bool operator==(const LanPrinter&) const = default;
};

// A serial port of the machine; only "bluetooth" ones are offered as printers.
struct SerialPrinter {
  std::string port; // device path
  std::string kind; // "usb", "bluetooth" or "other"
  bool operator==(const SerialPrinter&) const = default;
};

// A print queue of the operating system's spooler.
struct SystemPrinter {
  std::string name;
  std::string port;
  std::string driver;
  bool operator==(const SystemPrinter&) const = default;
};

struct DiscoveredPrinters {
  std::vector<LanPrinter> lan;
  std::vector<SystemPrinter> system;
  std::vector<SerialPrinter> serial;
  // Paired Bluetooth printers of the mobile builds; this build never has any.
  std::vector<std::string> bt;
  bool operator==(const DiscoveredPrinters&) const = default;
};

// The host's answer read leniently: entries without their text fields are left out; nothing
// when the answer is not an object at all.
std::optional<DiscoveredPrinters> discoveredPrintersFromJson(const nlohmann::ordered_json& answer);
std::optional<DiscoveredPrinters> discoveredPrintersFromJson(const nlohmann::json& answer);

} // namespace vx::printer
