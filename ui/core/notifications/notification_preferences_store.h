#pragma once

#include "ui/core/api/result.h"
#include "ui/runtime/context.h"
#include "ui/runtime/scope.h"
#include "ui/runtime/store.h"
#include "ui/runtime/task.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vx::notifications {

struct NotificationPreferencesState {
  nlohmann::json catalog;     // the event catalogue (`events`), null until loaded
  nlohmann::json serverPrefs; // as the backend last answered, null until loaded
  nlohmann::json draft;       // the edited copy, null until loaded
  bool isLoading = false;
  bool isSaving = false;
  std::optional<std::string> error;

  bool operator==(const NotificationPreferencesState&) const = default;
};

// `useNotificationPreferencesStore`: the preferences as loaded and a draft the screen edits.
// Edits do nothing while there is no draft.
class NotificationPreferencesStore : public ui::Store<NotificationPreferencesState> {
public:
  NotificationPreferencesStore();
  ~NotificationPreferencesStore() override;

  // Reads the catalogue and the preferences together.
  ui::Task<void> refresh();
  // Sends the draft; the answer becomes the preferences and the new draft. A failure sets
  // `error` and is passed on to the caller.
  ui::Task<api::Result<void>> save();

  void setLanguage(const std::string& language);
  void setDefaultsChannel(const std::string& channel, std::optional<bool> value);
  void setEventChannel(const std::string& eventId, const std::string& channel,
                       std::optional<bool> value);
  void setQuietHours(const nlohmann::json& fields);
  void toggleNewOrderWhatsAppSource(const std::string& source, bool on);
  void resetDraft();
  bool isDirty() const;

  // The events of the catalogue (an empty list until loaded).
  nlohmann::json events() const;

private:
  template <class Edit> void edit(Edit&& change);
  std::unique_ptr<ui::Scope> scope_;
};

inline NotificationPreferencesStore& useNotificationPreferencesStore() {
  return ui::use<NotificationPreferencesStore>();
}

} // namespace vx::notifications
