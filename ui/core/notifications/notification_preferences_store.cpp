#include "ui/core/notifications/notification_preferences_store.h"

#include "ui/core/api/api_error.h"
#include "ui/core/api/notifications_api.h"
#include "ui/core/notifications/notification_preferences.h"

namespace vx::notifications {

using nlohmann::json;

namespace {

// The two reads of refresh, run side by side.
struct Both {
  json catalog;
  json prefs;
  std::optional<api::Error> failure;
  int left = 2;
  ui::Completion<bool>::Resolver done;
};

ui::Task<void> readInto(ui::Task<api::Result<json>> read, std::shared_ptr<Both> both,
                        bool isCatalog) {
  auto value = co_await read;
  if (value)
    (isCatalog ? both->catalog : both->prefs) = std::move(*value);
  else if (!both->failure)
    both->failure = value.error();
  if (--both->left == 0) both->done.resolve(true);
}

// Some answers wrap the record: {"preferences": {...}}.
json preferencesFrom(const json& body) {
  if (body.is_object() && body.contains("preferences") && body["preferences"].is_object())
    return body["preferences"];
  return body.is_object() ? body : emptyPreferences();
}

} // namespace

NotificationPreferencesStore::NotificationPreferencesStore()
    : scope_(std::make_unique<ui::Scope>()) {
}

NotificationPreferencesStore::~NotificationPreferencesStore() {
  scope_.reset();
}

ui::Task<void> NotificationPreferencesStore::refresh() {
  set([](NotificationPreferencesState& s) {
    s.isLoading = true;
    s.error.reset();
  });
  auto both = std::make_shared<Both>();
  ui::Completion<bool> finished;
  both->done = finished.resolver();
  scope_->spawn(readInto(api::notificationPreferencesAPI::catalog(), both, true));
  scope_->spawn(readInto(api::notificationPreferencesAPI::get(), both, false));
  co_await finished;
  if (both->failure) {
    std::string text = both->failure->message("Failed to load notification preferences");
    set([&](NotificationPreferencesState& s) {
      s.error = text;
      s.isLoading = false;
    });
    co_return;
  }
  json prefs = preferencesFrom(both->prefs);
  set([&](NotificationPreferencesState& s) {
    s.catalog = both->catalog.is_null() ? json::object() : both->catalog;
    s.serverPrefs = prefs;
    s.draft = prefs; // a deep copy: json values copy whole
    s.isLoading = false;
  });
}

ui::Task<api::Result<void>> NotificationPreferencesStore::save() {
  json record = state().draft.is_null() ? emptyPreferences() : state().draft;
  set([](NotificationPreferencesState& s) {
    s.isSaving = true;
    s.error.reset();
  });
  auto answer = co_await api::notificationPreferencesAPI::update(record);
  if (!answer) {
    std::string text = answer.error().message("Failed to save notification preferences");
    set([&](NotificationPreferencesState& s) {
      s.error = text;
      s.isSaving = false;
    });
    co_return answer.error();
  }
  json prefs = preferencesFrom(*answer);
  set([&](NotificationPreferencesState& s) {
    s.serverPrefs = prefs;
    s.draft = prefs;
    s.isSaving = false;
  });
  co_return api::Result<void>();
}

template <class Edit> void NotificationPreferencesStore::edit(Edit&& change) {
  if (state().draft.is_null()) return;
  set([&](NotificationPreferencesState& s) { s.draft = change(json(s.draft)); });
}

void NotificationPreferencesStore::setLanguage(const std::string& language) {
  edit([&](json d) {
    d["language"] = language;
    return d;
  });
}

void NotificationPreferencesStore::setDefaultsChannel(const std::string& channel,
                                                      std::optional<bool> value) {
  edit([&](json d) { return withDefaultsChannel(std::move(d), channel, value); });
}

void NotificationPreferencesStore::setEventChannel(const std::string& eventId,
                                                   const std::string& channel,
                                                   std::optional<bool> value) {
  edit([&](json d) { return withEventChannel(std::move(d), eventId, channel, value); });
}

void NotificationPreferencesStore::setQuietHours(const json& fields) {
  edit([&](json d) { return withQuietHours(std::move(d), fields); });
}

void NotificationPreferencesStore::toggleNewOrderWhatsAppSource(const std::string& source,
                                                                bool on) {
  edit([&](json d) { return withWhatsAppSource(std::move(d), source, on); });
}

void NotificationPreferencesStore::resetDraft() {
  set([](NotificationPreferencesState& s) {
    s.draft = s.serverPrefs.is_null() ? emptyPreferences() : s.serverPrefs;
  });
}

bool NotificationPreferencesStore::isDirty() const {
  return state().draft.dump() != state().serverPrefs.dump();
}

json NotificationPreferencesStore::events() const {
  const json& c = state().catalog;
  if (c.is_object() && c.contains("events") && c["events"].is_array()) return c["events"];
  if (c.is_array()) return c;
  return json::array();
}

} // namespace vx::notifications
