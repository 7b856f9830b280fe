#pragma once

#include "ui/runtime/screen.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::notifications {

// The check before saving: Do Not Disturb needs both times when it is on. Gives the sentence
// that refuses the save, or nothing.
std::optional<std::string> quietHoursProblem(const nlohmann::json& prefs);

// `(app)/settings/notifications`: where the backend notifies the business, per event and
// channel, the default of each channel, Do Not Disturb, and the order sources of WhatsApp
// alerts.
class NotificationPreferencesScreen final : public ui::Screen {
public:
  html::Node render() override;
  void onShow() override;

private:
  html::Node languageSection(const nlohmann::json& draft);
  html::Node defaultsSection(const nlohmann::json& draft);
  html::Node eventsSection(const nlohmann::json& draft);
  html::Node quietHoursSection(const nlohmann::json& draft);
  html::Node whatsAppSection(const nlohmann::json& draft);
  void toggleEventChannel(const nlohmann::json& event, const std::string& channel, bool on);
  ui::Task<void> save();

  bool opened_ = false;
  std::optional<std::string> message_; // the outcome of the last save
  bool messageIsError_ = false;
};

} // namespace vx::notifications
