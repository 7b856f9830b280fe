#pragma once

// The till's receipt-printer configuration: which printer the receipt bytes go to and what is
// printed. Kept in local storage under "pos_printer_config" by the printer store.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::printer {

// Transports as stored: each picks one host command.
inline constexpr const char* kTransportLan = "lan";             // print_escpos
inline constexpr const char* kTransportUsb = "usb";             // print_escpos_spooler
inline constexpr const char* kTransportBluetooth = "bluetooth"; // print_escpos_serial

inline constexpr int kDefaultPrinterPort = 9100;

// Inside a coroutine body, name it before passing it: g++ 12 miscompiles aggregate temporaries
// with string members there.
struct PrinterConfig {
  bool enabled = false;           // silent printing on; nothing is sent while off
  std::string transport = "lan";  // "lan", "usb" or "bluetooth"; kept as stored otherwise
  std::string host;               // network printer address (numeric IP)
  int port = kDefaultPrinterPort; // network printer port
  std::string printerName;        // spooler queue name for "usb"
  std::string comPort;            // serial device for "bluetooth"
  std::string btAddress;          // mobile builds' Bluetooth address (read by printerTarget)
  std::string btName;             // mobile builds' Bluetooth name (read by printerTarget)
  int paperWidth = 80;            // millimetres: 58 or 80
  bool openDrawerOnCash = true;   // kick the cash drawer when a cash receipt prints
  bool autoPrintOnSale = false;   // print as soon as a sale completes
  bool printMerchantCopy = false; // a second, labelled copy after the customer receipt

  bool operator==(const PrinterConfig&) const = default;
};

inline const PrinterConfig DEFAULT_PRINTER_CONFIG{};

// The stored JSON form: camelCase keys, every field.
nlohmann::json toJson(const PrinterConfig& config);
// The defaults with the stored object's top-level fields over them, so a record saved before a
// field existed gains it with its default. A field of the wrong type keeps its default too.
// Nothing when `stored` is not an object.
std::optional<PrinterConfig> printerConfigFromJson(const nlohmann::json& stored);

// Whether bytes can be sent with this configuration: printing is on and the transport has its
// target (a host, a queue name or a serial port).
bool printerReady(const PrinterConfig& config);
// The printer as a person names it: the host, the queue, the Bluetooth name or port, or a
// generic name for the transport.
std::string printerTarget(const PrinterConfig& config);
// "Network", "USB" or "Bluetooth" (anything unknown reads as the network transport).
std::string transportLabel(const std::string& transport);
// The configured address for the transport (host, printerName or comPort), possibly empty.
std::string configuredTarget(const PrinterConfig& config);

} // namespace vx::printer
