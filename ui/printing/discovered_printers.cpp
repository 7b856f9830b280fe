#include "ui/printing/discovered_printers.h"

namespace vx::printer {

using nlohmann::json;

namespace {

const json* field(const json& entry, const char* key, json::value_t type) {
  auto it = entry.find(key);
  if (it == entry.end()) return nullptr;
  if (type == json::value_t::number_integer ? !it->is_number_integer() : it->type() != type)
    return nullptr;
  return &*it;
}

std::string textOr(const json& entry, const char* key) {
  const json* value = field(entry, key, json::value_t::string);
  return value ? value->get<std::string>() : std::string();
}

template <class Read> void eachEntry(const json& answer, const char* list, Read read) {
  auto it = answer.find(list);
  if (it == answer.end() || !it->is_array()) return;
  for (const auto& entry : *it) {
    if (entry.is_object()) read(entry);
  }
}

} // namespace

std::optional<DiscoveredPrinters> discoveredPrintersFromJson(const json& answer) {
  if (!answer.is_object()) return std::nullopt;
  DiscoveredPrinters found;
  eachEntry(answer, "lan", [&](const json& e) {
    if (!field(e, "host", json::value_t::string)) return;
    LanPrinter p{e["host"].get<std::string>(), 9100};
    if (const json* port = field(e, "port", json::value_t::number_integer))
      p.port = port->get<int>();
    found.lan.push_back(std::move(p));
  });
  eachEntry(answer, "system", [&](const json& e) {
    if (!field(e, "name", json::value_t::string)) return;
    found.system.push_back({e["name"].get<std::string>(), textOr(e, "port"), textOr(e, "driver")});
  });
  eachEntry(answer, "serial", [&](const json& e) {
    if (!field(e, "port", json::value_t::string)) return;
    found.serial.push_back({e["port"].get<std::string>(), textOr(e, "kind")});
  });
  return found;
}

} // namespace vx::printer
