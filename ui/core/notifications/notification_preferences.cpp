#include "ui/core/notifications/notification_preferences.h"

#include <algorithm>
#include <cctype>

namespace vx::notifications {

using nlohmann::json;

namespace {
json& objectAt(json& parent, const char* key) {
  if (!parent.contains(key) || !parent[key].is_object()) parent[key] = json::object();
  return parent[key];
}
} // namespace

json emptyQuietHours() {
  return json{
      {"enabled", false}, {"start", ""}, {"end", ""}, {"timezone", ""}, {"allow_critical", true}};
}

json emptyPreferences() {
  return json{{"language", "en"},
              {"defaults", json::object()},
              {"event_channels", json::object()},
              {"quiet_hours", emptyQuietHours()}};
}

json withDefaultsChannel(json prefs, const std::string& channel, std::optional<bool> value) {
  json& defaults = objectAt(prefs, "defaults");
  if (value)
    defaults[channel] = *value;
  else
    defaults.erase(channel);
  return prefs;
}

json withEventChannel(json prefs, const std::string& eventId, const std::string& channel,
                      std::optional<bool> value) {
  json& events = objectAt(prefs, "event_channels");
  json& channels = objectAt(events, eventId.c_str());
  if (value)
    channels[channel] = *value;
  else
    channels.erase(channel);
  if (channels.empty()) events.erase(eventId);
  return prefs;
}

json withQuietHours(json prefs, const json& fields) {
  json merged = emptyQuietHours();
  if (prefs.contains("quiet_hours") && prefs["quiet_hours"].is_object()) {
    merged.update(prefs["quiet_hours"]);
  }
  if (fields.is_object()) merged.update(fields);
  prefs["quiet_hours"] = std::move(merged);
  return prefs;
}

std::vector<std::string> whatsAppSources(const json& prefs) {
  auto it = prefs.is_object() ? prefs.find("new_order_whatsapp_sources") : prefs.end();
  if (!prefs.is_object() || it == prefs.end() || !it->is_array()) return {"online"};
  std::vector<std::string> out;
  for (const auto& s : *it) {
    if (s.is_string()) out.push_back(s.get<std::string>());
  }
  return out;
}

json withWhatsAppSource(json prefs, const std::string& source, bool on) {
  auto sources = whatsAppSources(prefs);
  std::erase(sources, source);
  if (on) sources.push_back(source);
  prefs["new_order_whatsapp_sources"] = sources;
  return prefs;
}

bool effectiveChannel(const json& prefs, const json& event, const std::string& channel) {
  const std::string id = event.is_object() ? event.value("id", std::string()) : std::string();
  if (prefs.is_object()) {
    auto events = prefs.find("event_channels");
    if (events != prefs.end() && events->is_object()) {
      auto mine = events->find(id);
      if (mine != events->end() && mine->is_object()) {
        auto v = mine->find(channel);
        if (v != mine->end() && v->is_boolean()) return v->get<bool>();
      }
    }
    auto defaults = prefs.find("defaults");
    if (defaults != prefs.end() && defaults->is_object()) {
      auto v = defaults->find(channel);
      if (v != defaults->end() && v->is_boolean()) return v->get<bool>();
    }
  }
  if (event.is_object()) {
    auto listed = event.find("default_channels");
    if (listed != event.end() && listed->is_array()) {
      for (const auto& c : *listed) {
        if (c.is_string() && c.get<std::string>() == channel) return true;
      }
    }
  }
  return false;
}

std::string localizedText(const json& map, const std::string& language) {
  if (map.is_string()) return map.get<std::string>();
  if (!map.is_object() || map.empty()) return "";
  for (const std::string& lang : {language, std::string("en")}) {
    auto it = map.find(lang);
    if (it != map.end() && it->is_string()) return it->get<std::string>();
  }
  for (const auto& [key, value] : map.items()) {
    if (value.is_string()) return value.get<std::string>();
  }
  return "";
}

std::string groupLabel(std::string_view group) {
  static const std::vector<std::pair<std::string_view, std::string_view>> known = {
      {"orders", "Orders"},           {"payments", "Payments"},   {"inventory", "Inventory"},
      {"products", "Products"},       {"customers", "Customers"}, {"marketing", "Marketing"},
      {"fulfillment", "Fulfillment"}, {"shipping", "Shipping"},   {"system", "System"},
      {"account", "Account"}};
  for (const auto& [key, label] : known) {
    if (key == group) return std::string(label);
  }
  std::string out;
  bool startOfWord = true;
  for (char c : group) {
    if (c == '_' || c == '-') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      startOfWord = true;
      continue;
    }
    out += startOfWord ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    startOfWord = false;
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

} // namespace vx::notifications
