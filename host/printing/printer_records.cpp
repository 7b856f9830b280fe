/*
 * Turns printer records into JSON, with the top-level overload building its three lists through
 * toJsonArray and the per-record overloads. Because ordered_json keeps insertion order, the order
 * of the assignments is the order of the keys in the output.
 */
#include "host/printing/printer_records.h"

namespace vx::printing {
namespace {

template <typename Record> nlohmann::ordered_json toJsonArray(const std::vector<Record>& records) {
  // Starting from array() makes an empty list serialise as [], where a default-constructed value
  // would be null.
  auto array = nlohmann::ordered_json::array();
  for (const auto& record : records)
    array.push_back(toJson(record));
  return array;
}

} // namespace

std::string_view serialKindName(SerialKind kind) {
  switch (kind) {
  case SerialKind::Usb:
    return "usb";
  case SerialKind::Bluetooth:
    return "bluetooth";
  case SerialKind::Other:
    break;
  }
  // Sits after the switch so that a value outside the enumerators also gets a name.
  return "other";
}

nlohmann::ordered_json toJson(const LanPrinter& printer) {
  nlohmann::ordered_json json;
  json["host"] = printer.host;
  json["port"] = printer.port;
  return json;
}

nlohmann::ordered_json toJson(const SerialPrinter& printer) {
  nlohmann::ordered_json json;
  json["port"] = printer.port;
  json["kind"] = serialKindName(printer.kind);
  return json;
}

nlohmann::ordered_json toJson(const SystemPrinter& printer) {
  nlohmann::ordered_json json;
  json["name"] = printer.name;
  json["port"] = printer.port;
  json["driver"] = printer.driver;
  return json;
}

nlohmann::ordered_json toJson(const DiscoveredPrinters& printers) {
  nlohmann::ordered_json json;
  json["lan"] = toJsonArray(printers.lan);
  json["system"] = toJsonArray(printers.system);
  json["serial"] = toJsonArray(printers.serial);
  return json;
}

} // namespace vx::printing
