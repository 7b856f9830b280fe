/*
 * Reads a printer discovery answer leniently into three lists. Each entry needs its identifying
 * text field, or it is dropped alone; optional fields fall back to a default.
 */
#include "ui/printing/discovered_printers.h"

namespace vx::printer {

// The host's answer keeps its key order; it is read in that form.
using AnswerJson = nlohmann::ordered_json;

namespace {

// Returns null both for a missing key and for a value of another type, so callers treat the two
// alike. The pointer refers into `entry` and lasts no longer than it.
const AnswerJson* field(const AnswerJson& entry, const char* key, AnswerJson::value_t type) {
  auto it = entry.find(key);
  if (it == entry.end()) return nullptr;
  // Parsed non-negative integers have the type number_unsigned, so a plain type comparison would
  // refuse a port such as 9100; is_number_integer accepts both kinds.
  if (type == AnswerJson::value_t::number_integer ? !it->is_number_integer() : it->type() != type)
    return nullptr;
  return &*it;
}

std::string textOr(const AnswerJson& entry, const char* key) {
  const AnswerJson* value = field(entry, key, AnswerJson::value_t::string);
  return value ? value->get<std::string>() : std::string();
}

// A list that is missing or not an array counts as empty, and entries that are not objects are
// passed over.
template <class Read> void eachEntry(const AnswerJson& answer, const char* list, Read read) {
  auto it = answer.find(list);
  if (it == answer.end() || !it->is_array()) return;
  for (const auto& entry : *it) {
    if (entry.is_object()) read(entry);
  }
}

} // namespace

std::optional<DiscoveredPrinters> discoveredPrintersFromJson(const AnswerJson& answer) {
  // Only an answer that is not an object gives nullopt; an object without any known list gives a
  // result with empty lists.
  if (!answer.is_object()) return std::nullopt;
  DiscoveredPrinters found;
  eachEntry(answer, "lan", [&](const AnswerJson& e) {
    if (!field(e, "host", AnswerJson::value_t::string)) return;
    LanPrinter p{e["host"].get<std::string>(), 9100};
    if (const AnswerJson* port = field(e, "port", AnswerJson::value_t::number_integer))
      p.port = port->get<int>();
    found.lan.push_back(std::move(p));
  });
  eachEntry(answer, "system", [&](const AnswerJson& e) {
    if (!field(e, "name", AnswerJson::value_t::string)) return;
    found.system.push_back({e["name"].get<std::string>(), textOr(e, "port"), textOr(e, "driver")});
  });
  eachEntry(answer, "serial", [&](const AnswerJson& e) {
    if (!field(e, "port", AnswerJson::value_t::string)) return;
    found.serial.push_back({e["port"].get<std::string>(), textOr(e, "kind")});
  });
  return found;
}

std::optional<DiscoveredPrinters> discoveredPrintersFromJson(const nlohmann::json& answer) {
  return discoveredPrintersFromJson(AnswerJson(answer));
}

} // namespace vx::printer
