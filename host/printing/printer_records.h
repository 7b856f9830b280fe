#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::printing {

// A device on the local network that accepted a TCP connection on the raw print port.
struct LanPrinter {
  std::string host; // dotted IPv4 address
  std::uint16_t port = 9100;
  bool operator==(const LanPrinter&) const = default;
};

enum class SerialKind { Usb, Bluetooth, Other };

// "usb", "bluetooth" or "other", as the interface receives it.
std::string_view serialKindName(SerialKind kind);

struct SerialPrinter {
  std::string port; // device path as the platform enumerates it
  SerialKind kind = SerialKind::Other;
  bool operator==(const SerialPrinter&) const = default;
};

struct SystemPrinter {
  std::string name;   // spooler queue name
  std::string port;   // the queue's port name
  std::string driver; // the queue's driver name
  bool operator==(const SystemPrinter&) const = default;
};

struct DiscoveredPrinters {
  std::vector<LanPrinter> lan;
  std::vector<SystemPrinter> system; // no spooler is queried here: always empty
  std::vector<SerialPrinter> serial;
  bool operator==(const DiscoveredPrinters&) const = default;
};

// JSON forms with the keys in the order the interface expects.
nlohmann::ordered_json toJson(const LanPrinter& printer);
nlohmann::ordered_json toJson(const SerialPrinter& printer);
nlohmann::ordered_json toJson(const SystemPrinter& printer);
nlohmann::ordered_json toJson(const DiscoveredPrinters& printers);

} // namespace vx::printing
