#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::notifications {

// The business's choices of where the backend notifies it (a preferences record: `language`,
// `defaults`, `event_channels`, `quiet_hours`, `new_order_whatsapp_sources`), and the edits the
// preferences screen makes to a draft of it. Every edit returns a changed copy.

inline const std::vector<std::pair<std::string, std::string>>& CHANNELS() {
  static const std::vector<std::pair<std::string, std::string>> channels = {
      {"inbox", "Inbox"}, {"push", "Push"}, {"email", "Email"}, {"whatsapp", "WhatsApp"}};
  return channels;
}

inline const std::vector<std::pair<std::string, std::string>>& WHATSAPP_SOURCES() {
  static const std::vector<std::pair<std::string, std::string>> sources = {
      {"online", "Online Store"},
      {"pos", "POS"},
      {"manual", "Manual orders"},
      {"invoice", "Invoice payments"}};
  return sources;
}

// Used before anything is loaded.
nlohmann::json emptyPreferences();
nlohmann::json emptyQuietHours();

// `value` nothing removes the entry.
nlohmann::json withDefaultsChannel(nlohmann::json prefs, const std::string& channel,
                                   std::optional<bool> value);
// `value` nothing removes the entry; an event whose map becomes empty is removed.
nlohmann::json withEventChannel(nlohmann::json prefs, const std::string& eventId,
                                const std::string& channel, std::optional<bool> value);
// The given fields over the empty quiet hours and the current ones.
nlohmann::json withQuietHours(nlohmann::json prefs, const nlohmann::json& fields);
// The source is removed from the list ("online" alone when absent) and appended again when on.
nlohmann::json withWhatsAppSource(nlohmann::json prefs, const std::string& source, bool on);
// The sources in force: the stored list, else "online" alone.
std::vector<std::string> whatsAppSources(const nlohmann::json& prefs);

// The state of a channel for an event: its entry in `event_channels`, else the business default
// in `defaults`, else whether the event lists the channel in `default_channels`.
bool effectiveChannel(const nlohmann::json& prefs, const nlohmann::json& event,
                      const std::string& channel);

// The event's title or description in the language, else English, else the first there is.
std::string localizedText(const nlohmann::json& map, const std::string& language);
// "Orders" for "orders" …; any other key in capitalised words split at "_" and "-".
std::string groupLabel(std::string_view group);

} // namespace vx::notifications
