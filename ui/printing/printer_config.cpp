/*
 * Converts the printer configuration to and from its stored JSON, and answers whether it can print
 * and what its printer is called. Reading lays the stored object over the defaults, then copies
 * each field through a reader that checks its type. A new field has to be added to both toJson and
 * printerConfigFromJson, or it is lost between saving and loading.
 */
#include "ui/printing/printer_config.h"

#include "ui/core/storage/persisted_store.h"

#include <limits>

namespace vx::printer {

using nlohmann::json;

namespace {

// Like the two readers below, leaves the target untouched when the key is missing or holds another
// type, so the struct's initial value stands.
void readBool(const json& from, const char* key, bool& into) {
  if (auto it = from.find(key); it != from.end() && it->is_boolean()) into = it->get<bool>();
}

void readString(const json& from, const char* key, std::string& into) {
  if (auto it = from.find(key); it != from.end() && it->is_string()) into = it->get<std::string>();
}

void readInt(const json& from, const char* key, int& into) {
  auto it = from.find(key);
  if (it == from.end() || !it->is_number_integer()) return;
  // Reading 64 bits first lets 4294967297 be rejected below; a direct narrowing to a 32-bit int
  // would give 1.
  auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return;
  into = static_cast<int>(value);
}

} // namespace

json toJson(const PrinterConfig& c) {
  return {{"enabled", c.enabled},
          {"transport", c.transport},
          {"host", c.host},
          {"port", c.port},
          {"printerName", c.printerName},
          {"comPort", c.comPort},
          {"btAddress", c.btAddress},
          {"btName", c.btName},
          {"paperWidth", c.paperWidth},
          {"openDrawerOnCash", c.openDrawerOnCash},
          {"autoPrintOnSale", c.autoPrintOnSale},
          {"printMerchantCopy", c.printMerchantCopy}};
}

std::optional<PrinterConfig> printerConfigFromJson(const json& stored) {
  auto merged = storage::mergeOverDefaults(toJson(DEFAULT_PRINTER_CONFIG), stored);
  if (!merged) return std::nullopt;
  PrinterConfig c;
  readBool(*merged, "enabled", c.enabled);
  readString(*merged, "transport", c.transport);
  readString(*merged, "host", c.host);
  readInt(*merged, "port", c.port);
  readString(*merged, "printerName", c.printerName);
  readString(*merged, "comPort", c.comPort);
  readString(*merged, "btAddress", c.btAddress);
  readString(*merged, "btName", c.btName);
  readInt(*merged, "paperWidth", c.paperWidth);
  readBool(*merged, "openDrawerOnCash", c.openDrawerOnCash);
  readBool(*merged, "autoPrintOnSale", c.autoPrintOnSale);
  readBool(*merged, "printMerchantCopy", c.printMerchantCopy);
  return c;
}

// Looks only at the field hostPrintCall sends for the transport, so a Bluetooth name or address
// without a comPort is not enough. An unknown transport is never ready.
bool printerReady(const PrinterConfig& c) {
  if (!c.enabled) return false;
  if (c.transport == kTransportLan) return !c.host.empty();
  if (c.transport == kTransportUsb) return !c.printerName.empty();
  if (c.transport == kTransportBluetooth) return !c.comPort.empty();
  return false;
}

std::string printerTarget(const PrinterConfig& c) {
  auto either = [](const std::string& value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
  };
  if (c.transport == kTransportLan) return either(c.host, "network printer");
  if (c.transport == kTransportUsb) return either(c.printerName, "USB printer");
  if (c.transport == kTransportBluetooth) {
    if (!c.btName.empty()) return c.btName;
    if (!c.btAddress.empty()) return c.btAddress;
    return either(c.comPort, "Bluetooth printer");
  }
  return "printer";
}

std::string transportLabel(const std::string& transport) {
  if (transport == kTransportUsb) return "USB";
  if (transport == kTransportBluetooth) return "Bluetooth";
  return "Network";
}

// Unlike printerTarget, gives no fallback wording and ignores the Bluetooth name; an unknown
// transport gives the host.
std::string configuredTarget(const PrinterConfig& c) {
  if (c.transport == kTransportUsb) return c.printerName;
  if (c.transport == kTransportBluetooth) return c.comPort;
  return c.host;
}

} // namespace vx::printer
